// The four parameter dialogs: 144 "Coordinate Correction", 145 "Ceel Size", 146 "Collection
// Number" and 147 "Test Parameter". They share one frame and the OK / CANCEL pair.

#include "resources/settings_dialogs.h"

#include "resources/resource.h"
#include "resources/templates.h"

namespace res {

using K = platform::ControlKind;
using namespace platform;  // style bits

namespace {
// Unlike the main window this has no kResizable, and the templates below give no stretch lines:
// their layouts are written for one fixed size.
constexpr unsigned kParameterFrame = kCaption | kSysMenu | kModalFrame;
// Face and points go with the coordinates below: wider or larger text could outgrow its label,
// such as the 9 units given to "Y:".
constexpr const char* kFace = "MS Shell Dlg";
constexpr int kPoints = 8;
}  // namespace

// Built on the first call and kept in a function-local static, so later calls return the same
// object and callers may hold the reference; the other functions here work the same way. The
// captions share the number -1, which cannot single one out, while each box and button has its own
// number.
const DialogTemplate& coorCorrectDialog() {
  // The buttons end at 110 (89 + 21) of 118 units, so another row needs a taller template and both
  // buttons moved down.
  static const DialogTemplate t{kIddCoorCorrect, "Coordinate Correction", 156, 118, kFace, kPoints, kParameterFrame,
                                {
                                    {-1, K::Label, "X:", 27, 23, 13, 15},
                                    {coor::kX, K::Edit, "", 43, 21, 86, 14, kTabStop},
                                    {-1, K::Label, "Y:", 26, 50, 9, 15},
                                    {coor::kY, K::Edit, "", 43, 47, 86, 14, kTabStop},
                                    {kIdOk, K::PushButton, "OK", 15, 89, 54, 21, kDefault | kTabStop},
                                    {kIdCancel, K::PushButton, "CANCEL", 89, 89, 54, 21, kTabStop},
                                }};
  return t;
}

// The four sizes carry "um" labels; the fifth box is a plain count. Its number, 1073, is the
// workspace ID in "Test Parameter", so a box has to be looked up in its own dialog.
const DialogTemplate& scellDialog() {
  // The unit labels start at 143 and the height boxes end at 142 (56 + 86), so a wider box would
  // run into its unit.
  static const DialogTemplate t{kIddScell, "Ceel Size", 161, 174, kFace, kPoints, kParameterFrame,
                                {
                                    {-1, K::Label, "Min height:", 15, 23, 42, 15},
                                    {scell::kMinHeight, K::Edit, "", 56, 21, 86, 14, kTabStop},
                                    {-1, K::Label, "Max height:", 14, 50, 45, 15},
                                    {scell::kMaxHeight, K::Edit, "", 56, 47, 86, 14, kTabStop},
                                    {-1, K::Label, "Min width:", 15, 76, 42, 15},
                                    {scell::kMinWidth, K::Edit, "", 55, 75, 86, 14, kTabStop},
                                    {-1, K::Label, "Max width:", 13, 103, 45, 15},
                                    {scell::kMaxWidth, K::Edit, "", 55, 100, 86, 14, kTabStop},
                                    {-1, K::Label, "um", 143, 24, 10, 8},
                                    {-1, K::Label, "um", 143, 49, 10, 8},
                                    {-1, K::Label, "um", 143, 78, 10, 8},
                                    {-1, K::Label, "um", 143, 103, 10, 8},
                                    {-1, K::Label, "Cell number:", 13, 128, 45, 15},
                                    {scell::kCellNumber, K::Edit, "", 55, 126, 86, 14, kTabStop},
                                    {kIdOk, K::PushButton, "OK", 15, 146, 54, 21, kDefault | kTabStop},
                                    {kIdCancel, K::PushButton, "CANCEL", 85, 146, 54, 21, kTabStop},
                                }};
  return t;
}

// The box ends at 39 (25 + 14) and the buttons start at 66, so a second box of 14 units would fit
// between them without a taller frame.
const DialogTemplate& collNumberDialog() {
  static const DialogTemplate t{kIddCollNumber, "Collection Number", 156, 103, kFace, kPoints, kParameterFrame,
                                {
                                    {-1, K::Label, "Number:", 24, 27, 29, 15},
                                    {collnumber::kNumber, K::Edit, "", 55, 25, 86, 14, kTabStop},
                                    {kIdOk, K::PushButton, "OK", 15, 66, 54, 21, kDefault | kTabStop},
                                    {kIdCancel, K::PushButton, "CANCEL", 89, 66, 54, 21, kTabStop},
                                }};
  return t;
}

// The box numbers do not follow the layout: from top to bottom they run 1073, 1072, 1077, 1076,
// 1074, with the picker at 1075. Go by the tparameter names, not by position. The path box is
// read-only but keeps kTabStop, so Tab still reaches it.
const DialogTemplate& tparameterDialog() {
  // The path box ends at 169 (83 + 86) and the picker starts at 173, so a longer path box means
  // moving the picker and widening the frame.
  static const DialogTemplate t{kIddTparameter, "Test Parameter", 211, 192, kFace, kPoints, kParameterFrame,
                                {
                                    {-1, K::Label, "Workspace ID:", 27, 18, 49, 15},
                                    {tparameter::kWorkspaceId, K::Edit, "", 84, 15, 86, 14, kTabStop},
                                    {-1, K::Label, "Start ID:", 46, 43, 29, 15},
                                    {tparameter::kStartId, K::Edit, "", 83, 40, 86, 14, kTabStop},
                                    {-1, K::Label, "Project ID:", 39, 73, 40, 15},
                                    {tparameter::kProjectId, K::Edit, "", 83, 70, 86, 14, kTabStop},
                                    {-1, K::Label, "Name:", 52, 108, 25, 15},
                                    {tparameter::kName, K::Edit, "", 83, 105, 86, 14, kTabStop},
                                    {-1, K::Label, "Path:", 57, 138, 24, 15},
                                    // The folder is what the "....." picker fills in; a typed path would not be the folder
                                    // that is recorded, so the box only shows it.
                                    {tparameter::kPath, K::Edit, "", 83, 135, 86, 14, kReadOnly | kTabStop},
                                    {tparameter::kChooseFolder, K::PushButton, ".....", 173, 135, 30, 14, kTabStop, "Choose folder"},
                                    {kIdOk, K::PushButton, "OK", 29, 159, 54, 21, kDefault | kTabStop},
                                    {kIdCancel, K::PushButton, "CANCEL", 103, 159, 54, 21, kTabStop},
                                }};
  return t;
}

// The simulated instrument's settings (Para > System ...): the boxes 1201 to 1204.
const DialogTemplate& instrumentSettingsDialog() {
  // The boxes have literal numbers, with no names in settings_dialogs.h, so code that fills or
  // reads them must use the same values. The check box holds its own caption and therefore has no
  // label beside it; it runs to 208 (12 + 196) of 216 units.
  static const DialogTemplate t{kIddInstrumentSettings, "System", 216, 136, kFace, kPoints, kParameterFrame,
                                {
                                    {-1, K::Label, "Integration time:", 12, 17, 62, 10},
                                    {1201, K::Edit, "", 78, 15, 70, 14, kTabStop},
                                    {-1, K::Label, "s", 152, 17, 30, 10},
                                    {-1, K::Label, "Stage speed:", 12, 39, 62, 10},
                                    {1202, K::Edit, "", 78, 37, 70, 14, kTabStop},
                                    {-1, K::Label, "mm/s", 152, 39, 30, 10},
                                    {1203, K::CheckBox, "Detector model (noise, cosmic rays, cell and slide variation)",
                                     12, 59, 196, 12, kTabStop},
                                    {-1, K::Label, "Seed:", 12, 81, 62, 10},
                                    {1204, K::Edit, "", 78, 79, 70, 14, kTabStop},
                                    {kIdOk, K::PushButton, "OK", 38, 106, 54, 21, kDefault | kTabStop},
                                    {kIdCancel, K::PushButton, "CANCEL", 122, 106, 54, 21, kTabStop},
                                }};
  return t;
}

}  // namespace res
