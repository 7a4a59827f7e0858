/*
 * Translates between the Windows paths the program composes and paths on the host. Separators are
 * folded to single slashes first; then the drive letter, or a comparison with the data root,
 * decides the mapping. The root is looked up afresh whenever it is needed, so moving it takes
 * effect from the next conversion. The override is the only state kept between calls.
 */
#include "platform/widgets/paths.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace platform {
namespace {

// Empty means no override, which is how setDataRoot with an empty string brings the default back.
std::string& overriddenRoot() {
  static std::string root;
  return root;
}

// Backslashes to '/', runs of separators to one.
std::string normaliseSeparators(const std::string& path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '\\') c = '/';
    // Tested after the conversion above, so a mixed run of slashes and backslashes also becomes
    // one '/'.
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  return out;
}

std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string join(const std::string& root, const std::string& rest) {
  if (rest.empty() || rest == "/") return root;
  return withoutTrailingSlash(root) + (rest.front() == '/' ? "" : "/") + rest;
}

bool startsWithDrive(const std::string& path) {
  return path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// Whether `path` lies in `folder` (both absolute and normalised).
bool isUnder(const std::string& path, const std::string& folder) {
  if (folder == "/") return true;
  // The character after the prefix must be a separator: /data/drive_cx is not under /data/drive_c.
  return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                            path[folder.size()] == '/');
}

}  // namespace

std::string dataRoot() {
  if (!overriddenRoot().empty()) return overriddenRoot();
  if (const char* env = std::getenv("CELVANE_DATA_ROOT"); env && *env) return withoutTrailingSlash(env);
  std::string base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.local/share";
  } else {
    base = "/tmp";
  }
  return withoutTrailingSlash(base) + "/celvane/drive_c";
}

void setDataRoot(const std::string& hostFolder) { overriddenRoot() = withoutTrailingSlash(hostFolder); }

std::string toHostPath(const std::string& windowsPath) {
  std::string path = normaliseSeparators(windowsPath);
  if (startsWithDrive(path)) {
    char drive = static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
    std::string rest = path.substr(2);
    if (drive == 'z') return rest.empty() ? "/" : (rest.front() == '/' ? rest : "/" + rest);
    if (drive == 'c') return join(dataRoot(), rest);
    // With the root at /data/drive_c, D:\a.txt goes to /data/drive_d/a.txt; the root has no
    // trailing slash, so parent_path drops its last folder.
    std::string sibling = std::filesystem::path(dataRoot()).parent_path().string();
    return join(join(sibling, std::string("drive_") + drive), rest);
  }
  if (!path.empty() && path.front() == '/') return join(dataRoot(), path);
  return path;
}

std::string toWindowsPath(const std::string& hostPath) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(hostPath, ec);
  // Resolving "." and ".." as text first keeps a path such as /data/drive_c/../x from matching the
  // root by its prefix.
  std::string path = normaliseSeparators(absolute.lexically_normal().string());
  path = withoutTrailingSlash(path);
  std::string root = withoutTrailingSlash(normaliseSeparators(dataRoot()));
  std::string rest;
  std::string drive;
  if (isUnder(path, root)) {
    drive = "C:";
    rest = path.substr(root.size());
  } else {
    drive = "Z:";
    rest = path;
  }
  for (char& c : rest) {
    if (c == '/') c = '\\';
  }
  if (rest.empty()) rest = "\\";
  return drive + rest;
}

std::string readablePath(const std::string& windowsPath) {
  std::string readable = normaliseSeparators(windowsPath);
  std::replace(readable.begin(), readable.end(), '/', '\\');
  return readable;
}

}  // namespace platform
