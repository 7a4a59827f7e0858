#include "platform/widgets/recent_folders.h"

#include <cctype>
#include <filesystem>

#include "platform/widgets/paths.h"
#include "platform/widgets/settings_store.h"

namespace platform {

std::string recentFolderKey(const FileDialogRequest& request) {
  // Settings keys are kept to letters, digits and dashes.
  std::string kind = request.kind == FileDialogRequest::Kind::Save ? "save" : "open";
  if (!request.filters.empty()) {
    kind += '-';
    for (char c : request.filters.front().first)
      if (std::isalnum(static_cast<unsigned char>(c))) kind += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return "recentFolders/" + kind;
}

std::string startFolder(const FileDialogRequest& request) {
  if (const std::optional<std::string> folder = readSetting(recentFolderKey(request))) {
    std::error_code ec;
    if (std::filesystem::is_directory(*folder, ec)) return *folder;
  }
  return dataRoot();
}

void rememberFolder(const FileDialogRequest& request, const std::string& chosen) {
  const std::filesystem::path folder = std::filesystem::path(toHostPath(chosen)).parent_path();
  // A folder that cannot be kept is simply not offered next time.
  if (!folder.empty()) (void)writeSettings({{recentFolderKey(request), folder.string()}});
}

}  // namespace platform
