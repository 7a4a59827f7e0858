#pragma once
// The Analysis group's choice of identification method: one radio button per method of
// identification/methods.h. A template button whose caption is a method's caption serves that
// method ("Euclidean Distance" 1093 and "SVM" 1094 in the main window's template); a method the
// template has no button for gets one, in a column at the free right-hand end of the group.

#include <memory>
#include <string>
#include <vector>

#include "identification/identification_method.h"
#include "platform/widgets/dialog_template.h"

// The first id of the buttons added; the k-th added button takes kFirstAddedMethodButton + k.
inline constexpr int kFirstAddedMethodButton = 1200;

// `base` with a radio button added, in the group box captioned `group`, for every caption of
// `captions` that no radio button of `base` has.
platform::DialogTemplate withMethodButtons(const platform::DialogTemplate& base, const std::string& group,
                                           const std::vector<std::string>& captions);

// The id of the radio button captioned `caption` in `tpl`; -1 when there is none.
int radioButtonId(const platform::DialogTemplate& tpl, const std::string& caption);

// The main window's template with a button for every method of the list. Built once.
const platform::DialogTemplate& mainDialogWithMethods();

// The button of each of `methods` in `tpl`, in their order.
std::vector<int> methodButtons(const platform::DialogTemplate& tpl,
                               const std::vector<std::unique_ptr<identification::IdentificationMethod>>& methods);
