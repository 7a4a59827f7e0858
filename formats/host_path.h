#pragma once

#include <string>

namespace celvane {

// Turns a file name as the program composes it into a name for the host's file system.
using HostPathMapper = std::string (*)(const std::string& name);

// Installs the mapper used by hostPath (null restores the default). The platform layer installs
// the drive mapping (C: to the data root, Z: to /) at start-up.
void setHostPathMapper(HostPathMapper mapper);

// The default mapper turns every backslash into '/' and runs of separators into one.
std::string hostPath(const std::string& name);

// The default mapping on its own, for mappers that add drive handling on top of it.
std::string defaultHostPath(const std::string& name);

}  // namespace celvane
