#include "database/record_listing.h"

#include "database/record_host.h"
#include "platform/list_control.h"
#include "platform/prompts.h"
#include "settings/settings.h"

std::string ListingQuery::sql() const {
  std::string s = "select * from data";
  if (!filter.empty()) s += " where " + filter;
  if (!order.empty()) s += " order by " + order;
  return s;
}

ListingOutcome listRecords(RecordHost& host, Listing variant, const ListingQuery& query) {
  ListingOutcome outcome;
  const bool counts = variant == Listing::kFull || variant == Listing::kConnect;
  if (counts) Dnumber = 0;

  platform::ListControl& list = host.recordList();
  platform::Result result;
  platform::Status status = host.recordDatabase().query(query.sql(), query.params, &result);
  if (!status.ok()) {
    platform::messageBox(&host.recordWindow(), status.message());
    outcome.failed = true;
    return outcome;
  }
  // Some drivers report a failed query only at the first fetch; a query failing there counts as
  // failing at once, and leaves the list as it was.
  bool more = result.next();
  if (variant == Listing::kSearch && result.status().ok()) list.deleteAllItems();

  const int columns = list.columnCount();
  for (bool cleared = variant == Listing::kSearch; more; more = result.next()) {
    // Clear only once the first row is there, so that an empty table leaves the list alone.
    if (!cleared) {
      list.deleteAllItems();
      cleared = true;
    }
    const int row = list.insertItem(outcome.rows, result.text(0));
    for (int c = 1; c < columns && c < result.columnCount(); ++c) list.setItemText(row, c, result.text(c));
    ++outcome.rows;
    if (counts) ++Dnumber;
    if (!result.status().ok()) break;
  }
  if (!result.status().ok()) {
    platform::messageBox(&host.recordWindow(), result.status().message());
    outcome.failed = true;
  } else if (variant == Listing::kConnect && outcome.rows == 0) {
    // A newly opened data source with an empty table: rows still listed came from another one.
    list.deleteAllItems();
  }
  return outcome;
}
