#pragma once
// An ODBC connection string made key by key, so that no value, whatever it holds, can end its key
// early and add keys of its own (another database file, an extension library to load).

#include <string>
#include <string_view>

#include "formats/status.h"

namespace platform {

class ConnectString {
 public:
  // `bracesHold`: whether the driver reads a value in braces as one value, as ODBC says
  // (DataSourceProperties::connectStringBracesHold); the SQLite driver cuts every value at ';'.
  explicit ConnectString(bool bracesHold) : bracesHold_(bracesHold) {}

  // Appends key=value, after a ';' when keys came before. A value holding ';', '{' or '}', or
  // blanks at either end, goes in braces with every '}' doubled where braces hold; where they do
  // not, a value holding ';', '{' or '}' is refused with a message naming it by `what` ("the
  // password", never its text) and the string is left as it was, and one with blanks at either
  // end goes as it is.
  celvane::Status add(std::string_view key, const std::string& value, std::string_view what);

  const std::string& text() const { return text_; }

 private:
  bool bracesHold_;
  std::string text_;
};

}  // namespace platform
