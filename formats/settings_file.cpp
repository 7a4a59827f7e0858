#include "formats/settings_file.h"

namespace celvane {
namespace {

// The group whose settings have none, as other INI writers name it.
constexpr std::string_view kNoGroup = "General";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string decodedName(std::string_view raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '%' && i + 2 < raw.size() && hexDigit(raw[i + 1]) >= 0 && hexDigit(raw[i + 2]) >= 0) {
      out += static_cast<char>(hexDigit(raw[i + 1]) * 16 + hexDigit(raw[i + 2]));
      i += 2;
    } else {
      out += raw[i];
    }
  }
  return out;
}

bool isPlainNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
         c == '.';
}

std::string encodedName(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : name) {
    if (isPlainNameCharacter(c)) {
      out += c;
    } else {
      const auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

// A value after its '=', blanks dropped: in quotes with its escapes, or as it stands.
std::string decodedValue(std::string_view raw) {
  raw = trim(raw);
  if (raw.empty() || raw.front() != '"') return std::string(raw);
  std::string out;
  for (std::size_t i = 1; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c == '"') break;
    if (c == '\\' && i + 1 < raw.size()) {
      const char e = raw[++i];
      out += e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e;
    } else {
      out += c;
    }
  }
  return out;
}

std::string encodedValue(const std::string& value) {
  const bool plain = value.empty() || (!isBlank(value.front()) && !isBlank(value.back()) && value.front() != '"' &&
                                       value.find_first_of("\r\n") == std::string::npos);
  if (plain) return value;
  std::string out = "\"";
  for (char c : value) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  return out + '"';
}

}  // namespace

SettingsMap readSettingsText(std::string_view text) {
  SettingsMap settings;
  std::string group;  // with its '/', empty outside every group
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = trim(line);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      const std::string_view raw = trim(line.substr(1, line.size() - 2));
      const std::string name = raw == kNoGroup ? std::string() : decodedName(raw);
      group = name.empty() ? std::string() : name + "/";
      continue;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string name = decodedName(trim(line.substr(0, equals)));
    if (name.empty()) continue;
    settings[group + name] = decodedValue(line.substr(equals + 1));
  }
  return settings;
}

std::string writeSettingsText(const SettingsMap& settings) {
  // A key "group/name" is written in its group; one without a group, or whose group or name
  // would be empty, is written whole before every group, its '/' as %2F.
  std::map<std::string, std::map<std::string, const std::string*>> groups;
  for (const auto& [key, value] : settings) {
    const std::size_t slash = key.find('/');
    const bool grouped = slash != std::string::npos && slash > 0 && slash + 1 < key.size();
    if (grouped)
      groups[key.substr(0, slash)][key.substr(slash + 1)] = &value;
    else
      groups[std::string()][key] = &value;
  }
  std::string out;
  for (const auto& [group, entries] : groups) {
    if (!group.empty()) {
      if (!out.empty()) out += "\n";
      // A group named like the one for no group is written so that it is not taken for it.
      out += "[" + (group == kNoGroup ? "%47" + group.substr(1) : encodedName(group)) + "]\n";
    }
    for (const auto& [name, value] : entries) {
      // An empty name cannot be read back; the map never holds one from a file.
      if (name.empty()) continue;
      out += encodedName(name) + "=" + encodedValue(*value) + "\n";
    }
  }
  return out;
}

}  // namespace celvane
