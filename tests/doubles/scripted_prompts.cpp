/*
 * Each request is stored before it is answered, and queued answers are used up front first, one
 * per prompt.
 */
#include "tests/doubles/scripted_prompts.h"

namespace platform {

void ScriptedPrompts::messageBox(Dialog*, const MessageBoxRequest& request) {
  messages.push_back(request);
  if (onMessage) onMessage(request);
}

std::optional<std::string> ScriptedPrompts::fileDialog(Dialog*, const FileDialogRequest& request) {
  fileRequests.push_back(request);
  if (fileAnswers.empty()) return std::nullopt;
  // Copied out first, since pop_front() destroys the element.
  auto answer = fileAnswers.front();
  fileAnswers.pop_front();
  return answer;
}

std::optional<std::vector<bool>> ScriptedPrompts::checklist(Dialog*, const ChecklistRequest& request) {
  checklists.push_back(request);
  // Runs before the queue is looked at, so the callback can still push the answer to this
  // checklist.
  if (onChecklist) onChecklist(request);
  // Three offered items give {true, true, true}.
  if (checklistAnswers.empty()) return std::vector<bool>(request.items.size(), true);
  auto answer = checklistAnswers.front();
  checklistAnswers.pop_front();
  return answer;
}

bool ScriptedPrompts::question(Dialog*, const QuestionRequest& request) {
  questions.push_back(request);
  if (questionAnswers.empty()) return false;
  const bool answer = questionAnswers.front();
  questionAnswers.pop_front();
  return answer;
}

}  // namespace platform
