#pragma once
// The record search "Select" (template 148): lists the rows of `data` that meet every checked
// criterion into the record list. After a search that found rows or failed, the dialog hides
// and the connection is closed; after an empty result both stay open and a message says that no
// record matches.

#include <string>

#include "database/record_listing.h"
#include "platform/widgets/dialog.h"

namespace platform {
class Connection;
}

class RecordHost;

// A range of two boxes: each bound as typed, or none for an empty box.
struct SearchRange {
  std::string from, to;
};

// What the search reads from the dialog.
struct SearchCriteria {
  bool byId = false;
  int idFrom = 0, idTo = 0;  // whole numbers as typed (0 for text that is none)
  bool byName = false;
  std::string name;
  bool byDate = false;
  SearchRange date;  // texts: dates as the records write them, compared by their beginning
  bool byTime = false;
  double timeFrom = 0, timeTo = 0;  // as CStingtonumber reads them; cut to whole numbers here
  bool byOperator = false;
  std::string operatorName;
  bool byLaser = false;
  std::string laser;
  bool byPower = false;
  SearchRange power;  // numbers, read by CStingtonumber
  bool byTemperature = false;
  SearchRange temperature;  // numbers, read by CStingtonumber
};

// The listing's condition and order: every checked criterion must hold.
// - ID: from <= the ID's number <= to. A recorded ID ("W1-5", the workspace, a dash and the
//   record's number) counts by the number after its first dash, any other by its leading number
//   ("007" as 7, "3.5" as 3.5), on every data source; the rows are ordered by "ID desc".
// - Name, Operator, Laser: the column equals the box's text.
// - Date: the `Date` text begins with a text from `from` to `to`, compared as far as each bound
//   goes ("2024-05" to "2024-05" is all of May 2024).
// - Acquisition time: from <= `Acquisition time` <= to, both cut to whole numbers.
// - Power: from <= the number `Power` begins with <= to; a blank `Power` never matches.
// - Temperature: from <= `Temperature` <= to.
// Texts and the numbers of Power and Temperature are bound parameters; whole numbers are written
// in decimal; column names are quoted for `database`.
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
