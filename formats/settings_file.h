#pragma once
// The settings file, "celvane.ini": the settings that last from one start of the workstation to
// the next, as lines of an INI file,
//   [group]
//   name=value
// kept as a map from "group/name" to the value. Reading is lenient, as INI readers are: a line
// that is neither a [group], a name=value nor a comment (';' or '#' first) is passed over, and
// so is a name left empty. Names outside every group, or in the group [General], have no group.
// Blanks around names and values are dropped; a value in double quotes keeps its blanks, with
// \" \\ \n \r and \t standing for a quote, a backslash, LF, CR and TAB. In group and setting
// names, %XX (two hexadecimal digits) stands for the byte XX.
//
// Writing gives the settings without a group first, then each group with its settings, in the
// order of their names; names with other characters than letters, digits, '_', '-' and '.'
// are written with %XX, and values with blanks around, quotes or line ends in quotes. What is
// written reads back as the same map.

#include <map>
#include <string>
#include <string_view>

namespace celvane {

using SettingsMap = std::map<std::string, std::string>;

SettingsMap readSettingsText(std::string_view text);
std::string writeSettingsText(const SettingsMap& settings);

}  // namespace celvane
