#include "database/search_dialog.h"

#include <cmath>

#include "database/record_host.h"
#include "platform/odbc/odbc.h"
#include "resources/database_dialogs.h"
#include "formats/conversions.h"

RecordHost* Dtest = nullptr;

namespace ids = res::search;

namespace {

// Drops the fraction; values beyond the range of a whole number are held at its ends.
long long wholeNumber(double value) {
  if (std::isnan(value)) return 0;
  constexpr double kLimit = 9.0e18;
  if (value > kLimit) return static_cast<long long>(kLimit);
  if (value < -kLimit) return -static_cast<long long>(kLimit);
  return static_cast<long long>(std::trunc(value));
}

}  // namespace

ListingQuery buildSearchQuery(const SearchCriteria& criteria, const platform::Connection& database) {
  ListingQuery query;
  if (criteria.byName) {
    query.filter = "Name = ?";
    query.params = {criteria.name};
  }
  if (criteria.byId) {
    // ID is a text column: compared with a number as it is, SQLite compares the texts ("45" lies
    // between "3" and "9") and MariaDB the numbers. Both take a text's leading number by this
    // cast ("W1-5" counts as 0), so both list the same rows.
    const std::string id = "CAST(ID AS DOUBLE)";
    query.filter = id + "<=" + std::to_string(criteria.idTo) + " and " + id + ">=" + std::to_string(criteria.idFrom);
    query.params.clear();
    query.order = "ID desc";
  }
  if (criteria.byTime) {
    const std::string column = database.quoteIdentifier("Acquisition time");
    query.filter = column + "<=" + std::to_string(wholeNumber(criteria.timeTo)) + " and " + column +
                   ">=" + std::to_string(wholeNumber(criteria.timeFrom));
    query.params.clear();
  }
  return query;
}

DBsearch::DBsearch(platform::Dialog* owner) : Dialog(res::dbSearchDialog(), owner) {
  bind(platform::kIdOk, platform::Event::Clicked, [this] { OnBnClickedOk(); });
}

bool DBsearch::OnInitDialog() {
  Dialog::OnInitDialog();
  Dtest = dynamic_cast<RecordHost*>(owner());
  return true;
}

SearchCriteria DBsearch::criteria() const {
  SearchCriteria c;
  c.byName = isChecked(ids::kCheckName);
  c.name = itemText(ids::kName);
  c.byId = isChecked(ids::kCheckId);
  c.idFrom = itemInt(ids::kIdFrom);
  c.idTo = itemInt(ids::kIdTo);
  c.byTime = isChecked(ids::kCheckTime);
  c.timeFrom = CStingtonumber(itemText(ids::kTimeFrom));
  c.timeTo = CStingtonumber(itemText(ids::kTimeTo));
  return c;
}

void DBsearch::OnBnClickedOk() {
  if (!Dtest) return;
  platform::Connection& database = Dtest->recordDatabase();
  const celvane::Expected<int> listed = listRecords(*Dtest, Listing::kSearch, buildSearchQuery(criteria(), database));
  // An empty result keeps the dialog and the connection open.
  if (listed.ok() && *listed == 0) return;
  hide();
  database.close();
}
