#include "settings/parameter_dialogs.h"

#include "platform/prompts.h"
#include "resources/templates.h"
#include "settings/conversions.h"
#include "settings/settings.h"

platform::Dialog* Ttest1 = nullptr;

namespace {

// Pixels per micrometre of the field images.
constexpr double kPixelsPerMicrometreX = 6.5;
constexpr double kPixelsPerMicrometreY = 3.6;

// Cell sizes are whole micrometres from 0 up; a negative entry counts as 0, which for the upper
// limits means "use the detection's own limits".
int micrometresToPixels(int micrometres, double pixelsPerMicrometre) {
  if (micrometres < 0) micrometres = 0;
  return static_cast<int>(micrometres * pixelsPerMicrometre);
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
  H_Min = micrometresToPixels(itemInt(1069), kPixelsPerMicrometreY);
  H_Max = micrometresToPixels(itemInt(1070), kPixelsPerMicrometreY);
  W_Min = micrometresToPixels(itemInt(1071), kPixelsPerMicrometreX);
  W_Max = micrometresToPixels(itemInt(1072), kPixelsPerMicrometreX);
  Cell_Number = std::max(0, itemInt(1073));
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
