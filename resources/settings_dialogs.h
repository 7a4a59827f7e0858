#pragma once
// The numbers of the boxes and buttons of the four parameter dialogs (templates 144 to 147). The
// templates number their boxes independently: 1071 is the minimum width in "Ceel Size" and the
// number of fields in "Collection Number", 1072 the maximum width in one and the start ID in
// "Test Parameter". Each name below has one meaning.

namespace res {

// "Coordinate Correction" (144).
namespace coor {
constexpr int kX = 1067;
constexpr int kY = 1068;
}  // namespace coor

// "Ceel Size" (145): sizes in micrometres, the number of simulated cells.
namespace scell {
constexpr int kMinHeight = 1069;
constexpr int kMaxHeight = 1070;
constexpr int kMinWidth = 1071;
constexpr int kMaxWidth = 1072;
constexpr int kCellNumber = 1073;
}  // namespace scell

// "Collection Number" (146).
namespace collnumber {
constexpr int kNumber = 1071;
}  // namespace collnumber

// "Test Parameter" (147).
namespace tparameter {
constexpr int kWorkspaceId = 1073;
constexpr int kStartId = 1072;
constexpr int kProjectId = 1077;
constexpr int kName = 1076;
constexpr int kPath = 1074;        // the chosen folder, backslashes doubled; filled by the picker
constexpr int kChooseFolder = 1075;  // "....."
}  // namespace tparameter

}  // namespace res
