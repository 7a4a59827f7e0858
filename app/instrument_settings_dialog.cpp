/*
 * Moves the instrument's settings into the boxes and back. Opening overwrites whatever the boxes
 * held, and OK gathers the entries in a copy that replaces the shared settings only after every
 * check has passed. A rejected entry leaves the dialog open with its texts as typed.
 */
#include "app/instrument_settings_dialog.h"

#include <string>

#include "acquisition/decimal_number.h"
#include "formats/number_text.h"
#include "platform/widgets/prompts.h"
#include "resources/templates.h"

InstrumentSettingsDialog::InstrumentSettingsDialog(acquisition::InstrumentSettings& settings,
                                                   platform::Dialog* owner)
    : Dialog(res::instrumentSettingsDialog(), owner), settings_(settings) {
  bind(platform::kIdOk, platform::Event::Clicked, [this] { OnBnClickedOk(); });
}

void InstrumentSettingsDialog::open() {
  // The window is created on the first opening and reused later; it must exist before the boxes
  // are filled.
  if (!isCreated()) Create();
  const acquisition::InstrumentSettings& s = settings_;
  setItemText(kIntegrationTimeBox, celvane::shortestText(s.integrationTimeS));
  setItemText(kStageSpeedBox, celvane::shortestText(s.stageSpeedMmPerS));
  setChecked(kDetectorModelCheck, s.detectorModel);
  setItemText(kSeedBox, std::to_string(s.seed));
  show();
}

void InstrumentSettingsDialog::OnBnClickedOk() {
  // Starting from the current settings keeps the value of any member that has no box here.
  acquisition::InstrumentSettings s = settings_;
  s.integrationTimeS = acquisition::decimalNumber(itemText(kIntegrationTimeBox));
  s.stageSpeedMmPerS = acquisition::decimalNumber(itemText(kStageSpeedBox));
  s.detectorModel = isChecked(kDetectorModelCheck);
  bool seedOk = false;
  const int seed = itemInt(kSeedBox, &seedOk);
  std::string problem = acquisition::instrumentSettingsProblem(s);
  // The seed is judged only if the other settings pass, so one problem is shown at a time.
  // Negative numbers must stop here, since the cast below would turn -1 into 4294967295.
  if (problem.empty() && (!seedOk || seed < 0)) problem = "The seed must be a whole number, 0 or more.";
  if (!problem.empty()) {
    platform::messageBox(this, problem);
    return;
  }
  s.seed = static_cast<std::uint32_t>(seed);
  // The new settings take effect before they are stored, so a failed save still leaves them in use
  // and the dialog still closes.
  settings_ = s;
  if (const celvane::Status stored = acquisition::saveInstrumentSettings(s); !stored)
    platform::messageBox(this, "The settings are used but could not be stored for the next start: " +
                                   stored.message() + ".");
  OnOK();
}
