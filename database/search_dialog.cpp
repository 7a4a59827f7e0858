#include "database/search_dialog.h"

#include <cmath>

#include "database/record_host.h"
#include "formats/conversions.h"
#include "platform/odbc/odbc.h"
#include "platform/widgets/prompts.h"
#include "resources/database_dialogs.h"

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

bool blank(const std::string& text) { return text.find_first_not_of(" \t") == std::string::npos; }

std::string trimmed(const std::string& text) {
  if (blank(text)) return {};
  const std::size_t first = text.find_first_not_of(" \t");
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

class Conditions {
 public:
  void add(const std::string& condition, std::vector<platform::Value> params = {}) {
    query_.filter += (query_.filter.empty() ? "" : " and ") + condition;
    query_.params.insert(query_.params.end(), params.begin(), params.end());
  }
  // `expression` within the bounds of `range` that are not blank, each read by CStingtonumber.
  void addNumberRange(const std::string& expression, const SearchRange& range) {
    if (!blank(range.from)) add(expression + " >= ?", {CStingtonumber(range.from)});
    if (!blank(range.to)) add(expression + " <= ?", {CStingtonumber(range.to)});
  }
  ListingQuery& query() { return query_; }

 private:
  ListingQuery query_;
};

}  // namespace

ListingQuery buildSearchQuery(const SearchCriteria& criteria, const platform::Connection& database) {
  Conditions where;
  const auto column = [&](const char* name) { return database.quoteIdentifier(name); };
  if (criteria.byName) where.add("Name = ?", {criteria.name});
  if (criteria.byId) {
    // ID is a text column: compared with a number as it is, SQLite compares the texts ("45" lies
    // between "3" and "9") and MariaDB the numbers. Both read a text's leading number by this
    // cast, after the dash of a recorded ID.
    const std::string id = "CAST(CASE WHEN INSTR(ID, '-') > 0 THEN SUBSTR(ID, INSTR(ID, '-') + 1) ELSE ID END AS DOUBLE)";
    where.add(id + "<=" + std::to_string(criteria.idTo) + " and " + id + ">=" + std::to_string(criteria.idFrom));
    where.query().order = "ID desc";
  }
  if (criteria.byDate) {
    // Compared as far as each bound goes, so a bound of a day takes every time of that day.
    const std::string date = column("Date");
    const auto bound = [&](const std::string& typed, const char* comparison) {
      const std::string text = trimmed(typed);
      if (!text.empty())
        where.add("SUBSTR(" + date + ", 1, " + std::to_string(text.size()) + ") " + comparison + " ?", {text});
    };
    bound(criteria.date.from, ">=");
    bound(criteria.date.to, "<=");
  }
  if (criteria.byTime) {
    const std::string time = column("Acquisition time");
    where.add(time + "<=" + std::to_string(wholeNumber(criteria.timeTo)) + " and " + time +
              ">=" + std::to_string(wholeNumber(criteria.timeFrom)));
  }
  if (criteria.byOperator) where.add(column("Operator") + " = ?", {criteria.operatorName});
  if (criteria.byLaser) where.add(column("Laser") + " = ?", {criteria.laser});
  if (criteria.byPower) {
    const std::string power = column("Power");
    where.add("TRIM(" + power + ") <> ''");
    where.addNumberRange("CAST(" + power + " AS DOUBLE)", criteria.power);
  }
  if (criteria.byTemperature) where.addNumberRange(column("Temperature"), criteria.temperature);
  return std::move(where.query());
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
  c.byDate = isChecked(ids::kCheckDate);
  c.date = {itemText(ids::kDateFrom), itemText(ids::kDateTo)};
  c.byTime = isChecked(ids::kCheckTime);
  c.timeFrom = CStingtonumber(itemText(ids::kTimeFrom));
  c.timeTo = CStingtonumber(itemText(ids::kTimeTo));
  c.byOperator = isChecked(ids::kCheckOperator);
  c.operatorName = itemText(ids::kOperator);
  c.byLaser = isChecked(ids::kCheckLaser);
  c.laser = itemText(ids::kLaser);
  c.byPower = isChecked(ids::kCheckPower);
  c.power = {itemText(ids::kPowerFrom), itemText(ids::kPowerTo)};
  c.byTemperature = isChecked(ids::kCheckTemperature);
  c.temperature = {itemText(ids::kTemperatureFrom), itemText(ids::kTemperatureTo)};
  return c;
}

void DBsearch::OnBnClickedOk() {
  if (!Dtest) return;
  platform::Connection& database = Dtest->recordDatabase();
  const celvane::Expected<int> listed = listRecords(*Dtest, Listing::kSearch, buildSearchQuery(criteria(), database));
  // An empty result keeps the dialog and the connection open, and says so.
  if (listed.ok() && *listed == 0) {
    platform::messageBox(this, "No record matches");
    return;
  }
  hide();
  database.close();
}
