#include "platform/widgets/settings_store.h"

#include <QDir>
#include <QSettings>
#include <QString>

#include <cstdlib>

namespace platform {
namespace {

std::string& chosenFolder() {
  static std::string folder;
  return folder;
}

QString iniPath() { return QString::fromStdString(settingsFolder()) + "/celvane.ini"; }

}  // namespace

std::string settingsFolder() {
  if (!chosenFolder().empty()) return chosenFolder();
  if (const char* env = std::getenv("CELVANE_CONFIG_HOME"); env && *env) return env;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/celvane";
  return QDir::homePath().toStdString() + "/.config/celvane";
}

void setSettingsFolder(const std::string& folder) { chosenFolder() = folder; }

std::optional<std::string> readSetting(const std::string& key) {
  QSettings settings(iniPath(), QSettings::IniFormat);
  const QVariant value = settings.value(QString::fromStdString(key));
  if (!value.isValid()) return std::nullopt;
  return value.toString().toStdString();
}

bool writeSetting(const std::string& key, const std::string& value) {
  QDir().mkpath(QString::fromStdString(settingsFolder()));
  QSettings settings(iniPath(), QSettings::IniFormat);
  settings.setValue(QString::fromStdString(key), QString::fromStdString(value));
  settings.sync();
  return settings.status() == QSettings::NoError;
}

}  // namespace platform
