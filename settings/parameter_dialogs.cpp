#include "settings/parameter_dialogs.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <limits>

#include "platform/widgets/prompts.h"
#include "resources/templates.h"
#include "formats/conversions.h"
#include "imaging/stage_scale.h"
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

// Whether the box's text starts as a number does (blanks, an optional minus, a digit): such a text
// that the dialog-integer conversion still refuses is too large for a box.
bool startsWithNumber(const std::string& text) {
  std::size_t i = text.find_first_not_of(" \t");
  if (i != std::string::npos && text[i] == '-') ++i;
  return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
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
  X_Correct = CStingtonumber(itemText(1067));
  Y_Correct = CStingtonumber(itemText(1068));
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
  static constexpr Box kBoxes[] = {{1069, "Min height", celvane::kPixelsPerMicrometreY},
                                   {1070, "Max height", celvane::kPixelsPerMicrometreY},
                                   {1071, "Min width", celvane::kPixelsPerMicrometreX},
                                   {1072, "Max width", celvane::kPixelsPerMicrometreX},
                                   {1073, "Cell number", 0}};
  int values[std::size(kBoxes)];  // pixels for the sizes
  // A number too large for the settings is refused as a whole: the dialog stays open and no
  // setting changes, rather than a limit wrapping round to a negative one.
  for (std::size_t k = 0; k < std::size(kBoxes); ++k) {
    const Box& box = kBoxes[k];
    const bool size = box.pixelsPerMicrometre > 0;
    bool ok = false;
    const int entered = itemInt(box.id, &ok);
    const int largest = size ? largestMicrometres(box.pixelsPerMicrometre) : kMaxCellNumber;
    if ((!ok && startsWithNumber(itemText(box.id))) || entered > largest) {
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
  // The main window holds ten fields of view; a larger number cannot be run, so it is refused
  // here rather than cut short in the middle of a run.
  int number = itemInt(1071);
  if (number < 0 || number > kMaxFields) {
    platform::messageBox(this, "The collection number must be between 0 and " + std::to_string(kMaxFields) +
                                   ": the workstation holds " + std::to_string(kMaxFields) + " fields of view.");
    return;
  }
  C_Number = number;
  OnOK();
}

Tparameter::Tparameter(platform::Dialog* owner) : Dialog(res::tparameterDialog(), owner) {
  bind(platform::kIdOk, platform::Event::Clicked, [this] { OnBnClickedOk(); });
  bind(1075, platform::Event::Clicked, [this] { OnBnClickedPath(); });
}

bool Tparameter::OnInitDialog() {
  Dialog::OnInitDialog();
  Ttest1 = owner();
  return true;
}

void Tparameter::OnBnClickedOk() {
  T_ID = itemInt(1072);
  P_ID = itemInt(1077);
  DB_Name = itemText(1076);
  DB_WID = itemText(1073);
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
  setItemText(1074, m_strPath);
}

double Tparameter::CStingtonumber(std::string s) { return ::CStingtonumber(std::move(s)); }

void Tparameter::Change(std::string s) { m_strPath = escapeBackslashes(s); }
