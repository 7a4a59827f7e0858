#include "platform/odbc.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <utility>

#include "platform/odbc_handle.h"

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
  std::string quote;
  std::vector<std::weak_ptr<Statement>> statements;

  ~Session() { disconnect(); }

  void track(const std::shared_ptr<Statement>& statement) {
    std::erase_if(statements, [](const std::weak_ptr<Statement>& w) { return w.expired(); });
    statements.push_back(statement);
  }

  void disconnect() {
    for (auto& weak : statements) {
      if (auto statement = weak.lock()) statement->handle.reset();
    }
    statements.clear();
    if (connected) SQLDisconnect(dbc.get());
    connected = false;
    quote.clear();
    dbc.reset();
    env.reset();
  }
};

struct Cell {
  bool null = false;
  std::string text;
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
using odbc_detail::Session;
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
// The first piece read of a column. Later rows reuse the capacity the longest value so far
// needed, so a table of spectra costs one SQLGetData per column after the first row.
constexpr size_t kFirstChunk = 4096;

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

// Allocates a forward-only statement on `session`, binds `params` and runs `sql`.
Status run(Session& session, const std::string& sql, const std::vector<Value>& params,
           std::shared_ptr<Statement>* out) {
  if (!session.connected) return Status::error(kNotOpen);
  auto statement = std::make_shared<Statement>();
  Status s = odbc_detail::allocate(SQL_HANDLE_STMT, session.dbc, &statement->handle);
  if (!s.ok()) return s;
  const Handle& stmt = statement->handle;

  s = check(SQLSetStmtAttr(stmt.get(), SQL_ATTR_CURSOR_TYPE,
                           reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), 0),
            stmt, "SQLSetStmtAttr");
  if (!s.ok()) return s;

  std::vector<SQLBIGINT> ints;
  std::vector<double> reals;
  std::vector<SQLLEN> lengths;
  s = bindParameters(stmt, params, ints, reals, lengths);
  if (!s.ok()) return s;

  s = check(SQLExecDirect(stmt.get(), sqlText(sql), static_cast<SQLINTEGER>(sql.size())), stmt,
            "SQLExecDirect");
  if (!s.ok()) return s;
  // The bindings point into this frame's buffers; drop them before it ends.
  SQLFreeStmt(stmt.get(), SQL_RESET_PARAMS);

  session.track(statement);
  *out = std::move(statement);
  return Status();
}

// Reads column `column` (1-based) of the current row of `stmt` into `cell`, in as many pieces as
// its length needs.
Status readCell(const Handle& stmt, SQLUSMALLINT column, Cell* cell) {
  std::string& out = cell->text;
  cell->null = false;
  out.resize(std::max(kFirstChunk, out.capacity()));
  size_t have = 0;
  for (;;) {
    const size_t room = out.size() - have;  // includes the terminating NUL the driver writes
    SQLLEN indicator = 0;
    SQLRETURN rc = SQLGetData(stmt.get(), column, SQL_C_CHAR, out.data() + have,
                              static_cast<SQLLEN>(room), &indicator);
    if (rc == SQL_NO_DATA) break;  // the previous piece was the last
    Status s = check(rc, stmt, "SQLGetData");
    if (!s.ok()) {
      out.clear();
      return s;
    }
    if (indicator == SQL_NULL_DATA) {
      cell->null = true;
      out.clear();
      return Status();
    }
    if (indicator != SQL_NO_TOTAL && static_cast<size_t>(indicator) < room) {
      have += static_cast<size_t>(indicator);
      break;
    }
    // Truncated: the driver filled room - 1 bytes and a NUL. The indicator, when known, is the
    // length that was left before this piece, so the next piece can take all the rest at once.
    have += room - 1;
    const size_t rest = indicator == SQL_NO_TOTAL
                            ? out.size()
                            : static_cast<size_t>(indicator) - (room - 1);
    out.resize(have + rest + 1);
  }
  out.resize(have);
  return Status();
}

}  // namespace

// ---- Result

Result::Result() = default;
Result::~Result() = default;
Result::Result(Result&&) noexcept = default;
Result& Result::operator=(Result&&) noexcept = default;

bool Result::next() {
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

int Result::columnCount() const { return cursor_ ? cursor_->columns : 0; }

std::string Result::columnName(int column) const {
  if (!cursor_ || column < 0 || column >= cursor_->columns) return {};
  return cursor_->names[static_cast<size_t>(column)];
}

Status Result::fetchUpTo(int column) {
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
  return cursor_->cells[static_cast<size_t>(column)].null;
}

std::string Result::text(int column) {
  Status s = fetchUpTo(column);
  if (!s.ok()) {
    if (status_.ok()) status_ = s;
    return {};
  }
  return cursor_->cells[static_cast<size_t>(column)].text;
}

std::string Result::takeText(int column) {
  Status s = fetchUpTo(column);
  if (!s.ok()) {
    if (status_.ok()) status_ = s;
    return {};
  }
  return std::move(cursor_->cells[static_cast<size_t>(column)].text);
}

void Result::close() {
  if (!cursor_) return;
  cursor_->statement.reset();
  cursor_->onRow = false;
}

// ---- Connection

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

  SQLCHAR quote[8] = {};
  SQLSMALLINT quoteLength = 0;
  if (SQL_SUCCEEDED(SQLGetInfo(s.dbc.get(), SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote,
                               &quoteLength))) {
    s.quote = reinterpret_cast<const char*>(quote);
    if (s.quote == " ") s.quote.clear();  // " " means identifiers cannot be delimited
  }
  return Status();
}

bool Connection::isOpen() const { return session_ && session_->connected; }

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

std::string Connection::quoteIdentifier(const std::string& name) const {
  if (!isOpen() || session_->quote.empty()) return name;
  const std::string& q = session_->quote;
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
