/*
 * Builds a connection string key by key, choosing from each value's characters and the driver's
 * handling of braces whether it goes plain, goes in braces or is refused before text_ is touched.
 */
#include "platform/odbc/connect_string.h"

namespace platform {

namespace {

constexpr std::string_view kKeyCharacters = ";{}";

bool blankAtAnEnd(const std::string& value) {
  return !value.empty() && (value.front() == ' ' || value.back() == ' ');
}

}  // namespace

celvane::Status ConnectString::add(std::string_view key, const std::string& value, std::string_view what) {
  const bool keyCharacters = value.find_first_of(kKeyCharacters) != std::string::npos;
  if (keyCharacters && !bracesHold_) {
    return celvane::Status::error(std::string(what) +
                                  " holds ';', '{' or '}', which the driver of this data source does not "
                                  "keep within a value: what follows would become keys of the connection");
  }
  if (!text_.empty()) text_ += ';';
  text_.append(key).append("=");
  if (!bracesHold_ || !(keyCharacters || blankAtAnEnd(value))) {
    text_ += value;
    return {};
  }
  text_ += '{';
  for (char c : value) {
    text_ += c;
    // Within braces a doubled '}' stands for one, so a}b is written {a}}b} and its own brace does
    // not end the value.
    if (c == '}') text_ += '}';
  }
  text_ += '}';
  return {};
}

}  // namespace platform
