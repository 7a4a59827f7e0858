#include "database/record_listing.h"

#include <algorithm>
#include <vector>

#include "database/record_host.h"
#include "platform/widgets/list_control.h"
#include "platform/widgets/prompts.h"
#include "settings/settings.h"

std::string ListingQuery::sql() const {
  std::string s = "select * from data";
  if (!filter.empty()) s += " where " + filter;
  if (!order.empty()) s += " order by " + order;
  return s;
}

namespace {

// The Open dialog and the record editor say what failed before the data source's own text; the
// other listings show that text alone. Gives the failure as it was shown.
celvane::Status reportListingError(RecordHost& host, Listing variant, const std::string& message) {
  const bool explained = variant == Listing::kConnect || variant == Listing::kEditor;
  const std::string shown = explained ? "The records could not be listed: " + message : message;
  platform::messageBox(&host.recordWindow(), shown);
  return celvane::Status::error(shown);
}

}  // namespace

celvane::Expected<int> listRecords(RecordHost& host, Listing variant, const ListingQuery& query) {
  const bool counts = variant == Listing::kFull || variant == Listing::kConnect;
  if (counts) Dnumber = 0;

  platform::ListControl& list = host.recordList();
  platform::Result result;
  // A listing of the whole table streams where the driver would hold all of it (readTable); the
  // search's bound values need the driver.
  platform::Connection& db = host.recordDatabase();
  platform::Status status = query.params.empty() ? db.readTable(query.sql(), &result)
                                                 : db.query(query.sql(), query.params, &result);
  if (!status.ok()) return reportListingError(host, variant, status.message());
  // Some drivers report a failed query only at the first fetch; a query failing there counts as
  // failing at once, and leaves the list as it was.
  bool more = result.next();
  if (variant == Listing::kSearch && result.status().ok()) list.deleteAllItems();

  // Rows go into the list a batch at a time, each cell's text copied once, at its own size (the
  // result's buffers are larger): a listing holds every spectrum text of the table.
  constexpr std::size_t kRowsPerBatch = 256;
  std::vector<std::vector<std::string>> batch;
  batch.reserve(kRowsPerBatch);
  const int columns = std::min(list.columnCount(), result.columnCount());
  int rows = 0;
  for (bool cleared = variant == Listing::kSearch; more; more = result.next()) {
    // Clear only once the first row is there, so that an empty table leaves the list alone.
    if (!cleared) {
      list.deleteAllItems();
      cleared = true;
    }
    std::vector<std::string>& cells = batch.emplace_back(static_cast<std::size_t>(std::max(columns, 1)));
    for (int c = 0; c < static_cast<int>(cells.size()); ++c) cells[static_cast<std::size_t>(c)] = result.text(c);
    ++rows;
    if (counts) ++Dnumber;
    if (!result.status().ok()) break;
    if (batch.size() == kRowsPerBatch) list.appendRows(batch);
  }
  list.appendRows(batch);
  if (!result.status().ok()) return reportListingError(host, variant, result.status().message());
  // A newly opened data source with an empty table: rows still listed came from another one.
  if (variant == Listing::kConnect && rows == 0) list.deleteAllItems();
  return rows;
}
