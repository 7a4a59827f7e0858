#include "app/startup_checks.h"

#include "imaging/bitmap.h"
#include "platform/widgets/files.h"
#include "platform/widgets/paths.h"

namespace {

// The input files of the simulated specimen, relative to the working directory.
std::string firstMissingDataFile() {
  const char* fixed[] = {"data\\base.txt", "data\\bk1.bmp", "data\\cell.bmp"};
  for (const char* name : fixed)
    if (!platform::fileExists(name)) return name;
  for (int n = 1; n <= 60; ++n) {
    std::string name = "data\\rm_signal\\" + std::to_string(n) + ".txt";
    if (!platform::fileExists(name)) return name;
  }
  return {};
}

// The background and the cell sprite are drawn into every specimen: a picture whose headers lie
// would otherwise surface only at Video start.
std::string firstUnusablePicture() {
  for (const char* name : {"data\\bk1.bmp", "data\\cell.bmp"}) {
    if (std::string problem = _bitmap::fileProblem(name); !problem.empty())
      return "The specimen picture " + std::string(name) + " cannot be used: " + problem +
             ".\nReplace it with an uncompressed 24-bit bitmap.";
  }
  return {};
}

}  // namespace

std::string CheckWorkstationFiles() {
  if (std::string missing = firstMissingDataFile(); !missing.empty()) {
    return "The specimen data file " + missing +
           " is missing.\nStart Celvane from the folder that holds its data folder (tools/run.sh does).";
  }
  if (std::string unusable = firstUnusablePicture(); !unusable.empty()) return unusable;
  const std::string root = platform::dataRoot();
  if (!platform::createFolderTree("C:\\") || !platform::isWritableFolder("C:\\")) {
    return "The data folder " + root +
           " (drive C:) cannot be written, so spectra and pictures could not be saved.\n"
           "Set CELVANE_DATA_ROOT to a folder you can write.";
  }
  return {};
}
