#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/widgets/prompts.h"

namespace platform {

// Records every message box, file dialog, checklist and question. File dialogs are answered from
// a queue (an empty queue or a queued nullopt means "cancelled"); checklists too, an empty queue
// meaning "confirmed as offered", every item ticked; questions from a queue, an empty one meaning
// No, the default answer.
class ScriptedPrompts : public Prompts {
 public:
  void messageBox(Dialog* owner, const MessageBoxRequest& request) override;
  std::optional<std::string> fileDialog(Dialog* owner, const FileDialogRequest& request) override;
  std::optional<std::vector<bool>> checklist(Dialog* owner, const ChecklistRequest& request) override;
  bool question(Dialog* owner, const QuestionRequest& request) override;

  std::vector<MessageBoxRequest> messages;
  // Called with each message box as it is shown, when set.
  std::function<void(const MessageBoxRequest&)> onMessage;
  std::vector<FileDialogRequest> fileRequests;
  std::deque<std::optional<std::string>> fileAnswers;
  std::vector<ChecklistRequest> checklists;
  // Called with each checklist while it is open, before it is answered, when set.
  std::function<void(const ChecklistRequest&)> onChecklist;
  std::deque<std::optional<std::vector<bool>>> checklistAnswers;
  std::vector<QuestionRequest> questions;
  std::deque<bool> questionAnswers;
};

}  // namespace platform
