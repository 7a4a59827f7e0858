#pragma once
// Settings that last from one start of the workstation to the next (the simulated instrument's),
// kept as "key=value" lines of an INI file, "celvane.ini", in the settings folder:
// $CELVANE_CONFIG_HOME when set, else $XDG_CONFIG_HOME/celvane, else ~/.config/celvane.
// Tests point the folder at a private one with setSettingsFolder.

#include <optional>
#include <string>

namespace platform {

std::string settingsFolder();
// Uses `folder` from now on (an empty text: the default again).
void setSettingsFolder(const std::string& folder);

// The stored value of `key` ("group/name"); nothing when it was never stored.
std::optional<std::string> readSetting(const std::string& key);
// Stores `value` under `key` and writes the file at once; false when it cannot be written.
bool writeSetting(const std::string& key, const std::string& value);

}  // namespace platform
