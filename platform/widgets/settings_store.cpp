#include "platform/widgets/settings_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "formats/file_bytes.h"
#include "formats/settings_file.h"

namespace platform {
namespace {

// A settings file holds a handful of lines; anything larger is not one, and is read as none.
constexpr std::size_t kMaxSettingsBytes = 1u << 20;

std::string& chosenFolder() {
  static std::string folder;
  return folder;
}

std::string iniPath() { return settingsFolder() + "/celvane.ini"; }

celvane::SettingsMap storedSettings() {
  celvane::Expected<std::string> text = celvane::readFileBytes(iniPath(), kMaxSettingsBytes, celvane::Oversize::kRefuse);
  return text ? celvane::readSettingsText(*text) : celvane::SettingsMap();
}

// Writes `text` as the settings file through a new file beside it, renamed over it once it is
// whole: a full disk or a crash never leaves the settings cut short.
bool replaceSettingsFile(const std::string& text) {
  const std::string path = iniPath();
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return false;
  const char* p = text.data();
  std::size_t left = text.size();
  bool written = true;
  while (left > 0 && written) {
    const ssize_t n = ::write(fd, p, left);
    written = n > 0;
    if (written) p += n, left -= static_cast<std::size_t>(n);
  }
  written = ::fsync(fd) == 0 && written;
  written = ::close(fd) == 0 && written;
  if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  ::unlink(temporary.c_str());
  return false;
}

}  // namespace

std::string settingsFolder() {
  if (!chosenFolder().empty()) return chosenFolder();
  if (const char* env = std::getenv("CELVANE_CONFIG_HOME"); env && *env) return env;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/celvane";
  return QDir::homePath().toStdString() + "/.config/celvane";
}

void setSettingsFolder(const std::string& folder) { chosenFolder() = folder; }

std::optional<std::string> readSetting(const std::string& key) {
  const celvane::SettingsMap settings = storedSettings();
  const auto found = settings.find(key);
  if (found == settings.end()) return std::nullopt;
  return found->second;
}

bool writeSetting(const std::string& key, const std::string& value) {
  std::error_code ec;
  std::filesystem::create_directories(settingsFolder(), ec);
  celvane::SettingsMap settings = storedSettings();
  settings[key] = value;
  return replaceSettingsFile(celvane::writeSettingsText(settings));
}

}  // namespace platform
