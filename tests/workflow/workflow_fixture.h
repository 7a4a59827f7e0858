#pragma once
// The main window in a scratch working directory (with the project's data folder linked in, so
// that "all.bmp" and every relative file land there) and a data root (drive C:) of its own.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "../app/main_window_fixture.h"

// Writes a 24-bit BMP of w x h pixels at a host path, pixel (x, y) (rows from the bottom) the
// gray (v, v, v) of v = levels[y * w + x].
void writeGrayPicture(const std::filesystem::path& path, int w, int h, const std::vector<std::uint8_t>& levels);

class WorkflowTest : public MainWindowTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The host path of a Windows path of the program.
  static std::filesystem::path host(const std::string& windowsPath);
  // The names in a folder of drive C: ("Spectrum", ...), sorted; none when it does not exist.
  static std::vector<std::string> filesIn(const std::string& folderOnDriveC);
  static std::string readFile(const std::filesystem::path& path);

  // Types `text` into box `id` of `dialog` and presses its OK button.
  void confirm(platform::Dialog& dialog, int id, const std::string& text);
  // Menu Para > Cell Set...: the cell number (size limits left empty, so the defaults apply).
  void setCellNumber(int cells);
  // Menu Para > Collection Number...
  void setCollectionNumber(int fields);
  // A specimen of 120 cells and a positioning run over three fields, one step in.
  void positionFirstOfThreeFields();

  // One tick of every timer, the fake clock first moved on by `advanceMs`, until the status line
  // reads `status` or `maxTicks` ticks have passed. Returns the ticks taken (maxTicks + 1 when
  // the status never came).
  int tickUntil(const std::string& status, int maxTicks, int advanceMs = 1000);

  std::filesystem::path scratch_;
  std::filesystem::path projectRoot_;
  std::string previousDataRoot_;
};
