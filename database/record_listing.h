#pragma once
// The listing that fills the record list from the table `data`, in its four variants. Every
// variant runs "select * from data" (the search adds its condition and order), keeps the query's
// row order, and on a non-empty result replaces the list's rows with the result's rows, every
// column as text. An empty result leaves the list as it was, except that the search variant has
// cleared it and the connect variant clears it (the rows shown came from the table before).
// A database error ends the listing with a message box carrying the data source's text (after
// "The records could not be listed: " for the Open dialog's and the editor's listings); the rows
// listed until then stay.

#include <string>
#include <vector>

#include "formats/status.h"
#include "platform/odbc/odbc.h"

class RecordHost;

enum class Listing {
  kFull,     // after recording: Dnumber counted afresh
  kConnect,  // after OPEN: Dnumber counted afresh
  kEditor,   // the record editor's CANCEL: Dnumber unchanged
  kSearch,   // the search: the list is cleared once the query ran; Dnumber unchanged
};

// The WHERE condition, its bound parameters and the ORDER BY list of a listing; all empty for
// the plain listing.
struct ListingQuery {
  std::string filter;
  std::vector<platform::Value> params;
  std::string order;

  // "select * from data", then " where " + filter and " order by " + order when not empty.
  std::string sql() const;
};

// Runs one listing on the host's connection into its record list. Gives the number of rows
// listed, or the database error that ended the listing, already reported in its message box.
celvane::Expected<int> listRecords(RecordHost& host, Listing variant, const ListingQuery& query = {});
