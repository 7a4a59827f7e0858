#pragma once
// What the database dialogs need of the window that owns them: the one connection, the record
// list, the status line and a window to own message boxes. The main window implements it; the
// dialogs find it through their owner when they initialise.

#include <string>

namespace platform {
class Connection;
class Dialog;
class ListControl;
}  // namespace platform

class RecordHost {
 public:
  // The workstation's connection to the data source (open or closed).
  virtual platform::Connection& recordDatabase() = 0;
  // The record list (26 columns, one per column of the table `data`).
  virtual platform::ListControl& recordList() = 0;
  // Replaces the text of the status line.
  virtual void setRecordStatus(const std::string& text) = 0;
  // The window that owns message boxes about the records.
  virtual platform::Dialog& recordWindow() = 0;

 protected:
  ~RecordHost() = default;
};
