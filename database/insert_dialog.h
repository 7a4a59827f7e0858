#pragma once
// The record editor "Operation" (template 143): inserts, updates and deletes rows of `data` by
// hand, attaches a spectrum file's text to a row, and lists the table again on CANCEL. Its
// statements address the editor's ten-column layout of `data` (ID, Name, Time, Coordinate, Image,
// Rpath, Identify, Scale, Group_number, Raman); a 26-column table rejects its insert and field
// update, and the data source's message is shown after a sentence that says what failed. Every value is a bound parameter except the
// delete's key, a whole number written in decimal. Modeless; the boxes, m_strPath and
// m_strRamanText survive hiding and showing again.

#include <string>

#include <vector>

#include "platform/widgets/dialog.h"
#include "platform/odbc/odbc.h"

class RecordHost;

class CInsert : public platform::Dialog {
 public:
  // `owner` must be a RecordHost (the main window).
  explicit CInsert(platform::Dialog* owner = nullptr);
  bool OnInitDialog() override;

  void OnBnClickedOk();      // INSERT
  void OnBnClickedUpdate();  // UPDATE: the fields of the rows whose ID is the Project ID box
  void OnBnClickedDelete();  // DELETE: the rows whose ID is the Project ID box
  void OnBnClickedRaman();   // "....." beside Raman: choose a spectrum file, store it in the row
  void OnBnClickedImage();   // "....." beside Image: choose an image file
  void OnBnClickedCancel();  // CANCEL: list the table, then close

  // Stores `s` with every backslash doubled in m_strPath.
  void Change(std::string s);

  std::string m_strPath;       // the last chosen path, backslashes doubled
  std::string m_strRamanText;  // the text of the spectrum file last chosen; empty until then

 private:
  // Reads the nine values of the boxes into their globals.
  void readValues();
  // Runs `sql` with `params`. On failure shows `failed` (a sentence that says what could not be
  // done, such as "The record could not be inserted") followed by the data source's message.
  // True on success.
  bool run(const std::string& sql, const std::vector<platform::Value>& params, const char* failed);
  std::string keyText() const;
  void setStatus(const std::string& text);
};

// The main window as the record editor knows it; set when the dialog initialises.
extern RecordHost* test1;
