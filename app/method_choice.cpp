/*
 * Makes sure the main dialog has a radio button for each identification method and finds those
 * buttons again by caption. The captions come from the methods themselves, so a new method gets
 * its button without a change to the template. The caption is the only link between method and
 * button, so the two texts must match exactly.
 */
#include "app/method_choice.h"

#include <algorithm>

#include "identification/methods.h"
#include "resources/templates.h"

namespace {

// Added buttons, in dialog units: one a row, as the template's method buttons are spaced.
constexpr int kButtonWidth = 80, kButtonHeight = 10, kRowPitch = 15;
constexpr int kGroupTitle = 11, kGroupMargin = 6;

}  // namespace

// Returns the first match, or -1 if no radio button has the caption.
int radioButtonId(const platform::DialogTemplate& tpl, const std::string& caption) {
  for (const platform::ControlTemplate& c : tpl.controls)
    if (c.kind == platform::ControlKind::Radio && c.text == caption) return c.id;
  return -1;
}

platform::DialogTemplate withMethodButtons(const platform::DialogTemplate& base, const std::string& group,
                                           const std::vector<std::string>& captions) {
  platform::DialogTemplate tpl = base;
  // The iterator points into base, not the copy, so adding controls to tpl cannot invalidate it.
  const auto box = std::find_if(base.controls.begin(), base.controls.end(), [&](const platform::ControlTemplate& c) {
    return c.kind == platform::ControlKind::GroupBox && c.text == group;
  });
  if (box == base.controls.end()) return tpl;
  int added = 0;
  for (const std::string& caption : captions) {
    // A caption the template already offers takes neither an id nor a row, so the added buttons
    // stay consecutive.
    if (radioButtonId(base, caption) >= 0) continue;
    platform::ControlTemplate button;
    button.id = kFirstAddedMethodButton + added;
    button.kind = platform::ControlKind::Radio;
    button.text = caption;
    // Buttons line up along the group's right edge: a box at x 10 with width 200 puts them at 10 +
    // 200 - 6 - 80 = 124. With the box at y 20, the second added button sits at 20 + 11 + 15 = 46.
    button.x = box->x + box->width - kGroupMargin - kButtonWidth;
    button.y = box->y + kGroupTitle + added * kRowPitch;
    button.width = kButtonWidth;
    button.height = kButtonHeight;
    button.style = platform::kTabStop;
    tpl.controls.push_back(button);
    ++added;
  }
  return tpl;
}

const platform::DialogTemplate& mainDialogWithMethods() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. The methods made here serve only to read their captions.
  static const platform::DialogTemplate tpl = [] {
    std::vector<std::string> captions;
    for (const auto& method : identification::makeIdentificationMethods()) captions.push_back(method->info().caption);
    return withMethodButtons(res::mainDialog(), "Analysis", captions);
  }();
  return tpl;
}

std::vector<int> methodButtons(const platform::DialogTemplate& tpl,
                               const std::vector<std::unique_ptr<identification::IdentificationMethod>>& methods) {
  // Entry k belongs to method k, with -1 for a method without a button, so the order must stay
  // that of methods.
  std::vector<int> ids;
  for (const auto& method : methods) ids.push_back(radioButtonId(tpl, method->info().caption));
  return ids;
}
