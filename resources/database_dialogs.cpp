// The database dialogs: 142 "Open", 143 "Operation" (the record editor) and 148 "Select" (the
// search). Labels sit 2 units below the top of the box they name, boxes are 12 units high.

#include "resources/database_dialogs.h"

#include <tuple>
#include <vector>

namespace res {

using K = platform::ControlKind;
using namespace platform;  // style bits

namespace {

constexpr unsigned kFrame = kCaption | kSysMenu | kModalFrame;
constexpr const char* kFace = "MS Shell Dlg";
constexpr int kPoints = 8;
constexpr int kBoxHeight = 12;

// A label and its edit box on one row.
void field(std::vector<ControlTemplate>& c, int id, const char* label, int x, int y, int labelWidth,
           int boxWidth, unsigned style = 0) {
  // The label is 2 units narrower than its column, which leaves a gap before the box. With x 14, y
  // 34 and labelWidth 68 it lies at (14, 36), 66 wide, and the box starts at (82, 34).
  c.push_back({-1, K::Label, label, x, y + 2, labelWidth - 2, 8});
  // The tab stop is added for each box, so callers pass only extra style bits.
  c.push_back({id, K::Edit, "", x + labelWidth, y, boxWidth, kBoxHeight, kTabStop | style});
}

// Rows are 20 units apart. The boxes end at 14 + 68 + 100 = 182, which leaves the same margin of
// 14 on the right of the 196 units as on the left; a change to one width has to be balanced in the
// others.
DialogTemplate makeDbSet() {
  DialogTemplate t{kIddDbSet, "Open", 196, 150, kFace, kPoints, kFrame, {}};
  auto& c = t.controls;
  constexpr int x = 14, labelWidth = 68, boxWidth = 100;
  field(c, dbset::kDataSource, "Data Source Name:", x, 14, labelWidth, boxWidth);
  field(c, dbset::kServer, "TCP/IP Server:", x, 34, labelWidth, boxWidth);
  field(c, dbset::kPort, "Port:", x, 54, labelWidth, boxWidth);
  field(c, dbset::kUser, "User:", x, 74, labelWidth, boxWidth);
  // dbset::kPassword is the control's id, while the unqualified kPassword is the edit style bit
  // from namespace platform.
  field(c, dbset::kPassword, "Password:", x, 94, labelWidth, boxWidth, kPassword);
  c.push_back({kIdOk, K::PushButton, "OPEN", 30, 122, 60, 16, kDefault | kTabStop});
  c.push_back({kIdCancel, K::PushButton, "CANCEL", 106, 122, 60, 16, kTabStop});
  return t;
}

// Positions are absolute. Each group's first row lies 14 units below its top and its last box ends
// 10 above its bottom, so another row makes a group 20 higher and moves everything below it, the
// dialog's height included.
DialogTemplate makeInsert() {
  DialogTemplate t{kIddInsert, "Operation", 400, 312, kFace, kPoints, kFrame, {}};
  auto& c = t.controls;
  // Two columns of fields inside each group.
  constexpr int left = 14, right = 202, labelWidth = 62, boxWidth = 116;
  // The left boxes end at 14 + 62 + 116 = 192, 10 units before the right column, whose boxes end
  // at 380, inside the group edge at 393.
  auto leftField = [&](int id, const char* label, int y) { field(c, id, label, left, y, labelWidth, boxWidth); };
  auto rightField = [&](int id, const char* label, int y) { field(c, id, label, right, y, labelWidth, boxWidth); };

  c.push_back({-1, K::GroupBox, "Project info", 7, 6, 386, 56});
  leftField(insert::kWorkspaceId, "Workspace ID:", 20);
  rightField(insert::kProjectId, "Project ID:", 20);
  leftField(insert::kOperator, "Operator:", 40);
  rightField(insert::kDate, "Date:", 40);

  c.push_back({-1, K::GroupBox, "Sample preparation", 7, 68, 386, 96});
  leftField(insert::kName, "Name:", 82);
  rightField(insert::kMedium, "Medium:", 82);
  leftField(insert::kTemperatureC, "Temperature(C):", 102);
  rightField(insert::kShaking, "Shaking:", 102);
  leftField(insert::kIncubationTime, "Incubation time:", 122);
  rightField(insert::kOd, "OD:", 122);
  leftField(insert::kSampleNote, "Note/Else:", 142);

  c.push_back({-1, K::GroupBox, "Instrument parameters", 7, 170, 386, 76});
  // Written out because field() makes only edit boxes; the offsets are the same, with the label at
  // 184 + 2 and 2 units narrower than its column.
  c.push_back({-1, K::Label, "Slide/Tube:", left, 186, labelWidth - 2, 8});
  c.push_back({insert::kSlide, K::ComboBox, "", left + labelWidth, 184, boxWidth, 60, kSorted | kTabStop});
  rightField(insert::kLaserPower, "Laser power:", 184);
  leftField(insert::kTemperature, "Temperature:", 204);
  rightField(insert::kHumidity, "Humidity:", 204);
  leftField(insert::kInstrumentNote, "Note/Else:", 224);

  // The path boxes run from 76 to 348; the button beside each starts 4 units further at 352 and
  // ends at 382.
  constexpr int pathBox = 272;
  field(c, insert::kRaman, "Raman:", left, 254, labelWidth, pathBox);
  c.push_back({insert::kRamanFile, K::PushButton, ".....", left + labelWidth + pathBox + 4, 254, 30, kBoxHeight,
               kTabStop, "Choose spectrum file"});
  field(c, insert::kImage, "Image:", left, 272, labelWidth, pathBox);
  c.push_back({insert::kImageFile, K::PushButton, ".....", left + labelWidth + pathBox + 4, 272, 30, kBoxHeight,
               kTabStop, "Choose image file"});

  constexpr int buttonY = 290, buttonWidth = 60, gap = 28;
  int x = 40;
  // The four tuples need one common type for the braced list to be deduced, hence the casts of
  // kTabStop to unsigned. The buttons start at 40, 128, 216 and 304, a step of 60 + 28.
  for (auto [id, text, style] : {std::tuple{kIdOk, "INSERT", kDefault | kTabStop},
                                 std::tuple{insert::kUpdate, "UPDATE", unsigned(kTabStop)},
                                 std::tuple{insert::kDelete, "DELETE", unsigned(kTabStop)},
                                 std::tuple{kIdCancel, "CANCEL", unsigned(kTabStop)}}) {
    c.push_back({id, K::PushButton, text, x, buttonY, buttonWidth, 14, style});
    x += buttonWidth + gap;
  }
  // Ends at 302 + 9 = 311, one unit inside the dialog's height of 312.
  c.push_back({insert::kStatus, K::Label, "", 7, 304 - 2, 386, 9, 0, "Status"});
  return t;
}

// Rows are laid out by a running y that both lambdas capture by reference and advance by 20, so
// the order of the calls is the order on screen, and a row can be added or moved without
// renumbering the others.
DialogTemplate makeSearch() {
  DialogTemplate t{kIddDbSearch, "Select", 312, 208, kFace, kPoints, kFrame, {}};
  auto& c = t.controls;
  constexpr int checkX = 12, checkWidth = 74, labelX = 90, labelWidth = 34, boxX = 126, rangeBox = 66,
                toLabelX = 196, toBoxX = 216;
  int y = 12;
  // One criterion with two bounds: a check box and a pair of edit boxes, all on the row at the
  // current y.
  auto range = [&](int check, const char* text, int from, int to) {
    c.push_back({check, K::CheckBox, text, checkX, y, checkWidth, kBoxHeight, kTabStop});
    c.push_back({-1, K::Label, "From:", labelX, y + 2, labelWidth, 8});
    c.push_back({from, K::Edit, "", boxX, y, rangeBox, kBoxHeight, kTabStop});
    c.push_back({-1, K::Label, "To:", toLabelX, y + 2, 18, 8});
    c.push_back({to, K::Edit, "", toBoxX, y, rangeBox, kBoxHeight, kTabStop});
    y += 20;
  };
  auto single = [&](int check, const char* text, const char* label, int box) {
    c.push_back({check, K::CheckBox, text, checkX, y, checkWidth, kBoxHeight, kTabStop});
    c.push_back({-1, K::Label, label, labelX, y + 2, labelWidth, 8});
    // The width is 216 + 66 - 126 = 156, so a single box ends at 282, level with the second box of
    // a range row.
    c.push_back({box, K::Edit, "", boxX, y, toBoxX + rangeBox - boxX, kBoxHeight, kTabStop});
    y += 20;
  };
  range(search::kCheckId, "ID", search::kIdFrom, search::kIdTo);
  single(search::kCheckName, "Name", "Name:", search::kName);
  range(search::kCheckDate, "Date", search::kDateFrom, search::kDateTo);
  range(search::kCheckTime, "Acquisition time", search::kTimeFrom, search::kTimeTo);
  single(search::kCheckOperator, "Operator", "Operator:", search::kOperator);
  single(search::kCheckLaser, "Laser", "Laser:", search::kLaser);
  range(search::kCheckPower, "Power", search::kPowerFrom, search::kPowerTo);
  range(search::kCheckTemperature, "Temperature", search::kTemperatureFrom, search::kTemperatureTo);
  // After eight rows y is 12 + 8 * 20 = 172, so the buttons start at 182 and end at 198 of 208. A
  // ninth row would need a higher dialog.
  c.push_back({kIdOk, K::PushButton, "OK", 80, y + 10, 60, 16, kDefault | kTabStop});
  c.push_back({kIdCancel, K::PushButton, "CANCEL", 172, y + 10, 60, 16, kTabStop});
  return t;
}

}  // namespace

// The template is built on the first call and kept until the program ends, so callers may hold on
// to the reference. The other two accessors work the same way.
const DialogTemplate& dbSetDialog() {
  static const DialogTemplate t = makeDbSet();
  return t;
}

const DialogTemplate& insertDialog() {
  static const DialogTemplate t = makeInsert();
  return t;
}

const DialogTemplate& dbSearchDialog() {
  static const DialogTemplate t = makeSearch();
  return t;
}

}  // namespace res
