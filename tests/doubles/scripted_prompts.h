#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/widgets/prompts.h"

namespace platform {

// Records every message box and file dialog; answers file dialogs from a queue (an empty queue
// or a queued nullopt means "cancelled").
class ScriptedPrompts : public Prompts {
 public:
  void messageBox(Dialog* owner, const MessageBoxRequest& request) override;
  std::optional<std::string> fileDialog(Dialog* owner, const FileDialogRequest& request) override;

  std::vector<MessageBoxRequest> messages;
  // Called with each message box as it is shown, when set.
  std::function<void(const MessageBoxRequest&)> onMessage;
  std::vector<FileDialogRequest> fileRequests;
  std::deque<std::optional<std::string>> fileAnswers;
};

}  // namespace platform
