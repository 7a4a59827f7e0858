/*
 * Answers questions about files and folders and creates folders, through POSIX calls on the host
 * path that toHostPath returns for the caller's path. Failures come back as false or nullopt. The
 * two create functions disregard the result of the creating call and ask folderExists instead, so
 * a folder that was already there counts as success.
 */
#include "platform/widgets/files.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>


#include "platform/widgets/paths.h"

namespace platform {
namespace {

bool statIs(const std::string& path, mode_t type) {
  struct stat st{};
  return ::stat(toHostPath(path).c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type;
}

// Windows name patterns: "*.*" and "*" match every name; otherwise * and ? as in the shell.
bool matches(const std::string& pattern, const std::string& name) {
  // fnmatch alone would demand a dot for "*.*" and so miss a name such as "Makefile".
  if (pattern == "*.*" || pattern == "*") return true;
  return ::fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
}

}  // namespace

bool fileExists(const std::string& path) { return statIs(path, S_IFREG); }

bool folderExists(const std::string& path) { return statIs(path, S_IFDIR); }

bool createFolder(const std::string& path) {
  ::mkdir(toHostPath(path).c_str(), 0777);
  return folderExists(path);
}

bool createFolderTree(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(toHostPath(path), ec);
  return folderExists(path);
}

bool isWritableFolder(const std::string& path) {
  std::string probe = toHostPath(path) + "/.celvane-write-probe-" + std::to_string(::getpid());
  // O_EXCL makes the open fail when the name is taken, so the unlink below removes only a file
  // made here.
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

std::optional<std::vector<FolderEntry>> findFiles(const std::string& pattern) {
  // "C:\data\*.txt" splits into the folder "C:\data\" and the name pattern "*.txt"; a pattern
  // without a separator searches ".".
  std::string::size_type cut = pattern.find_last_of("\\/");
  std::string folder = cut == std::string::npos ? std::string(".") : pattern.substr(0, cut + 1);
  std::string namePattern = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
  std::string hostFolder = toHostPath(folder);
  if (hostFolder.empty()) hostFolder = "/";

  DIR* dir = ::opendir(hostFolder.c_str());
  if (!dir) return std::nullopt;
  std::vector<FolderEntry> entries;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (!matches(namePattern, name)) continue;
    bool isFolder = entry->d_type == DT_DIR;
    // These two types don't tell whether the entry leads to a folder. stat follows the link; a
    // dangling one is still listed, as not a folder.
    if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
      struct stat st{};
      isFolder = ::stat((hostFolder + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    entries.push_back({std::move(name), isFolder});
  }
  ::closedir(dir);
  return entries;
}

std::optional<FileIdentity> fileIdentity(const std::string& path) {
  struct stat st{};
  if (::stat(toHostPath(path).c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

}  // namespace platform
