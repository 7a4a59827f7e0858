/*
 * Builds time stamps for file names, steps a stamp on while files with it exist, and finds out
 * whether a folder takes new files by opening one there. Existence checks use the program's own
 * paths, while the probe and the removal convert to a host path for std::filesystem. No name is
 * reserved, so a stamp counts as free only at the moment it was checked.
 */
#include "acquisition/output_files.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/widgets/files.h"
#include "platform/widgets/paths.h"

namespace acquisition {
namespace {

// Far more files than one second of any run writes; past it the plain stamp is used and the
// writer replaces the file, as it would have without this guard.
constexpr int kMaxSuffix = 100000;

}  // namespace

std::string timeStamp(const platform::TimeOfDay& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%d-%d-%d", time.hour, time.minute, time.second);
  return text;
}

std::string currentTimeStamp() { return timeStamp(platform::clock().utcTimeOfDay()); }

std::string unusedStamp(const std::string& stamp, const std::vector<StampedName>& names) {
  auto taken = [&](const std::string& candidate) {
    for (const StampedName& n : names)
      if (platform::fileExists(n.with(candidate))) return true;
    return false;
  };
  if (!taken(stamp)) return stamp;
  for (int suffix = 2; suffix <= kMaxSuffix; ++suffix) {
    std::string candidate = stamp + "_" + std::to_string(suffix);
    // If 13-5-7 and 13-5-7_2 are taken, suffix 3 is tried next and 13-5-7_3 is returned.
    if (!taken(candidate)) return candidate;
  }
  return stamp;
}

bool ensureWritableFolder(const std::string& folder) {
  if (!platform::folderExists(folder)) platform::createFolder(folder);
  if (!platform::folderExists(folder)) return false;
  std::filesystem::path probe = std::filesystem::path(platform::toHostPath(folder)) / ".celvane-write-probe";
  bool writable;
  {
    // The inner block closes the stream before the removal, because Windows normally refuses to
    // delete a file that is still open.
    std::ofstream out(probe, std::ios::binary | std::ios::trunc);
    writable = static_cast<bool>(out) && static_cast<bool>(out << 'p');
  }
  std::error_code ec;
  std::filesystem::remove(probe, ec);
  return writable;
}

void removeWrittenFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(platform::toHostPath(path), ec);
}

std::string cannotWriteMessage(const std::string& folder, const std::string& consequence) {
  return "Prompt: cannot write to " + folder + ": " + consequence;
}

}  // namespace acquisition
