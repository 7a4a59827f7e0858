/*
 * Looks settings up in one file that is read anew on each call and rewritten whole on each store.
 * The folder is also worked out on each call, so a new override or environment value takes effect
 * at once.
 */
#include "platform/widgets/settings_store.h"

#include <QDir>

#include <cstdlib>
#include <filesystem>

#include "formats/file_bytes.h"
#include "formats/file_writer.h"
#include "formats/settings_file.h"

namespace platform {
namespace {

// A settings file holds a handful of lines; anything larger is not one, and is read as none.
constexpr std::size_t kMaxSettingsBytes = 1u << 20;

std::string& chosenFolder() {
  static std::string folder;
  return folder;
}

celvane::SettingsMap storedSettings() {
  celvane::Expected<std::string> text =
      celvane::readFileBytes(settingsFile(), kMaxSettingsBytes, celvane::Oversize::kRefuse);
  // A file that cannot be read counts as an empty map, so a first start needs no special case.
  return text ? celvane::readSettingsText(*text) : celvane::SettingsMap();
}

}  // namespace

std::string settingsFolder() {
  if (!chosenFolder().empty()) return chosenFolder();
  // A variable that is set but empty counts as unset and falls through to the next choice.
  if (const char* env = std::getenv("CELVANE_CONFIG_HOME"); env && *env) return env;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/celvane";
  return QDir::homePath().toStdString() + "/.config/celvane";
}

void setSettingsFolder(const std::string& folder) { chosenFolder() = folder; }

std::string settingsFile() { return settingsFolder() + "/celvane.ini"; }

std::optional<std::string> readSetting(const std::string& key) {
  const celvane::SettingsMap settings = storedSettings();
  const auto found = settings.find(key);
  if (found == settings.end()) return std::nullopt;
  return found->second;
}

celvane::Status writeSettings(const std::vector<std::pair<std::string, std::string>>& entries) {
  // The error code is ignored because a folder that could not be created makes the write below
  // fail, and that status is returned.
  std::error_code ec;
  std::filesystem::create_directories(settingsFolder(), ec);
  celvane::SettingsMap settings = storedSettings();
  // When a key occurs twice in the entries, the later value wins.
  for (const auto& [key, value] : entries) settings[key] = value;
  return celvane::writeWholeFile(settingsFile(), celvane::writeSettingsText(settings));
}

}  // namespace platform
