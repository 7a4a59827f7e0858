#include "settings/parameter_dialogs.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "platform/widgets/prompts.h"
#include "formats/conversions.h"
#include "imaging/stage_scale.h"
#include "resources/settings_dialogs.h"
#include "resources/templates.h"
#include "settings/settings.h"

platform::Dialog* Ttest1 = nullptr;

namespace {

// Cell sizes are whole micrometres from 0 up; a negative entry counts as 0, which for the upper
// limits means "use the detection's own limits". The caller has checked that the product fits.
int micrometresToPixels(int micrometres, double pixelsPerMicrometre) {
  if (micrometres < 0) micrometres = 0;
  return static_cast<int>(micrometres * pixelsPerMicrometre);
}

// The largest entry whose pixel count is still a 32-bit integer.
int largestMicrometres(double pixelsPerMicrometre) {
  return static_cast<int>(std::numeric_limits<int>::max() / pixelsPerMicrometre);
}

std::string folderOf(const std::string& path) {
  std::string::size_type cut = path.find_last_of('\\');
  return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

}  // namespace

CCoor_correct::CCoor_correct(platform::Dialog* owner) : Dialog(res::coorCorrectDialog(), owner) {
  bind(platform::kIdOk, platform::Event::Clicked, [this] { OnBnClickedOk(); });
}

void CCoor_correct::OnBnClickedOk() {
  X_Correct = CStingtonumber(itemText(res::coor::kX));
  Y_Correct = CStingtonumber(itemText(res::coor::kY));
  OnOK();
}

double CCoor_correct::CStingtonumber(std::string s) { return ::CStingtonumber(std::move(s)); }

Scell::Scell(platform::Dialog* owner) : Dialog(res::scellDialog(), owner) {
  bind(platform::kIdOk, platform::Event::Clicked, [this] { OnBnClickedOk(); });
}

void Scell::OnBnClickedOk() {
  struct Box {
    int id;
    const char* label;
    double pixelsPerMicrometre;  // 0 for the cell number, which is no size
  };
  static constexpr Box kBoxes[] = {{res::scell::kMinHeight, "Min height", celvane::kPixelsPerMicrometreY},
                                   {res::scell::kMaxHeight, "Max height", celvane::kPixelsPerMicrometreY},
                                   {res::scell::kMinWidth, "Min width", celvane::kPixelsPerMicrometreX},
                                   {res::scell::kMaxWidth, "Max width", celvane::kPixelsPerMicrometreX},
                                   {res::scell::kCellNumber, "Cell number", 0}};
  int values[std::size(kBoxes)];  // pixels for the sizes
  // An empty box is 0 (for the limits: the detection's own). Any other text that is not a whole
  // number, or a number too large for the settings, is refused as a whole: the dialog stays open
  // and no setting changes, rather than "abc" building an empty slide or a limit wrapping round
  // to a negative one.
  for (std::size_t k = 0; k < std::size(kBoxes); ++k) {
    const Box& box = kBoxes[k];
    const bool size = box.pixelsPerMicrometre > 0;
    const bool empty = itemText(box.id).find_first_not_of(" \t") == std::string::npos;
    const std::optional<int> number = itemWholeNumber(box.id);
    const int entered = number.value_or(0);
    const int largest = size ? largestMicrometres(box.pixelsPerMicrometre) : kMaxCellNumber;
    if ((!number && !empty) || entered > largest) {
      platform::messageBox(this, std::string(box.label) + " must be a whole number from 0 to " + std::to_string(largest) +
                                     (size ? " micrometres." : "."));
      return;
    }
    values[k] = size ? micrometresToPixels(entered, box.pixelsPerMicrometre) : std::max(0, entered);
  }
  H_Min = values[0];
  H_Max = values[1];
  W_Min = values[2];
  W_Max = values[3];
  Cell_Number = values[4];
  OnOK();
}

double Scell::CStingtonumber(std::string s) { return ::CStingtonumber(std::move(s)); }

CColl_Number::CColl_Number(platform::Dialog* owner) : Dialog(res::collNumberDialog(), owner) {
  bind(platform::kIdOk, platform::Event::Clicked, [this] { OnBnClickedOk(); });
}

void CColl_Number::OnBnClickedOk() {
  // A run works through at least one field, and the main window holds ten: anything else cannot
  // be run, so it is refused here rather than cut short or raised to 1 in the middle of a run.
  const std::optional<int> number = itemWholeNumber(res::collnumber::kNumber);
  if (!number || *number < 1 || *number > kMaxFields) {
    platform::messageBox(this, "The collection number must be between 1 and " + std::to_string(kMaxFields) +
                                   ": the workstation holds " + std::to_string(kMaxFields) + " fields of view.");
    return;
  }
  C_Number = *number;
  OnOK();
}

Tparameter::Tparameter(platform::Dialog* owner) : Dialog(res::tparameterDialog(), owner) {
  bind(platform::kIdOk, platform::Event::Clicked, [this] { OnBnClickedOk(); });
  bind(res::tparameter::kChooseFolder, platform::Event::Clicked, [this] { OnBnClickedPath(); });
}

bool Tparameter::OnInitDialog() {
  Dialog::OnInitDialog();
  Ttest1 = owner();
  return true;
}

void Tparameter::OnBnClickedOk() {
  T_ID = itemInt(res::tparameter::kStartId);
  P_ID = itemInt(res::tparameter::kProjectId);
  DB_Name = itemText(res::tparameter::kName);
  DB_WID = itemText(res::tparameter::kWorkspaceId);
  OnOK();
}

void Tparameter::OnBnClickedPath() {
  platform::FileDialogRequest request;
  request.title = "Open";
  request.filters = {{"ALL Files(*.*)", "*.*"}};
  std::optional<std::string> chosen = platform::prompts().fileDialog(this, request);
  if (!chosen) return;
  Pname = folderOf(*chosen);
  Change(Pname);
  setItemText(res::tparameter::kPath, m_strPath);
}

double Tparameter::CStingtonumber(std::string s) { return ::CStingtonumber(std::move(s)); }

void Tparameter::Change(std::string s) { m_strPath = escapeBackslashes(s); }
