/*
 * Edits rows of `data` from a form: the button handlers read the boxes, build a statement and run
 * it on the connection that the owner window lends through test1. INSERT and UPDATE first fetch
 * the table's column names, so the statement fits the layout at hand. UPDATE and the storing of a
 * spectrum share updateRecord, which turns the ID into a condition before it changes anything.
 * m_strRamanText carries a spectrum from a shown record or chosen file to a later insert.
 * OnInitDialog must run first, as it sets test1; while that is null no statement runs.
 */
#include "database/insert_dialog.h"

#include "database/database_settings.h"
#include "database/editor_columns.h"
#include "database/record_host.h"
#include "database/record_key.h"
#include "database/record_listing.h"
#include "database/recording.h"
#include "formats/conversions.h"
#include "platform/odbc/odbc.h"
#include "platform/widgets/list_control.h"
#include "platform/widgets/prompts.h"
#include "platform/widgets/run_log.h"
#include "resources/database_dialogs.h"
#include "settings/settings.h"

RecordHost* test1 = nullptr;

namespace ids = res::insert;

namespace {

platform::FileDialogRequest openRequest() {
  platform::FileDialogRequest request;
  request.kind = platform::FileDialogRequest::Kind::Open;
  request.title = "Open";
  request.filters = {{"Text Files(*.txt)", "*.txt"}, {"ALL Files(*.*)", "*.*"}};
  return request;
}

// Text of blanks alone gives an empty string.
std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  // For " W1-5 " first is 1 and the last non-blank is at 4, so 4 - 1 + 1 = 4 characters are kept.
  // The second search cannot fail once the first has found something.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

CInsert::CInsert(platform::Dialog* owner) : Dialog(res::insertDialog(), owner) {
  using platform::Event;
  bind(platform::kIdOk, Event::Clicked, [this] { OnBnClickedOk(); });
  bind(ids::kUpdate, Event::Clicked, [this] { OnBnClickedUpdate(); });
  bind(ids::kDelete, Event::Clicked, [this] { OnBnClickedDelete(); });
  bind(ids::kRamanFile, Event::Clicked, [this] { OnBnClickedRaman(); });
  bind(ids::kImageFile, Event::Clicked, [this] { OnBnClickedImage(); });
  bind(platform::kIdCancel, Event::Clicked, [this] { OnBnClickedCancel(); });
}

bool CInsert::OnInitDialog() {
  Dialog::OnInitDialog();
  // The cast gives null for a missing owner or one that is no RecordHost, which is why the
  // handlers test test1 before they use it.
  test1 = dynamic_cast<RecordHost*>(owner());
  setItemInt(ids::kWorkspaceId, 1);
  setItemInt(ids::kProjectId, 1);
  setItemText(ids::kName, "Cell-1");
  setItemInt(ids::kTemperatureC, 3);
  setItemInt(ids::kHumidity, 2);
  setItemText(ids::kRaman, "C:\\Raman\\Cell-1.tsf");
  setItemText(ids::kImage, "C:\\Image\\Cell-1.jpg");
  return true;
}

void CInsert::showOnSelectedRecord() {
  // Without a host the row is -1 too, so a row of 0 or more also proves that test1 is set for the
  // block below.
  const int row = test1 ? test1->recordList().firstSelectedRow() : -1;
  if (row >= 0) {
    // Every listing fills list column i with the table's column i.
    if (auto columns = dataColumnNames(test1->recordDatabase())) {
      const platform::ListControl& list = test1->recordList();
      // If the column names could not be fetched, this is skipped and the editor opens with the
      // texts it had. Where two columns share a box and the table has both, the later entry's cell
      // is the one left in the box.
      for (const EditorColumn& c : editorColumns()) {
        const int column = columnIndex(*columns, c.column);
        if (column < 0) continue;
        const std::string cell = list.itemText(row, column);
        // The spectrum has no box; keeping it here lets an INSERT after viewing a record write the
        // same spectrum to the new row.
        if (c.value == EditorValue::kSpectrum) m_strRamanText = cell;
        if (c.box >= 0) setItemText(c.box, cell);
      }
    }
  }
  show();
}

// Copies the boxes of the ten-column layout to the globals. The statements do not read these
// copies: their values come from the boxes through valueOf.
void CInsert::readValues() {
  DB_Group = itemInt(ids::kWorkspaceId);
  DB_ID = itemInt(ids::kProjectId);
  DB_Name = itemText(ids::kName);
  DB_Time = itemInt(ids::kTemperatureC);
  DB_Coor = itemText(ids::kCoordinate);
  DB_Image = unescapeBackslashes(itemText(ids::kImage));
  DB_Raman = unescapeBackslashes(itemText(ids::kRaman));
  DB_Identify = itemText(ids::kIdentify);
  DB_Scale = itemInt(ids::kHumidity);
}

std::string CInsert::keyText() const { return trimmed(itemText(ids::kProjectId)); }

// The callback behind both statement builders, called once for each column written. The key stays
// text, so "W1-5" and "007" are bound as typed, apart from blanks at the ends.
platform::Value CInsert::valueOf(const EditorColumn& column) const {
  switch (column.value) {
    case EditorValue::kKey: return keyText();
    case EditorValue::kText: return itemText(column.box);
    case EditorValue::kPath: return unescapeBackslashes(itemText(column.box));
    case EditorValue::kWholeNumber: return itemInt(column.box);
    case EditorValue::kNumber: return CStingtonumber(itemText(column.box));
    case EditorValue::kSpectrum: return m_strRamanText;
    case EditorValue::kEmpty: return std::string();
  }
  // Reached only by a value outside the enumeration, since every enumerator returns above.
  return {};
}

// A missing host gives nullopt without a message. A caller that gets columns may therefore use
// test1 without testing it again.
std::optional<std::vector<std::string>> CInsert::tableColumns(const char* failed) {
  if (!test1) return std::nullopt;
  celvane::Expected<std::vector<std::string>> columns = dataColumnNames(test1->recordDatabase());
  if (!columns) {
    platform::messageBox(this, std::string(failed) + ": " + columns.message());
    return std::nullopt;
  }
  return std::move(columns).value();
}

// False means that the failure has already been shown, or that there is no host; callers just
// return.
bool CInsert::run(const std::string& sql, const std::vector<platform::Value>& params, const char* failed,
                  std::int64_t* rows) {
  if (!test1) return false;
  const platform::Status status = test1->recordDatabase().execute(sql, params, rows);
  if (!status.ok()) {
    platform::messageBox(this, std::string(failed) + ": " + status.message());
    return false;
  }
  return true;
}

void CInsert::updateRecord(const std::string& sql, std::vector<platform::Value> params, const char* failed,
                           const char* succeeded, const std::string& logged) {
  if (!test1) return;
  platform::Connection& database = test1->recordDatabase();
  const std::string id = keyText();
  // Two layers: an error means the lookup failed, while a key without content means that no row
  // can have this ID. Both end here, before the update runs.
  const celvane::Expected<std::optional<RecordKey>> key = recordKey(database, id);
  if (!key) {
    platform::messageBox(this, std::string(failed) + ": " + key.message());
    return;
  }
  if (!*key) {
    setStatus(recordNotInTableText("updated", id));
    return;
  }
  // The condition follows the SET list, so its values must come last. Storing a spectrum for ID 7
  // runs "update data set Raman = ? where ID = ?" with the spectrum, then "7".
  params.insert(params.end(), (*key)->params.begin(), (*key)->params.end());
  // Stays -1 when the driver gives no count; that is not 0, so it passes as success without the
  // extra lookup.
  std::int64_t rows = -1;
  if (!run(sql + " where " + (*key)->filter, params, failed, &rows)) return;
  // Rows that already held the values count as not changed on MariaDB: found is what matters.
  if (rows == 0) {
    const celvane::Expected<bool> found = hasRecord(database, **key);
    if (!found) {
      platform::messageBox(this, std::string(failed) + ": " + found.message());
      return;
    }
    if (!*found) {
      setStatus(recordNotInTableText("updated", id));
      return;
    }
  }
  setStatus(succeeded);
  platform::logEntry("Record editor: " + logged + " " + id);
}

void CInsert::setStatus(const std::string& text) { setItemText(ids::kStatus, text); }

void CInsert::OnBnClickedOk() {
  readValues();
  static const char* const kFailed = "The record could not be inserted";
  const auto columns = tableColumns(kFailed);
  if (!columns) return;
  const EditorStatement insert =
      editorInsert(*columns, test1->recordDatabase(), [this](const EditorColumn& c) { return valueOf(c); });
  // The dialog stays open and the record list is not refreshed; the new row appears there after
  // CANCEL lists the table.
  if (!run(insert.sql, insert.params, kFailed)) return;
  setStatus("Prompt: Successful insert data");
  platform::logEntry("Record editor: inserted record " + keyText());
}

void CInsert::OnBnClickedUpdate() {
  readValues();
  static const char* const kFailed = "The record could not be updated";
  const auto columns = tableColumns(kFailed);
  if (!columns) return;
  const EditorStatement update =
      editorUpdate(*columns, test1->recordDatabase(), [this](const EditorColumn& c) { return valueOf(c); });
  // Must stop here: updateRecord would append its WHERE to an empty text.
  if (update.sql.empty()) {
    platform::messageBox(this, std::string(kFailed) + ": the table has none of the editor's columns");
    return;
  }
  updateRecord(update.sql, update.params, kFailed, "Prompt: Successful update data", "updated record");
}

void CInsert::OnBnClickedDelete() {
  DB_ID = itemInt(ids::kProjectId);
  if (!test1) return;
  const std::string key = keyText();
  const celvane::Expected<std::int64_t> deleted = deleteRecord(test1->recordDatabase(), key);
  if (!deleted) {
    platform::messageBox(this, "The record could not be deleted: " + deleted.message());
    return;
  }
  // Only an exact 0 means that nothing was found; the -1 of a driver without counts is reported as
  // a deletion.
  if (*deleted == 0) {
    setStatus(recordNotInTableText("deleted", key));
    return;
  }
  setStatus("Prompt: Successful delete data");
  platform::logEntry("Record editor: deleted record " + key);
}

void CInsert::OnBnClickedRaman() {
  const std::optional<std::string> chosen = platform::prompts().fileDialog(this, openRequest());
  if (!chosen) return;
  Change(*chosen);
  setItemText(ids::kRaman, m_strPath);

  // The key box is taken over only for the update itself; a file that cannot be stored leaves
  // the editor's key as it was.
  static const std::string kUpdateRaman = "update data set Raman = ?";
  // The limit is asked for with the statement and key that the update will use and an empty text
  // in the spectrum's place, before the file is read. Without a host the fixed maximum applies.
  const std::size_t accepted = test1 ? spectrumBytesAccepted(test1->recordDatabase(), kUpdateRaman + " where ID = ?",
                                                             {"", keyText()})
                                     : kMaxSpectrumFileBytes;
  celvane::Expected<std::string> text = readSpectrumFile(*chosen, accepted);
  if (!text) {
    platform::messageBox(this, text.message());
    return;
  }
  // Replaced only after a successful read, so a file that cannot be read leaves the earlier
  // spectrum in place. A later INSERT writes this text too.
  m_strRamanText = std::move(*text);
  DB_ID = itemInt(ids::kProjectId);
  // Stored at once, because the UPDATE button leaves the Raman column out.
  updateRecord(kUpdateRaman, {m_strRamanText}, "The spectrum could not be stored in the record",
               "Prompt: Successful updata raman data", "stored the spectrum of " + *chosen + " in record");
}

// Changes only the box; the path reaches the table with the next INSERT or UPDATE.
void CInsert::OnBnClickedImage() {
  const std::optional<std::string> chosen = platform::prompts().fileDialog(this, openRequest());
  if (!chosen) return;
  Change(*chosen);
  setItemText(ids::kImage, m_strPath);
}

void CInsert::OnBnClickedCancel() {
  // Lists before hiding, so the main window's list shows the edits made meanwhile. A failed
  // listing does not keep the dialog open.
  if (test1) listRecords(*test1, Listing::kEditor);
  hide();
}

// C:\Image\a.jpg becomes C:\\Image\\a.jpg, the form the path boxes show; valueOf halves the
// backslashes again before the path is bound.
void CInsert::Change(std::string s) { m_strPath = escapeBackslashes(s); }
