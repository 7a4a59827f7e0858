#pragma once
// Files and folders, addressed by the program's Windows paths (see paths.h).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform {

bool fileExists(const std::string& path);
bool folderExists(const std::string& path);
// Creates one folder (its parent must exist); true when it exists afterwards.
bool createFolder(const std::string& path);

// Creates a folder and every missing parent; true when it exists afterwards.
bool createFolderTree(const std::string& path);
// Whether files can be created in the folder (tried with a probe file that is removed again).
bool isWritableFolder(const std::string& path);

struct FolderEntry {
  std::string name;  // the entry's own name, without its folder
  bool isFolder = false;
};

// The entries matching a search pattern such as "C:\data\*.*" (a folder, a separator and a name
// pattern with * and ?; "*.*" matches every name, as on Windows), in the order the file system
// lists them, "." and ".." included as a directory search reports them. Nothing when the folder
// cannot be searched.
std::optional<std::vector<FolderEntry>> findFiles(const std::string& pattern);

// What tells a file or folder apart from every other on the host, whatever name reaches it:
// its device and inode, with symbolic links followed. Nothing when it cannot be reached.
struct FileIdentity {
  unsigned long long device = 0;
  unsigned long long inode = 0;
  friend auto operator<=>(const FileIdentity&, const FileIdentity&) = default;
};
std::optional<FileIdentity> fileIdentity(const std::string& path);

}  // namespace platform
