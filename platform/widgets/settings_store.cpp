#include "platform/widgets/settings_store.h"

#include <QDir>
#include <QSettings>
#include <QString>

#include <cctype>
#include <cstdlib>
#include <map>

#include "formats/file_writer.h"

namespace platform {
namespace {

std::string& chosenFolder() {
  static std::string folder;
  return folder;
}

bool isPlainWord(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char c : text)
    if (!std::isalnum(c) && c != '.' && c != '_' && c != '+' && c != '-') return false;
  return true;
}

using Groups = std::map<std::string, std::map<std::string, std::string>>;

// Files the key under its group; false when the key or value is not plain words.
bool file(Groups& groups, const std::string& key, const std::string& value) {
  const std::size_t slash = key.find('/');
  if (slash == std::string::npos) return false;
  const std::string group = key.substr(0, slash), name = key.substr(slash + 1);
  if (!isPlainWord(group) || !isPlainWord(name) || !isPlainWord(value)) return false;
  groups[group][name] = value;
  return true;
}

}  // namespace

std::string settingsFolder() {
  if (!chosenFolder().empty()) return chosenFolder();
  if (const char* env = std::getenv("CELVANE_CONFIG_HOME"); env && *env) return env;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/celvane";
  return QDir::homePath().toStdString() + "/.config/celvane";
}

void setSettingsFolder(const std::string& folder) { chosenFolder() = folder; }

std::string settingsFile() { return settingsFolder() + "/celvane.ini"; }

std::optional<std::string> readSetting(const std::string& key) {
  QSettings settings(QString::fromStdString(settingsFile()), QSettings::IniFormat);
  const QVariant value = settings.value(QString::fromStdString(key));
  if (!value.isValid()) return std::nullopt;
  return value.toString().toStdString();
}

celvane::Status writeSettings(const std::vector<std::pair<std::string, std::string>>& entries) {
  const std::string path = settingsFile();
  Groups groups;
  {
    // What is stored already stays, unless it is not the plain kind this store writes.
    QSettings stored(QString::fromStdString(path), QSettings::IniFormat);
    for (const QString& key : stored.allKeys())
      file(groups, key.toStdString(), stored.value(key).toString().toStdString());
  }
  for (const auto& [key, value] : entries)
    if (!file(groups, key, value))
      return celvane::Status::error("cannot write " + path + ": " + key + "=" + value + " is not plain words");
  std::string text;
  for (const auto& [group, names] : groups) {
    text += "[" + group + "]\n";
    for (const auto& [name, value] : names) text += name + "=" + value + "\n";
    text += "\n";
  }
  QDir().mkpath(QString::fromStdString(settingsFolder()));
  return celvane::writeWholeFile(path, text);
}

}  // namespace platform
