#include "platform/odbc/odbc.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <mutex>
#include <string>
#include <utility>

#include "platform/odbc/connect_string.h"
#include "platform/odbc/data_source_kinds.h"
#include "platform/odbc/odbc_handle.h"
#include "platform/odbc/server_login.h"
#include "platform/odbc/server_stream.h"
#include "platform/odbc/sqlite_file.h"
#include "platform/odbc/sqlite_reads.h"

namespace platform {
namespace odbc_detail {

// A statement handle shared between the Result reading it and the Session, so that closing the
// connection can free it before disconnecting (a statement outliving its connection handle would
// be freed twice).
struct Statement {
  Handle handle;
};

struct Session {
  Handle env;
  Handle dbc;
  bool connected = false;
  DataSourceProperties properties;
  const KindEntry* kind = &kindEntry(DataSourceKind::kUnknown);
  // Kept across connections: a setting of the Connection, not of one connection.
  int queryTimeoutSeconds = Connection::kDefaultQueryTimeoutSeconds;
  // Where a whole-table read logs in beside ODBC, where properties.tableReads streams. Holds the
  // password: memory only, never logged.
  ServerLogin login;
  std::vector<std::weak_ptr<Statement>> statements;
  std::vector<std::unique_ptr<Connection>> keptBeside;  // Connection::keptBeside()
  // readTable's connection to an SQLite file, where properties.tableReads says so; opened at
  // the first read and kept, with its map of the file, while this one is open.
  std::shared_ptr<SqliteFile> file;

  ~Session() { disconnect(); }

  void track(const std::shared_ptr<Statement>& statement) {
    std::erase_if(statements, [](const std::weak_ptr<Statement>& w) { return w.expired(); });
    statements.push_back(statement);
  }

  void disconnect() {
    keptBeside.clear();
    if (file) file->close();
    file.reset();
    for (auto& weak : statements) {
      if (auto statement = weak.lock()) statement->handle.reset();
    }
    statements.clear();
    if (connected) SQLDisconnect(dbc.get());
    connected = false;
    properties = {};
    kind = &kindEntry(DataSourceKind::kUnknown);
    login = {};
    dbc.reset();
    env.reset();
  }
};

struct Cell {
  bool null = false;
  bool taken = false;   // the text was handed out: it reads as "" until the next row
  std::string buffer;   // the value in its first `length` bytes; kept from row to row
  size_t length = 0;
  size_t previous = 0;  // the length of this column's value in the row before
};

struct Cursor {
  std::shared_ptr<Session> session;
  std::shared_ptr<Statement> statement;  // null once the rows ended or failed
  int columns = 0;
  bool onRow = false;
  int fetched = 0;  // cells 0 .. fetched-1 hold the current row's values
  std::vector<Cell> cells;
  std::vector<std::string> names;
};

}  // namespace odbc_detail

using odbc_detail::Cell;
using odbc_detail::Cursor;
using odbc_detail::Handle;
using odbc_detail::KindEntry;
using odbc_detail::Session;
using odbc_detail::SqliteFile;
using odbc_detail::Statement;
using odbc_detail::check;

namespace {

constexpr const char* kNotOpen = "The database connection is not open";
constexpr const char* kClosedWhileReading = "The database connection was closed while reading";
// Long enough that a login to a stopped or unreachable server fails instead of hanging the
// window; short logins are not affected.
constexpr SQLULEN kLoginTimeoutSeconds = 15;
// SQLDriverConnect takes the length of the connection string as an SQLSMALLINT: a longer string
// would wrap to a small or negative length, and the driver would read a part of it or past it.
constexpr size_t kMaxConnectStringBytes = std::numeric_limits<SQLSMALLINT>::max();
// Room beyond a column's previous length that its first piece asks for: values a little longer
// than the row before still come in one SQLGetData.
constexpr size_t kSlack = 64;

std::string withoutFrameworkPrefix(const std::string& connectString) {
  // The Windows framework marks an ODBC connection string with "ODBC;" and removes it before
  // handing the rest to the driver manager; unixODBC would read it as a keyword.
  static constexpr char kPrefix[] = "ODBC;";
  constexpr size_t n = sizeof kPrefix - 1;
  if (connectString.size() >= n &&
      std::equal(kPrefix, kPrefix + n, connectString.begin(), [](char a, char b) {
        return a == std::toupper(static_cast<unsigned char>(b));
      })) {
    return connectString.substr(n);
  }
  return connectString;
}

SQLCHAR* sqlText(const std::string& s) {
  // The ANSI entry points take non-const pointers but only read through them.
  return reinterpret_cast<SQLCHAR*>(const_cast<char*>(s.c_str()));
}

// Binds `params` to the markers of `stmt`. The buffers in `ints`, `reals` and `lengths` must stay
// untouched until the statement has run; texts are read in place.
Status bindParameters(const Handle& stmt, const std::vector<Value>& params,
                      std::vector<SQLBIGINT>& ints, std::vector<double>& reals,
                      std::vector<SQLLEN>& lengths) {
  ints.assign(params.size(), 0);
  reals.assign(params.size(), 0.0);
  lengths.assign(params.size(), 0);
  for (size_t i = 0; i < params.size(); ++i) {
    const Value& v = params[i];
    const auto number = static_cast<SQLUSMALLINT>(i + 1);
    SQLRETURN rc = SQL_SUCCESS;
    switch (v.kind()) {
      case Value::Kind::kNull:
        lengths[i] = SQL_NULL_DATA;
        rc = SQLBindParameter(stmt.get(), number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 1, 0,
                              nullptr, 0, &lengths[i]);
        break;
      case Value::Kind::kInteger:
        ints[i] = v.integer();
        rc = SQLBindParameter(stmt.get(), number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                              &ints[i], 0, &lengths[i]);
        break;
      case Value::Kind::kReal:
        reals[i] = v.real();
        rc = SQLBindParameter(stmt.get(), number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 15, 0,
                              &reals[i], 0, &lengths[i]);
        break;
      case Value::Kind::kText: {
        const std::string& t = v.text();
        lengths[i] = static_cast<SQLLEN>(t.size());
        // Long texts (spectra) go as long character data, which every driver accepts at any
        // length; a column size of 0 is refused, so an empty text declares 1.
        const SQLSMALLINT type = t.size() > 4000 ? SQL_LONGVARCHAR : SQL_VARCHAR;
        rc = SQLBindParameter(stmt.get(), number, SQL_PARAM_INPUT, SQL_C_CHAR, type,
                              std::max<SQLULEN>(t.size(), 1), 0,
                              const_cast<char*>(t.data()), lengths[i], &lengths[i]);
        break;
      }
    }
    Status s = check(rc, stmt, "SQLBindParameter");
    if (!s.ok()) return s;
  }
  return Status();
}

// Runs a statement of the layer's own on the connection, without a result; ok or the failure.
Status runDirect(Session& session, std::string_view sqlView) {
  const std::string sql(sqlView);
  Handle stmt;
  Status s = odbc_detail::allocate(SQL_HANDLE_STMT, session.dbc, &stmt);
  if (!s.ok()) return s;
  return check(SQLExecDirect(stmt.get(), sqlText(sql), static_cast<SQLINTEGER>(sql.size())), stmt,
               "SQLExecDirect");
}

// The first column of the first row of `sql` as text ("" when there is none or on a failure).
std::string firstValue(Session& session, std::string_view sqlView) {
  const std::string sql(sqlView);
  Handle stmt;
  if (!odbc_detail::allocate(SQL_HANDLE_STMT, session.dbc, &stmt).ok()) return {};
  if (!SQL_SUCCEEDED(SQLExecDirect(stmt.get(), sqlText(sql), static_cast<SQLINTEGER>(sql.size()))) ||
      !SQL_SUCCEEDED(SQLFetch(stmt.get())))
    return {};
  SQLCHAR value[64] = {};
  SQLLEN indicator = 0;
  if (!SQL_SUCCEEDED(SQLGetData(stmt.get(), 1, SQL_C_CHAR, value, sizeof value, &indicator)) ||
      indicator == SQL_NULL_DATA)
    return {};
  return reinterpret_cast<const char*>(value);
}

// Whether the connection is gone (the server stopped, or dropped it after a statement larger
// than it takes), asked after a statement failed. The driver's own answer is not enough:
// MariaDB's connection-dead attribute still says alive after a write to a dropped connection
// failed; a trivial statement tells.
bool connectionDead(Session& session) { return firstValue(session, "select 1") != "1"; }

// A failed statement as the caller gets it: marked as a lost connection or as full storage when
// it was one. Errors of the statement itself (data, constraint, syntax: SQLSTATE classes 21, 22,
// 23, 42 ...) say the link works, so only a link error (class 08) or a general one (HY, S1, or
// none) is checked.
Status failedStatement(Session& session, const Status& s) {
  if (odbc_detail::meansStorageFull(*session.kind, s.nativeError())) return s.fullStorage();
  const std::string& state = s.sqlState();
  const bool mayBeTheLink = state.empty() || state.rfind("08", 0) == 0 || state.rfind("HY", 0) == 0 ||
                            state.rfind("S1", 0) == 0;
  return mayBeTheLink && connectionDead(session) ? s.lostConnection() : s;
}

// Where the server keeps the limit itself, it is set for the session.
Status applyServerTimeout(Session& session) {
  if (session.properties.timeout != TimeoutMechanism::kServerSessionLimit) return Status();
  return runDirect(session, std::string(session.kind->sessionTimeoutPrefix) +
                                std::to_string(session.queryTimeoutSeconds));
}

// Allocates a forward-only statement on `session`, binds `params` and runs `sql`.
Status run(Session& session, const std::string& sql, const std::vector<Value>& params,
           std::shared_ptr<Statement>* out) {
  if (!session.connected) return Status::error(kNotOpen);
  auto statement = std::make_shared<Statement>();
  Status s = odbc_detail::allocate(SQL_HANDLE_STMT, session.dbc, &statement->handle);
  if (!s.ok()) return failedStatement(session, s);
  const Handle& stmt = statement->handle;

  s = check(SQLSetStmtAttr(stmt.get(), SQL_ATTR_CURSOR_TYPE,
                           reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), 0),
            stmt, "SQLSetStmtAttr");
  if (!s.ok()) return s;
  // A driver that cannot keep to the timeout says so and goes on without one (where the server
  // limits the session, that limit, set at connect, stands in for it).
  SQLSetStmtAttr(stmt.get(), SQL_ATTR_QUERY_TIMEOUT,
                 reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(session.queryTimeoutSeconds)), 0);

  std::vector<SQLBIGINT> ints;
  std::vector<double> reals;
  std::vector<SQLLEN> lengths;
  s = bindParameters(stmt, params, ints, reals, lengths);
  if (!s.ok()) return s;

  s = check(SQLExecDirect(stmt.get(), sqlText(sql), static_cast<SQLINTEGER>(sql.size())), stmt,
            "SQLExecDirect");
  if (!s.ok()) return failedStatement(session, s);
  // The bindings point into this frame's buffers; drop them before it ends.
  SQLFreeStmt(stmt.get(), SQL_RESET_PARAMS);

  session.track(statement);
  *out = std::move(statement);
  return Status();
}

// Reads column `column` (1-based) of the current row of `stmt` into `cell`, in as many pieces as
// its length needs. A driver may pad the whole room it is given with NULs, so the first piece
// asks for a little more than the column's previous value took rather than for all the buffer
// has; a longer value takes a second piece of exactly the rest.
Status readCell(const Handle& stmt, SQLUSMALLINT column, Cell* cell) {
  std::string& out = cell->buffer;
  cell->null = false;
  cell->taken = false;
  cell->length = 0;
  size_t have = 0;
  size_t room = cell->previous + kSlack;  // includes the terminating NUL the driver writes
  for (;;) {
    if (out.size() < have + room) out.resize(have + room);
    SQLLEN indicator = 0;
    SQLRETURN rc = SQLGetData(stmt.get(), column, SQL_C_CHAR, out.data() + have,
                              static_cast<SQLLEN>(room), &indicator);
    if (rc == SQL_NO_DATA) break;  // the previous piece was the last
    Status s = check(rc, stmt, "SQLGetData");
    if (!s.ok()) return s;
    if (indicator == SQL_NULL_DATA) {
      cell->null = true;
      cell->previous = 0;
      return Status();
    }
    if (indicator != SQL_NO_TOTAL && static_cast<size_t>(indicator) < room) {
      have += static_cast<size_t>(indicator);
      break;
    }
    // Truncated: the driver filled room - 1 bytes and a NUL. The indicator, when known, is the
    // length that was left before this piece, so the next piece can take all the rest at once.
    have += room - 1;
    room = indicator == SQL_NO_TOTAL ? 2 * room : static_cast<size_t>(indicator) - (room - 1) + 1;
  }
  cell->length = cell->previous = have;
  return Status();
}

// How long the SQLite file's own connection waits for a writer's lock: as long as the data
// source's entry tells its driver to (Timeout, milliseconds), or else the query timeout.
int busyMilliseconds(const Session& session) {
  const std::string entry = odbc_detail::dataSourceValue(session.properties.dataSource, "Timeout");
  char* end = nullptr;
  const long ms = std::strtol(entry.c_str(), &end, 10);
  if (!entry.empty() && *end == '\0' && ms > 0 && ms <= std::numeric_limits<int>::max()) return static_cast<int>(ms);
  return session.queryTimeoutSeconds > std::numeric_limits<int>::max() / 1000 ? 0 : session.queryTimeoutSeconds * 1000;
}

// readTable's connection to the SQLite file, opened the first time; null where reads go
// through the driver (the Status says why when opening failed).
Status fileReads(Session& session, SqliteFile** out) {
  *out = nullptr;
  if (session.properties.tableReads != TableReads::kDatabaseFile) return Status();
  if (!session.file) {
    Status s = SqliteFile::open(session.properties.databaseFile, busyMilliseconds(session), session.kind->afterOpen,
                                &session.file);
    if (!s.ok()) return s;
  }
  *out = session.file.get();
  return Status();
}

}  // namespace

// ---- Result

Result::Result() = default;
Result::~Result() = default;
Result::Result(Result&&) noexcept = default;
Result& Result::operator=(Result&&) noexcept = default;

bool Result::next() {
  if (beside_) {
    if (beside_->next()) return true;
    if (status_.ok()) status_ = beside_->status();
    beside_.reset();
    return false;
  }
  if (!cursor_ || !cursor_->statement) return false;
  cursor_->onRow = false;
  cursor_->fetched = 0;
  const Handle& stmt = cursor_->statement->handle;
  if (!stmt) {
    if (status_.ok()) status_ = Status::error(kClosedWhileReading);
    cursor_->statement.reset();
    return false;
  }
  SQLRETURN rc = SQLFetch(stmt.get());
  if (rc == SQL_NO_DATA) {
    cursor_->statement.reset();
    return false;
  }
  Status s = check(rc, stmt, "SQLFetch");
  if (!s.ok()) {
    if (status_.ok()) status_ = s;
    cursor_->statement.reset();
    return false;
  }
  cursor_->onRow = true;
  return true;
}

int Result::columnCount() const {
  if (beside_) return beside_->columns();
  return cursor_ ? cursor_->columns : 0;
}

std::string Result::columnName(int column) const {
  if (beside_) return beside_->columnName(column);
  if (!cursor_ || column < 0 || column >= cursor_->columns) return {};
  return cursor_->names[static_cast<size_t>(column)];
}

Status Result::fetchUpTo(int column) {
  if (beside_) {
    if (column < 0 || column >= beside_->columns())
      return Status::error("Column " + std::to_string(column) + " is out of range: the result has " +
                           std::to_string(beside_->columns()) + " columns");
    return Status();
  }
  if (!cursor_ || !cursor_->onRow || !cursor_->statement || !cursor_->statement->handle) {
    return Status::error(cursor_ && cursor_->statement && !cursor_->statement->handle
                             ? kClosedWhileReading
                             : "There is no current row to read");
  }
  if (column < 0 || column >= cursor_->columns) {
    return Status::error("Column " + std::to_string(column) + " is out of range: the result has " +
                         std::to_string(cursor_->columns) + " columns");
  }
  // Drivers need not allow SQLGetData out of column order, nor twice on one column, so the row
  // is read forwards up to the column asked for and kept.
  while (cursor_->fetched <= column) {
    const int c = cursor_->fetched;
    Status s = readCell(cursor_->statement->handle, static_cast<SQLUSMALLINT>(c + 1),
                        &cursor_->cells[static_cast<size_t>(c)]);
    if (!s.ok()) return s;
    ++cursor_->fetched;
  }
  return Status();
}

bool Result::isNull(int column) {
  Status s = fetchUpTo(column);
  if (!s.ok()) {
    if (status_.ok()) status_ = s;
    return false;
  }
  if (beside_) return beside_->isNull(column);
  return cursor_->cells[static_cast<size_t>(column)].null;
}

std::string Result::text(int column) {
  Status s = fetchUpTo(column);
  if (!s.ok()) {
    if (status_.ok()) status_ = s;
    return {};
  }
  if (beside_) return std::string(beside_->field(column));
  const Cell& cell = cursor_->cells[static_cast<size_t>(column)];
  return cell.taken || cell.null ? std::string() : std::string(cell.buffer.data(), cell.length);
}

std::string Result::takeText(int column) {
  std::string text;
  swapText(column, text);
  return text;
}

void Result::swapText(int column, std::string& into) {
  Status s = fetchUpTo(column);
  if (!s.ok()) {
    if (status_.ok()) status_ = s;
    into.clear();
    return;
  }
  if (beside_) {
    // The row stays in the library's buffer until next(); `into` keeps its room for the next
    // row's value.
    into.assign(beside_->field(column));
    return;
  }
  Cell& cell = cursor_->cells[static_cast<size_t>(column)];
  if (cell.taken) {
    into.clear();
    return;
  }
  cell.buffer.resize(cell.null ? 0 : cell.length);
  into.swap(cell.buffer);
  cell.taken = true;
}

void Result::close() {
  beside_.reset();
  if (!cursor_) return;
  cursor_->statement.reset();
  cursor_->onRow = false;
}

// ---- Connection

namespace {

std::string infoText(SQLHDBC dbc, SQLUSMALLINT type) {
  SQLCHAR text[1024] = {};
  SQLSMALLINT length = 0;
  if (!SQL_SUCCEEDED(SQLGetInfo(dbc, type, text, sizeof text, &length))) return {};
  return reinterpret_cast<const char*>(text);
}

// What the newly opened data source is and can do, from its driver's answers and its kind's
// entry: everything the layer and its callers need to know of it, asked once.
void learnProperties(Session& s) {
  DataSourceProperties& p = s.properties;
  SQLHDBC dbc = s.dbc.get();
  p.product = infoText(dbc, SQL_DBMS_NAME);
  s.kind = &odbc_detail::kindByProduct(p.product);
  const KindEntry& kind = *s.kind;
  p.kind = kind.kind;
  p.dataSource = infoText(dbc, SQL_DATA_SOURCE_NAME);
  p.database = infoText(dbc, SQL_DATABASE_NAME);
  p.identifierQuote = infoText(dbc, SQL_IDENTIFIER_QUOTE_CHAR);
  if (p.identifierQuote == " ") p.identifierQuote.clear();  // " ": identifiers cannot be delimited
  // An in-memory or temporary database has no file, and a second connection would reach
  // another, empty one.
  std::error_code ec;
  if (kind.databaseIsFile && !p.database.empty() && std::filesystem::is_regular_file(p.database, ec))
    p.databaseFile = p.database;
  if (!kind.statementLimitQuery.empty()) {
    const std::string limit = firstValue(s, kind.statementLimitQuery);
    p.maxStatementBytes = limit.empty() ? 0 : std::strtoull(limit.c_str(), nullptr, 10);
  }
  p.timeout = kind.sessionTimeoutPrefix.empty() ? TimeoutMechanism::kStatementAttribute
                                                : TimeoutMechanism::kServerSessionLimit;
  p.connectStringBracesHold = kind.bracesHold;
  p.extraReaders = !p.databaseFile.empty() && !p.dataSource.empty();
  p.readSnapshots = !kind.changeCounterQuery.empty() && !kind.beginSnapshot.empty();
  p.rowIdColumn = kind.rowIdColumn;
  // A database without a file of its own (in memory, temporary) is read through the driver.
  p.tableReads = kind.tableReads == TableReads::kDatabaseFile && p.databaseFile.empty() ? TableReads::kOdbc
                                                                                        : kind.tableReads;
  p.changeMarker = kind.changeMarker == ChangeMarker::kDatabaseFile && p.databaseFile.empty() ? ChangeMarker::kNone
                                                                                              : kind.changeMarker;
  p.serverDigest = !kind.rowsDigestQuery.empty();
}

}  // namespace

void useHomeDataSources() {
  static std::once_flag once;
  std::call_once(once, [] {
    const char* ini = std::getenv("ODBCINI");
    const char* home = std::getenv("HOME");
    if ((ini && *ini) || !home || !*home) return;
    const std::string path = std::string(home) + "/.odbc.ini";
    setenv("ODBCINI", path.c_str(), 1);
  });
}

Connection::Connection() : session_(std::make_shared<Session>()) {}
Connection::~Connection() { close(); }
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    close();
    session_ = std::move(other.session_);
  }
  return *this;
}

Status Connection::open(const std::string& connectString) {
  useHomeDataSources();
  close();
  if (!session_) session_ = std::make_shared<Session>();
  Session& s = *session_;
  const std::string in = withoutFrameworkPrefix(connectString);
  if (in.size() > kMaxConnectStringBytes) {
    return Status::error("The connection string is " + std::to_string(in.size()) +
                         " bytes long; ODBC passes at most " +
                         std::to_string(kMaxConnectStringBytes) + " bytes");
  }

  Status status = odbc_detail::allocate(SQL_HANDLE_ENV, Handle(), &s.env);
  if (!status.ok()) return status;
  status = check(SQLSetEnvAttr(s.env.get(), SQL_ATTR_ODBC_VERSION,
                               reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
                 s.env, "SQLSetEnvAttr");
  if (status.ok()) status = odbc_detail::allocate(SQL_HANDLE_DBC, s.env, &s.dbc);
  if (!status.ok()) {
    s.disconnect();
    return status;
  }
  // Before any SQLite file is opened: the driver's library then reads large files in pieces.
  odbc_detail::installSqliteReads();
  // Not every driver honours a login timeout; one that refuses it keeps its own.
  SQLSetConnectAttr(s.dbc.get(), SQL_ATTR_LOGIN_TIMEOUT,
                    reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), 0);

  SQLCHAR completed[1024];
  SQLSMALLINT completedLength = 0;
  // No window to prompt in: the driver completes what the string lacks from the data source's
  // entry, and fails when that is not enough.
  status = check(SQLDriverConnect(s.dbc.get(), nullptr, sqlText(in),
                                  static_cast<SQLSMALLINT>(in.size()), completed,
                                  sizeof completed, &completedLength, SQL_DRIVER_NOPROMPT),
                 s.dbc, "SQLDriverConnect");
  if (!status.ok()) {
    s.disconnect();
    return status;
  }
  s.connected = true;

  learnProperties(s);
  // Only speed depends on it: a data source that refuses keeps its own way.
  if (!s.kind->afterOpen.empty()) runDirect(s, s.kind->afterOpen);
  status = applyServerTimeout(s);
  if (!status.ok()) {
    s.disconnect();
    return status;
  }
  // The driver holds every result whole: whole-table reads go beside it, with this login.
  if (s.properties.tableReads == TableReads::kServerStream) {
    s.login = serverLoginFor(in);
    s.login.database = s.properties.database;
  }
  return Status();
}

Status Connection::openBeside(const Connection& other) {
  close();
  const DataSourceProperties& there = other.properties();
  if (!other.isOpen() || !there.extraReaders)
    return Status::error("Only a database file opened by its data source name can be opened twice");
  setQueryTimeout(other.queryTimeout());
  ConnectString connect(there.connectStringBracesHold);
  if (celvane::Status s = connect.add("DSN", there.dataSource, "the data source name"); !s.ok())
    return Status::error(s.message());
  if (celvane::Status s = connect.add("Database", there.databaseFile, "the database file's path"); !s.ok())
    return Status::error(s.message());
  Status s = open(connect.text());
  if (!s.ok()) return s;
  // The data source's entry, not the string, may have had the last word on the file.
  if (properties().databaseFile != there.databaseFile) {
    close();
    return Status::error("The second connection reached another database than " + there.databaseFile);
  }
  return Status();
}

Connection* Connection::keptBeside(int k) {
  if (!isOpen() || k < 0) return nullptr;
  std::vector<std::unique_ptr<Connection>>& kept = session_->keptBeside;
  while (static_cast<int>(kept.size()) <= k) {
    auto beside = std::make_unique<Connection>();
    if (!beside->openBeside(*this).ok()) return nullptr;
    kept.push_back(std::move(beside));
  }
  Connection* beside = kept[static_cast<std::size_t>(k)].get();
  if (!beside->isOpen() || !beside->setQueryTimeout(queryTimeout()).ok()) return nullptr;
  return beside;
}

const DataSourceProperties& Connection::properties() const {
  static const DataSourceProperties kClosed;
  return isOpen() ? session_->properties : kClosed;
}

bool Connection::isOpen() const { return session_ && session_->connected; }

Status Connection::setQueryTimeout(int seconds) {
  if (!session_) session_ = std::make_shared<Session>();
  session_->queryTimeoutSeconds = std::max(seconds, 0);
  if (session_->file) session_->file->setBusyTimeout(busyMilliseconds(*session_));
  return session_->connected ? applyServerTimeout(*session_) : Status();
}

int Connection::queryTimeout() const {
  return session_ ? session_->queryTimeoutSeconds : kDefaultQueryTimeoutSeconds;
}

void Connection::close() {
  if (session_) session_->disconnect();
}

Status Connection::execute(const std::string& sql, const std::vector<Value>& params,
                           std::int64_t* rowsAffected) {
  if (rowsAffected) *rowsAffected = -1;
  if (!session_) return Status::error(kNotOpen);
  std::shared_ptr<Statement> statement;
  Status s = run(*session_, sql, params, &statement);
  if (!s.ok()) return s;
  if (rowsAffected) {
    SQLLEN count = -1;
    if (SQL_SUCCEEDED(SQLRowCount(statement->handle.get(), &count))) *rowsAffected = count;
  }
  return Status();
}

Status Connection::query(const std::string& sql, const std::vector<Value>& params, Result* out) {
  *out = Result();
  if (!session_) return Status::error(kNotOpen);
  std::shared_ptr<Statement> statement;
  Status s = run(*session_, sql, params, &statement);
  if (!s.ok()) return s;

  const Handle& stmt = statement->handle;
  SQLSMALLINT columns = 0;
  s = check(SQLNumResultCols(stmt.get(), &columns), stmt, "SQLNumResultCols");
  if (!s.ok()) return s;

  auto cursor = std::make_unique<Cursor>();
  cursor->session = session_;
  cursor->columns = columns;
  cursor->cells.resize(static_cast<size_t>(columns));
  cursor->names.resize(static_cast<size_t>(columns));
  for (SQLSMALLINT c = 0; c < columns; ++c) {
    SQLCHAR name[256] = {};
    SQLSMALLINT nameLength = 0;
    SQLColAttribute(stmt.get(), static_cast<SQLUSMALLINT>(c + 1), SQL_DESC_NAME, name,
                    sizeof name, &nameLength, nullptr);
    cursor->names[static_cast<size_t>(c)] = reinterpret_cast<const char*>(name);
  }
  // A statement without a result (an insert sent through query) has no rows to read.
  if (columns > 0) cursor->statement = std::move(statement);
  out->cursor_ = std::move(cursor);
  return Status();
}

Status Connection::readTable(const std::string& sql, Result* out) {
  if (!isOpen()) return query(sql, {}, out);
  *out = Result();
  switch (session_->properties.tableReads) {
    case TableReads::kServerStream: {
      std::unique_ptr<ServerStream> stream;
      Status s = ServerStream::open(session_->login, session_->queryTimeoutSeconds, sql, &stream);
      out->beside_ = std::move(stream);
      return s;
    }
    case TableReads::kDatabaseFile: {
      SqliteFile* file = nullptr;
      if (Status s = fileReads(*session_, &file); !s.ok()) return s;
      return file->rows(sql, &out->beside_);
    }
    case TableReads::kOdbc:
      break;
  }
  return query(sql, {}, out);
}

namespace {

// Begins or ends a read snapshot on the connection readTable reads through.
Status snapshotStatement(Session& session, std::string_view sql) {
  SqliteFile* file = nullptr;
  if (Status s = fileReads(session, &file); !s.ok()) return s;
  if (file) return file->execute(sql);
  if (!session.connected) return Status::error(kNotOpen);
  std::shared_ptr<Statement> statement;
  return run(session, std::string(sql), {}, &statement);
}

}  // namespace

Status Connection::changeCounter(std::int64_t* out) {
  if (!properties().readSnapshots) return Status::error("This data source keeps no change counter");
  Result counter;
  Status s = readTable(std::string(session_->kind->changeCounterQuery), &counter);
  if (!s.ok()) return s;
  if (!counter.next())
    return counter.status().ok() ? Status::error("The data source gave no change counter") : counter.status();
  const std::string text = counter.text(0);
  counter.close();
  char* end = nullptr;
  errno = 0;
  *out = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || errno != 0 || *end != '\0')
    return Status::error("The data source's change counter is not a whole number: " + text);
  return Status();
}

Status Connection::beginReadSnapshot(std::int64_t* counter) {
  if (!properties().readSnapshots) return Status::error("This data source gives no read snapshots");
  Status s = snapshotStatement(*session_, session_->kind->beginSnapshot);
  if (!s.ok()) return s;
  // The transaction takes its snapshot at its first read, this one.
  s = changeCounter(counter);
  if (!s.ok()) endReadSnapshot();
  return s;
}

Status Connection::endReadSnapshot() {
  if (!properties().readSnapshots) return Status::error("This data source gives no read snapshots");
  return snapshotStatement(*session_, session_->kind->endSnapshot);
}

std::string Connection::quoteIdentifier(const std::string& name) const {
  const std::string& q = properties().identifierQuote;
  if (q.empty()) return name;
  std::string quoted = q;
  for (size_t i = 0; i < name.size();) {
    if (name.compare(i, q.size(), q) == 0) {
      quoted += q + q;
      i += q.size();
    } else {
      quoted += name[i++];
    }
  }
  return quoted + q;
}

}  // namespace platform
