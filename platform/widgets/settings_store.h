#pragma once
// Settings that last from one start of the workstation to the next (the simulated instrument's),
// kept as "key=value" lines of an INI file, "celvane.ini", in the settings folder:
// $CELVANE_CONFIG_HOME when set, else $XDG_CONFIG_HOME/celvane, else ~/.config/celvane.
// Tests point the folder at a private one with setSettingsFolder. The file's text is read and
// written by formats/settings_file.h.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "formats/status.h"

namespace platform {

std::string settingsFolder();
// Uses `folder` from now on (an empty text: the default again).
void setSettingsFolder(const std::string& folder);
// The host path of the settings file.
std::string settingsFile();

// The stored value of `key` ("group/name"); nothing when it was never stored.
std::optional<std::string> readSetting(const std::string& key);
// Stores every entry (key, value) at once, beside the stored entries of other keys, by writing
// the file whole (formats/file_writer.h). A failure says why ("cannot write FILE: REASON") and
// leaves the file as it was.
celvane::Status writeSettings(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace platform
