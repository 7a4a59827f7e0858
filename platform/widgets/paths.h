#pragma once
// The program composes Windows paths ("C://Spectrum//13-5-7.txt", "data\base.txt",
// folder + "\" + name). They are mapped onto the host the way Wine maps drives:
//   - drive C: is the data root, a folder on the host (see dataRoot);
//   - drive Z: is the host's "/";
//   - any other drive letter X: is the folder "drive_x" beside the data root;
//   - a path that starts with a separator but names no drive is on drive C:;
//   - a path without a drive or leading separator is relative to the working directory;
//   - backslashes become '/', and runs of separators become one.

#include <string>

namespace platform {

// The data root: $CELVANE_DATA_ROOT when set, else $XDG_DATA_HOME/celvane/drive_c
// (~/.local/share/celvane/drive_c). The folder is not created here.
std::string dataRoot();
// Moves drive C: to `hostFolder` (an absolute host path); empty restores the default.
void setDataRoot(const std::string& hostFolder);

// A Windows path of the program as a host path.
std::string toHostPath(const std::string& windowsPath);
// A Windows path as a reader expects it: each run of slashes and backslashes as one backslash,
// so that C://Picture//Picture-1-2-3.bmp reads C:\Picture\Picture-1-2-3.bmp. The same file.
std::string readablePath(const std::string& windowsPath);
// A host path as the program sees it: C:\... under the data root, Z:\... elsewhere.
// Relative host paths are taken from the working directory.
std::string toWindowsPath(const std::string& hostPath);

}  // namespace platform
