#include "database/db_set.h"

#include "platform/odbc/connection_settings.h"
#include "database/database_settings.h"
#include "database/record_host.h"
#include "database/record_listing.h"
#include "platform/odbc/odbc.h"
#include "platform/widgets/prompts.h"
#include "platform/widgets/settings_store.h"
#include "resources/database_dialogs.h"

RecordHost* test = nullptr;

namespace ids = res::dbset;

namespace {

// The boxes whose text is kept for the next start, with their start value the first time.
struct RememberedBox {
  int id;
  const char* key;
  const char* start;
};
constexpr RememberedBox kRememberedBoxes[] = {
    {ids::kDataSource, "database/dataSource", DBset::kDefaultDataSource},
    {ids::kServer, "database/server", DBset::kDefaultServer},
    {ids::kPort, "database/port", DBset::kDefaultPort},
    {ids::kUser, "database/user", DBset::kDefaultUser},
};

}  // namespace

DBset::DBset(platform::Dialog* owner) : Dialog(res::dbSetDialog(), owner) {
  bind(platform::kIdOk, platform::Event::Clicked, [this] { OnBnClickedOk(); });
}

bool DBset::OnInitDialog() {
  Dialog::OnInitDialog();
  test = dynamic_cast<RecordHost*>(owner());
  // The boxes start with what the last connection that opened used (never its password).
  for (const RememberedBox& box : kRememberedBoxes)
    setItemText(box.id, platform::readSetting(box.key).value_or(box.start));
  setItemText(ids::kPassword, defaultDatabasePassword());
  return true;
}

void DBset::OnBnClickedOk() {
  if (!test) return;
  DB_SName = itemText(ids::kDataSource);
  DB_Server = itemText(ids::kServer);
  DB_User = itemText(ids::kUser);
  DB_Pass = itemText(ids::kPassword);

  platform::Connection& database = test->recordDatabase();
  database.setQueryTimeout(databaseQueryTimeoutSeconds());
  const celvane::Expected<std::string> connect = buildConnectString(DB_Server, DB_SName, DB_User, DB_Pass);
  platform::Status status;
  if (connect) {
    status = database.open(*connect);
  } else {
    // Refused before reaching the driver; like any failed open, it leaves no connection.
    database.close();
    status = platform::Status::error(connect.message());
  }
  if (!database.isOpen()) {
    std::string text = "DB open failed!";
    if (!status.ok()) text += "\nThe data source \"" + DB_SName + "\" could not be opened: " + status.message();
    platform::messageBox(this, text);
    return;
  }
  // Kept for the next start when the file can be written; the connection is open either way.
  std::vector<std::pair<std::string, std::string>> remembered;
  for (const RememberedBox& box : kRememberedBoxes) remembered.emplace_back(box.key, itemText(box.id));
  (void)platform::writeSettings(remembered);
  hide();
  const celvane::Expected<int> listed = listRecords(*test, Listing::kConnect);
  test->setRecordStatus(listed.ok() && *listed == 0 ? "Prompt:Successful open the DB, the table is empty"
                                                    : "Prompt:Successful open the DB");
}
