#include "database/insert_dialog.h"

#include "database/database_settings.h"
#include "database/record_host.h"
#include "database/record_listing.h"
#include "database/recording.h"
#include "platform/odbc/odbc.h"
#include "platform/widgets/prompts.h"
#include "resources/database_dialogs.h"
#include "formats/conversions.h"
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

bool CInsert::run(const std::string& sql, const std::vector<platform::Value>& params, const char* failed) {
  if (!test1) return false;
  const platform::Status status = test1->recordDatabase().execute(sql, params);
  if (!status.ok()) {
    platform::messageBox(this, std::string(failed) + ": " + status.message());
    return false;
  }
  return true;
}

void CInsert::setStatus(const std::string& text) { setItemText(ids::kStatus, text); }

void CInsert::OnBnClickedOk() {
  readValues();
  if (run("insert into data values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          {DB_ID, DB_Name, DB_Time, DB_Coor, DB_Image, DB_Raman, DB_Identify, DB_Scale, DB_Group,
           m_strRamanText},
          "The record could not be inserted"))
    setStatus("Prompt: Successful insert data");
}

// The key is compared as the text of the whole number. Compared as a number, a text ID such as
// "W1-5" would count as 0 on MariaDB, and a key of 0 (a box that holds no number) would then
// update or delete every recorded row; an integer ID column still matches the text "7".
std::string CInsert::keyText() const { return std::to_string(DB_ID); }

void CInsert::OnBnClickedUpdate() {
  readValues();
  // The group number is read but not written.
  if (run("update data set Name = ?, Time = ?, Coordinate = ?, Image = ?, Rpath = ?, Identify = ?, "
          "Scale = ? where ID = ?",
          {DB_Name, DB_Time, DB_Coor, DB_Image, DB_Raman, DB_Identify, DB_Scale, keyText()},
          "The record could not be updated"))
    setStatus("Prompt: Successful update data");
}

void CInsert::OnBnClickedDelete() {
  DB_ID = itemInt(ids::kProjectId);
  run("delete from data where ID = '" + std::to_string(DB_ID) + "'", {}, "The record could not be deleted");
}

void CInsert::OnBnClickedRaman() {
  const std::optional<std::string> chosen = platform::prompts().fileDialog(this, openRequest());
  if (!chosen) return;
  Change(*chosen);
  setItemText(ids::kRaman, m_strPath);

  // The key box is taken over only for the update itself; a file that cannot be stored leaves
  // the editor's key as it was.
  const std::string key = std::to_string(itemInt(ids::kProjectId));
  static const std::string kUpdateRaman = "update data set Raman = ? where ID = ?";
  const std::size_t accepted =
      test1 ? spectrumBytesAccepted(test1->recordDatabase(), kUpdateRaman, {"", key}) : kMaxSpectrumFileBytes;
  celvane::Expected<std::string> text = readSpectrumFile(*chosen, accepted);
  if (!text) {
    platform::messageBox(this, text.message());
    return;
  }
  m_strRamanText = std::move(*text);
  DB_ID = itemInt(ids::kProjectId);
  if (run(kUpdateRaman, {m_strRamanText, keyText()}, "The spectrum could not be stored in the record"))
    setStatus("Prompt: Successful updata raman data");
}

void CInsert::OnBnClickedImage() {
  const std::optional<std::string> chosen = platform::prompts().fileDialog(this, openRequest());
  if (!chosen) return;
  Change(*chosen);
  setItemText(ids::kImage, m_strPath);
}

void CInsert::OnBnClickedCancel() {
  if (test1) listRecords(*test1, Listing::kEditor);
  hide();
}

void CInsert::Change(std::string s) { m_strPath = escapeBackslashes(s); }
