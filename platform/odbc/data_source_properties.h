#pragma once
// What a data source is and can do, learned once when a connection opens (data_source_kinds.cpp
// fills it). The code above the ODBC layer asks these properties, never the product's name.

#include <cstddef>
#include <string>

namespace platform {

// The kinds of data source the layer knows; any other is kUnknown and gets what plain ODBC
// promises.
enum class DataSourceKind { kUnknown, kSqlite, kMariaDb };

// How a statement's wait for the data source is bounded.
enum class TimeoutMechanism {
  kStatementAttribute,  // ODBC's query timeout on each statement, kept by the driver
  kServerSessionLimit,  // the server's own limit for the session (MariaDB's max_statement_time)
};

// How Connection::readTable reads the rows of a table.
enum class TableReads {
  kOdbc,          // through the driver, as every other statement
  kServerStream,  // through the server's own client library, streamed: the driver holds results whole
  kDatabaseFile,  // through the SQLite library, on a read-only connection of the layer's own to the
                  // file: the texts as SQLite holds them, without the driver's two copies of each
};

// What tells that a table changed, without reading it (table_version.h).
enum class ChangeMarker {
  kNone,          // nothing: every check must assume a change
  kDatabaseFile,  // the database file's identity, header and write-ahead log
  kServerTimes,   // the server's creation and update times of the table, while it runs
};

struct DataSourceProperties {
  DataSourceKind kind = DataSourceKind::kUnknown;
  // The database system's name as its driver reports it ("SQLite", "MariaDB"), for messages only.
  std::string product;
  // The data source name the connection was opened with; "" when it named none.
  std::string dataSource;
  // The current database: a file path on SQLite, a schema on a server.
  std::string database;
  // The file that holds the database, where a cache may lie beside it; "" for a server or an
  // in-memory database.
  std::string databaseFile;
  // The character that delimits identifiers; "" when identifiers cannot be delimited.
  std::string identifierQuote;
  // The largest statement, with its bound values, in bytes, that the data source takes (above it
  // MariaDB drops the connection); 0 when it sets none.
  std::size_t maxStatementBytes = 0;
  TimeoutMechanism timeout = TimeoutMechanism::kStatementAttribute;
  // Whether the driver reads a connection-string value in braces as one value, as ODBC says; the
  // SQLite driver cuts values at every ';', braces or not.
  bool connectStringBracesHold = false;
  // Whether Connection::openBeside can open a second connection to the same database, so that
  // more readers than one read it at once (an SQLite file opened by its data source name).
  bool extraReaders = false;
  // Whether Connection::beginReadSnapshot can give several connections one state of the
  // database to read, checked by the database's own change counter.
  bool readSnapshots = false;
  // The column of the integer key that every table has and that a plain scan follows ("rowid"
  // on SQLite), by which ranges of rows are read fast; "" when there is none.
  std::string rowIdColumn;
  // How Connection::readTable reads, and so where the read snapshots are (beginReadSnapshot).
  TableReads tableReads = TableReads::kOdbc;
  ChangeMarker changeMarker = ChangeMarker::kNone;
  // Whether the server computes a digest of a table's rows (serverTableDigest).
  bool serverDigest = false;
};

}  // namespace platform
