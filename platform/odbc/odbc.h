#pragma once
// Database access through ODBC (unixODBC): a connection opened from a connection string,
// statements with bound parameters, and forward-only results read row by row with every column
// as text. Texts pass as bytes, unchanged in both directions: the program's own are UTF-8 (a
// MariaDB data source sets CHARSET=utf8mb4), and bytes that are not UTF-8 (a Latin-1 spectrum
// file) are stored as they are where the column is a byte string (the table's text columns are
// COLLATE binary).
//
// Nothing here throws; every failure is a Status carrying the data source's own text. All objects
// belong to one thread. Handles are move-only and free what they own when destroyed.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/odbc/data_source_properties.h"
#include "platform/odbc/odbc_status.h"

namespace platform {

// One bound parameter: SQL NULL, a 64-bit integer, a double or a UTF-8 text.
class Value {
 public:
  enum class Kind { kNull, kInteger, kReal, kText };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(int v) : v_(static_cast<std::int64_t>(v)) {}
  Value(long v) : v_(static_cast<std::int64_t>(v)) {}
  Value(long long v) : v_(static_cast<std::int64_t>(v)) {}
  Value(double v) : v_(v) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(const char* v) : v_(std::string(v)) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  // Each accessor requires the matching kind().
  std::int64_t integer() const { return std::get<std::int64_t>(v_); }
  double real() const { return std::get<double>(v_); }
  const std::string& text() const { return std::get<std::string>(v_); }

 private:
  std::variant<std::monostate, std::int64_t, double, std::string> v_;
};

namespace odbc_detail {
struct Session;
struct Cursor;
}  // namespace odbc_detail
class BesideRows;

// A forward-only, read-only result. Rows are fetched from the driver one at a time and only the
// current row is held here, so memory does not grow with the number of rows as far as this layer
// goes. Whether the driver streams is the data source's affair: SQLite with StepAPI=1 does; the
// MariaDB driver 3.1 reads a whole result into its own memory when the query runs, whatever its
// "don't cache forward-only results" option says, which is why Connection::readTable reads a
// MariaDB table through the server's own client library instead. A Result made by default, or
// one whose connection was closed, has no rows. An SQLite table is read by readTable through the
// SQLite library itself, which hands its texts over without the driver's copies.
class Result {
 public:
  Result();
  ~Result();
  Result(Result&&) noexcept;
  Result& operator=(Result&&) noexcept;
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;

  // Moves to the next row; false after the last row or on an error (status() tells which). The
  // statement is released as soon as the rows end or fail.
  bool next();
  // Number of columns of the result (0 for a default Result).
  int columnCount() const;
  // The name of column `column` (0-based) as the data source reports it; "" when out of range.
  std::string columnName(int column) const;
  // Whether column `column` (0-based) of the current row is SQL NULL.
  bool isNull(int column);
  // Column `column` (0-based) of the current row as text of any length ("" for NULL). Columns may
  // be read in any order and more than once. Misuse (no current row, a column out of range) gives
  // "" and sets status().
  std::string text(int column);
  // The same text moved out of the row, for readers that keep it: a second read of the column
  // gives "".
  std::string takeText(int column);
  // The same text swapped into `into`; the cursor keeps what `into` held as the buffer of the
  // next row's value, so a reader that hands back the same string every row reads long texts
  // without allocating. A second read of the column gives "".
  void swapText(int column, std::string& into);
  // The first error met while reading (fetching a row or a column, or misuse); ok otherwise.
  const Status& status() const { return status_; }
  // Releases the statement now; next() then returns false.
  void close();

 private:
  friend class Connection;
  Status fetchUpTo(int column);

  std::unique_ptr<odbc_detail::Cursor> cursor_;
  std::unique_ptr<BesideRows> beside_;  // rows of readTable() beside the driver, in place of cursor_
  Status status_;
};

// Points unixODBC at the user data sources where the set-up writes them. Without ODBCINI,
// unixODBC reads .odbc.ini in the account's home directory as the password database gives it,
// not in $HOME; where HOME names another folder (sandboxes, sudo -H, test rigs) the set-up's
// $HOME/.odbc.ini would go unread and "Data source name not found" follow. So when ODBCINI is
// unset (or empty) and HOME is set, ODBCINI becomes $HOME/.odbc.ini for this process and the
// programs it starts. Runs once, before the first connection (Connection::open calls it); an
// ODBCINI already set is left as it is.
void useHomeDataSources();

class Connection {
 public:
  Connection();
  ~Connection();
  Connection(Connection&&) noexcept;
  Connection& operator=(Connection&&) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Connects with a connection string such as "ODBC;server=127.0.0.1;DSN=raman;UID=root;PWD=...".
  // A leading "ODBC;" is dropped; the rest goes to the driver manager as it is, without prompting
  // (there is no window to prompt in): the driver takes what is missing from the data source's
  // entry. Values typed or read from files belong in it only through ConnectString
  // (connect_string.h). The connection is shared (not exclusive), read-write, in auto-commit
  // mode. An open connection is closed first. On failure the Status carries the driver's text
  // and isOpen() is false. A string longer than ODBC can pass (32767 bytes after the prefix) is
  // refused before it reaches the driver. The connection string (it holds the password) is not
  // kept. Once open, properties() says what the data source is and can do.
  Status open(const std::string& connectString);
  bool isOpen() const;
  // Opens a second connection to the very database that `other` has open, so that another
  // thread can read it at the same time; only where other.properties().extraReaders (a server's
  // connection would need the password, which is not kept). For any other data source the
  // Status is an error and this connection stays closed. The query timeout is `other`'s.
  Status openBeside(const Connection& other);
  // Connection number `k` (0, 1, ...) opened beside this one (openBeside) the first time it is
  // asked for, and kept while this one stays open, so that what it learned of the database (an
  // SQLite file's map and page cache) serves one reading after another instead of being made
  // again; closed with this one. Null where it cannot be opened. It is this connection's
  // owner's, as this one is; it takes this one's query timeout whenever it is handed out.
  Connection* keptBeside(int k);

  // What the open data source is and can do, learned when it opened; the unknown kind's
  // properties, with empty fields, while closed.
  const DataSourceProperties& properties() const;

  // Every statement waits at most this long for the data source (a lock another client holds, a
  // long query) and then fails with the driver's text, like any other database error.
  static constexpr int kDefaultQueryTimeoutSeconds = 30;
  // Sets the wait, in seconds, for the statements from now on, on this connection and on later
  // ones (0: no limit), by the data source's TimeoutMechanism. Fails only when an open
  // connection refuses it.
  Status setQueryTimeout(int seconds);
  int queryTimeout() const;

  // Disconnects. Results still alive lose their statement: their next() returns false with an
  // error status. A no-op when closed.
  void close();

  // Runs one statement with `params` bound, in order, to its '?' markers. `rowsAffected`, when
  // given, receives the driver's row count (-1 when it has none). A failure that left the
  // connection unusable is marked Status::connectionLost(), one of a database that can take no
  // more Status::storageFull(); isOpen() stays true until close().
  Status execute(const std::string& sql, const std::vector<Value>& params = {},
                 std::int64_t* rowsAffected = nullptr);
  // Runs one query with `params` bound and hands its rows to `out` (replacing what it held). On
  // failure `out` is left without rows. While `out` is not at its end, run no other statement on
  // this connection: a streaming MariaDB connection has one result in flight at a time.
  Status query(const std::string& sql, const std::vector<Value>& params, Result* out);
  // Runs `sql`, a query without parameters that reads the rows of a table (all of them, or a
  // range of its row keys), and hands its rows to `out`, as properties().tableReads says:
  // - where the driver would hold the whole result in memory (a MariaDB data source), the rows
  //   come through MariaDB Connector/C as the server sends them, on a login of their own with
  //   this connection's server, port, database, user and password (server_stream.h): memory
  //   stays flat, the statement limit does not cut a read that makes progress, and a server that
  //   sends nothing for queryTimeout() seconds ends it with the library's text;
  // - on an SQLite file, through the SQLite library on a read-only connection of this one's own
  //   to the file (sqlite_file.h), kept open with it, whose texts come without the driver's two
  //   copies; it waits for a writer's lock as long as the data source's entry says (its
  //   Timeout, in milliseconds), or else queryTimeout(). The values are the texts the driver
  //   gives;
  // - anywhere else this is query().
  // `out` may be read on another thread than this connection's.
  Status readTable(const std::string& sql, Result* out);

  // `name` as a delimited identifier of this data source ("Acquisition time" becomes
  // "\"Acquisition time\"" on SQLite and "`Acquisition time`" on MariaDB), the quote character
  // doubled inside. Unchanged when closed or when the data source has no quote character.
  std::string quoteIdentifier(const std::string& name) const;

  // The database's change counter, where properties().readSnapshots: a number that changes
  // whenever another connection commits a change. Outside a snapshot it is read anew; inside one
  // it is the snapshot's. The counter and the snapshots are those of the connection readTable
  // reads through.
  Status changeCounter(std::int64_t* out);
  // Starts a read transaction, where properties().readSnapshots: every read on this connection
  // until endReadSnapshot() sees the database as it is now, whatever other connections commit
  // meanwhile (on SQLite without WAL, by holding their commits off until the end). `*counter`
  // receives the change counter as the snapshot sees it: connections whose counters did not
  // change between a reading before their snapshots began and this one see one state. The
  // snapshot holds for readTable's reads, where they go beside the driver (an SQLite file).
  Status beginReadSnapshot(std::int64_t* counter);
  // Ends the read transaction; run no other statement on this connection while its results are
  // open.
  Status endReadSnapshot();

 private:
  std::shared_ptr<odbc_detail::Session> session_;
};

}  // namespace platform
