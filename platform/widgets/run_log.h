#pragma once
// The run log: what the workstation did, one entry a line "YYYY-MM-DD HH:MM:SS  text" (UTC, from
// the installed clock), appended to the log file C:\Log\celvane.log under the data root, which
// keeps the entries of every run, and shown in the Log window (log_window.h) as they come.

#include <functional>
#include <string>

namespace platform {

inline constexpr const char* kRunLogPath = "C:\\Log\\celvane.log";

// Appends an entry for `text` (one line: line ends within it become blanks). A log that cannot be
// written loses the entry; the workstation goes on.
void logEntry(const std::string& text);

// The log file's text as it is now ("" when there is none yet).
std::string runLogText();

// Called with each line appended (without its line end), until replaced; null for none.
void setRunLogListener(std::function<void(const std::string& line)> listener);

}  // namespace platform
