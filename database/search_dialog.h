#pragma once
// The record search "Select" (template 148): lists the rows of `data` that meet one criterion,
// an ID range, a name or an acquisition-time range, into the record list. After a search that
// found rows or failed, the dialog hides and the connection is closed; after an empty result
// both stay open. The Date, Operator, Laser, Power and Temperature rows are shown but not read.

#include <string>

#include "database/record_listing.h"
#include "platform/widgets/dialog.h"

namespace platform {
class Connection;
}

class RecordHost;

// What the search reads from the dialog.
struct SearchCriteria {
  bool byId = false;
  int idFrom = 0, idTo = 0;  // whole numbers as typed (0 for text that is none)
  bool byName = false;
  std::string name;
  bool byTime = false;
  double timeFrom = 0, timeTo = 0;  // as CStingtonumber reads them; cut to whole numbers here
};

// The listing's condition and order. Only one criterion filters: the last checked of Name, ID,
// Acquisition time. IDs are compared as numbers, a text ID by its leading number (0 when it has
// none), on every data source. "ID desc" orders the rows whenever ID is checked. The name is a bound
// parameter; numbers are written in decimal; `Acquisition time` is quoted for `database`.
ListingQuery buildSearchQuery(const SearchCriteria& criteria, const platform::Connection& database);

class DBsearch : public platform::Dialog {
 public:
  // `owner` must be a RecordHost (the main window).
  explicit DBsearch(platform::Dialog* owner = nullptr);
  bool OnInitDialog() override;
  // OK: builds the query from the checked criteria and runs the search listing.
  void OnBnClickedOk();
  SearchCriteria criteria() const;
};

// The main window as the search knows it; set when the dialog initialises.
extern RecordHost* Dtest;
