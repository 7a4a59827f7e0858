#pragma once
// Message boxes and the open and save file dialogs, behind an interface that tests replace with a
// script (ScriptedPrompts), so that a test can answer every question the program asks.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class Dialog;

enum class MessageIcon { None, Information, Warning, Error };

struct MessageBoxRequest {
  std::string text;     // UTF-8
  std::string caption;  // empty: the application's name
  MessageIcon icon = MessageIcon::None;
};

struct FileDialogRequest {
  enum class Kind { Open, Save };
  Kind kind = Kind::Open;
  std::string title;
  // Filters in order, each a label and a pattern such as {"Text Files(*.txt)", "*.txt"}.
  std::vector<std::pair<std::string, std::string>> filters;
  bool overwritePrompt = false;  // save: ask before replacing a file
  // save: the ending the dialog adds to a name typed without one ("jdx"), so that the overwrite
  // question is asked for the file that will be written; empty: none.
  std::string defaultSuffix;
};

// A list of items to tick, every one ticked at first.
struct ChecklistRequest {
  std::string title;
  std::string text;                // what the ticks choose, above the list
  std::vector<std::string> items;  // UTF-8, one line each
};

// A question answered with Yes or No.
struct QuestionRequest {
  std::string text;
  std::string caption;  // empty: the application's name
};

class Prompts {
 public:
  virtual ~Prompts() = default;
  // Shows a message box with an OK button; returns when it is dismissed.
  virtual void messageBox(Dialog* owner, const MessageBoxRequest& request) = 0;
  // Asks for a file; returns its Windows path (C:\... under the data root, Z:\... elsewhere),
  // or nothing when the user cancels. The dialog opens in the folder its kind of request was
  // last confirmed in (recent_folders.h).
  virtual std::optional<std::string> fileDialog(Dialog* owner, const FileDialogRequest& request) = 0;
  // Shows the items ticked, with "Select all" and "Select none"; returns whether each is ticked
  // when confirmed, nothing when cancelled.
  virtual std::optional<std::vector<bool>> checklist(Dialog* owner, const ChecklistRequest& request) = 0;
  // Asks `request`; true for Yes. No is the default answer (Enter, Esc, the close box).
  virtual bool question(Dialog* owner, const QuestionRequest& request) = 0;
};

// The path a confirmed save dialog stands for: `chosen` (a Windows path) with "." and the
// request's defaultSuffix added when its name has no ending (as the Qt dialog adds it).
std::string withDefaultSuffix(const FileDialogRequest& request, const std::string& chosen);

// The prompts in use: real Qt dialogs unless a test installed a script.
Prompts& prompts();
// Installs `p` (null: the Qt dialogs again); returns the previous one.
std::shared_ptr<Prompts> setPrompts(std::shared_ptr<Prompts> p);

// Convenience for the common case.
inline void messageBox(Dialog* owner, const std::string& text) {
  prompts().messageBox(owner, {text, {}, MessageIcon::None});
}

}  // namespace platform
