#pragma once
// The four modeless parameter dialogs of the main window. OK stores the settings of settings.h
// and hides the dialog; CANCEL hides it and stores nothing; the boxes keep their text between
// showings.

#include <string>

#include "platform/widgets/dialog.h"

// "Coordinate Correction": X_Correct and Y_Correct.
class CCoor_correct : public platform::Dialog {
 public:
  explicit CCoor_correct(platform::Dialog* owner = nullptr);
  void OnBnClickedOk();
  double CStingtonumber(std::string s);
};

// "Ceel Size": the cell size limits (micrometres in, pixels stored) and the number of cells.
class Scell : public platform::Dialog {
 public:
  explicit Scell(platform::Dialog* owner = nullptr);
  void OnBnClickedOk();
  double CStingtonumber(std::string s);
};

// "Collection Number": the number of fields of view of a run, C_Number.
class CColl_Number : public platform::Dialog {
 public:
  explicit CColl_Number(platform::Dialog* owner = nullptr);
  void OnBnClickedOk();
};

// "Test Parameter": the parameters of recorded records, and the folder to record.
class Tparameter : public platform::Dialog {
 public:
  explicit Tparameter(platform::Dialog* owner = nullptr);
  bool OnInitDialog() override;
  void OnBnClickedOk();
  void OnBnClickedPath();
  double CStingtonumber(std::string s);
  // Stores `s` with every backslash doubled in m_strPath.
  void Change(std::string s);

  std::string m_strPath;  // the chosen folder as the path box shows it
};

// The main window as the "Test Parameter" dialog knows it; set when the dialog initialises.
extern platform::Dialog* Ttest1;
