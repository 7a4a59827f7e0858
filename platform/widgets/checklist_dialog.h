#pragma once
// The Qt dialog behind Prompts::checklist: a text, a list of ticked items, "Select all",
// "Select none", OK and Cancel.

#include <optional>
#include <vector>

#include "platform/widgets/prompts.h"

class QWidget;

namespace platform {

// Runs the dialog modally over `parent`; whether each item is ticked when OK is pressed, nothing
// when it is cancelled.
std::optional<std::vector<bool>> runChecklist(QWidget* parent, const ChecklistRequest& request);

}  // namespace platform
