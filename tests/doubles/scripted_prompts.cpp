#include "tests/doubles/scripted_prompts.h"

namespace platform {

void ScriptedPrompts::messageBox(Dialog*, const MessageBoxRequest& request) {
  messages.push_back(request);
  if (onMessage) onMessage(request);
}

std::optional<std::string> ScriptedPrompts::fileDialog(Dialog*, const FileDialogRequest& request) {
  fileRequests.push_back(request);
  if (fileAnswers.empty()) return std::nullopt;
  auto answer = fileAnswers.front();
  fileAnswers.pop_front();
  return answer;
}

}  // namespace platform
