#pragma once
// Internal to the ODBC layer: the list of the kinds of data source it knows, each with how it is
// recognised, what it can do and the SQL that only it speaks. A new kind of data source is one
// more entry in kKinds (data_source_kinds.cpp) and one more DataSourceKind; nothing above the
// layer changes.

#include <array>
#include <string>
#include <string_view>

#include "platform/odbc/data_source_properties.h"

namespace platform::odbc_detail {

struct KindEntry {
  DataSourceKind kind;
  // The product name the driver reports once connected (SQL_DBMS_NAME).
  std::string_view product;
  // The driver libraries that reach it, as file names without folder, version or ".so"
  // ("libsqlite3odbc"): what is known of a data source before connecting, from its entry.
  std::array<std::string_view, 2> driverFiles;
  bool bracesHold;      // the driver takes a connection-string value in braces as one value
  bool databaseIsFile;  // SQL_DATABASE_NAME names the file that holds the database
  std::string_view rowIdColumn;
  // SQL of its own; empty where the kind has no such statement.
  std::string_view afterOpen;             // run after each open; a refusal only costs speed
  std::string_view statementLimitQuery;   // one whole number: the largest statement, in bytes
  std::string_view sessionTimeoutPrefix;  // followed by seconds: the server's limit per statement
  // One whole number that changes whenever another connection commits a change; read in a
  // snapshot it is the snapshot's.
  std::string_view changeCounterQuery;
  std::string_view beginSnapshot;  // starts a read transaction that sees one state throughout
  std::string_view endSnapshot;
  // How readTable reads: beside the driver where the database's own library does it better.
  TableReads tableReads = TableReads::kOdbc;
  ChangeMarker changeMarker = ChangeMarker::kNone;
  // One row: creation time, update time, engine, whether the update lies before the current
  // second, host, port, database, milliseconds to the next second (table_version.cpp).
  std::string_view tableMarkerQuery;
  // One row: the row count and two sums of checksums over each row's texts and position.
  std::string_view rowsDigestQuery;
  // The bytes of a text column, with %s for its name (length counts characters on SQLite).
  std::string_view textBytesExpression;
  // Native error codes meaning that the database can take no more rows (its file, its disk or
  // its table is full); 0 ends the list.
  std::array<int, 3> storageFullErrors;
};

// The entry of the product a connected driver names; the unknown kind's entry for any other.
const KindEntry& kindByProduct(std::string_view product);
const KindEntry& kindEntry(DataSourceKind kind);

// The kind that data source `dsn` reaches, as far as its entry in the user's or the system's
// odbc.ini and the driver's entry in odbcinst.ini tell before connecting; kUnknown when they do
// not. The driver manager keeps what it once read of an entry (its absence too) for the life of
// the process, and connects by what it kept, so this answer agrees with the connection's.
DataSourceKind kindOfDataSourceName(const std::string& dsn);

// The value of `key` in data source `dsn`'s entry (odbc.ini); "" when it has none.
std::string dataSourceValue(const std::string& dsn, const char* key);

// Whether native error `native` of a `kind` data source says the database can take no more.
bool meansStorageFull(const KindEntry& kind, int native);

}  // namespace platform::odbc_detail
