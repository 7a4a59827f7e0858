#pragma once
// The record editor "Operation" (template 143): inserts, updates and deletes rows of `data` by
// hand, attaches a spectrum file's text to a row, and lists the table again on CANCEL. Its
// statements name the columns they write, and only those the table has (editor_columns.h), so
// it works on the editor's ten-column layout and on the 26-column table alike. A record is named
// by the text of its ID box as typed (the recorder's "W1-5" as much as a whole number). Every
// value is a bound parameter. A failure shows a sentence that says what failed, then the data
// source's message; an UPDATE or DELETE that found no record says so in the status text.
// Modeless; the boxes, m_strPath and m_strRamanText survive hiding and showing again.

#include <string>

#include <vector>

#include "platform/widgets/dialog.h"
#include "platform/odbc/odbc.h"

class RecordHost;
struct EditorColumn;
struct RecordKey;

class CInsert : public platform::Dialog {
 public:
  // `owner` must be a RecordHost (the main window).
  explicit CInsert(platform::Dialog* owner = nullptr);
  bool OnInitDialog() override;

  // Shows the editor. With a row selected in the record list, its boxes and m_strRamanText are
  // first filled from that record (boxes of columns the table lacks keep their text).
  void showOnSelectedRecord();

  void OnBnClickedOk();      // INSERT
  void OnBnClickedUpdate();  // UPDATE: the fields of the rows whose ID is the ID box's
  void OnBnClickedDelete();  // DELETE: the rows whose ID is the ID box's
  void OnBnClickedRaman();   // "....." beside Raman: choose a spectrum file, store it in the row
  void OnBnClickedImage();   // "....." beside Image: choose an image file
  void OnBnClickedCancel();  // CANCEL: list the table, then close

  // Stores `s` with every backslash doubled in m_strPath.
  void Change(std::string s);

  std::string m_strPath;       // the last chosen path, backslashes doubled
  std::string m_strRamanText;  // the spectrum text of the file last chosen or record opened

 private:
  // Reads the boxes into the editor's globals (database_settings.h).
  void readValues();
  // The text of the ID box ("Project ID:"), blanks at either end dropped.
  std::string keyText() const;
  platform::Value valueOf(const EditorColumn& column) const;
  // The table's columns; nullopt after showing `failed` and the data source's message.
  std::optional<std::vector<std::string>> tableColumns(const char* failed);
  // Runs `sql` with `params`; on failure shows `failed` (a sentence that says what could not be
  // done, such as "The record could not be inserted") and the data source's message. True on
  // success; `*rows` gets the rows it changed (-1 when the driver gives no count).
  bool run(const std::string& sql, const std::vector<platform::Value>& params, const char* failed,
           std::int64_t* rows = nullptr);
  // Runs the update `sql` + " where " + the condition of the ID box's record, with `params`
  // before the condition's. Shows `succeeded` in the status text and logs `logged` and the ID, or
  // says that no record has the ID.
  void updateRecord(const std::string& sql, std::vector<platform::Value> params, const char* failed,
                    const char* succeeded, const std::string& logged);
  void setStatus(const std::string& text);
};

// The main window as the record editor knows it; set when the dialog initialises.
extern RecordHost* test1;
