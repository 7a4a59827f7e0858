#include "platform/odbc/sqlite_file.h"

#include <sqlite3.h>

#include <climits>
#include <cstring>
#include <string>

namespace platform::odbc_detail {

namespace {

constexpr const char* kClosedWhileReading = "The database connection was closed while reading";

// A blob as the ODBC driver gives it as text.
void blobText(const unsigned char* bytes, int n, std::string* out) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out->assign("X'");
  out->reserve(static_cast<std::size_t>(n) * 2 + 3);
  for (int i = 0; i < n; ++i) {
    out->push_back(kDigits[bytes[i] >> 4]);
    out->push_back(kDigits[bytes[i] & 15]);
  }
  out->push_back('\'');
}

}  // namespace

// One statement's rows, stepped as they are asked for.
class SqliteRows final : public BesideRows {
 public:
  SqliteRows(std::shared_ptr<SqliteFile> file, sqlite3_stmt* statement)
      : file_(std::move(file)), statement_(statement), columns_(sqlite3_column_count(statement)) {}
  ~SqliteRows() override { sqlite3_finalize(statement_); }

  bool next() override {
    onRow_ = false;
    if (ended_) return false;
    if (file_->closed()) return end(Status::error(kClosedWhileReading));
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return onRow_ = true;
    return end(rc == SQLITE_DONE ? Status() : file_->failure(rc));
  }
  int columns() const override { return columns_; }
  std::string columnName(int column) const override {
    const char* name = column >= 0 && column < columns_ ? sqlite3_column_name(statement_, column) : nullptr;
    return name ? name : "";
  }
  bool isNull(int column) const override {
    return onRow_ && sqlite3_column_type(statement_, column) == SQLITE_NULL;
  }
  std::string_view field(int column) const override {
    if (!onRow_) return {};
    if (sqlite3_column_type(statement_, column) == SQLITE_BLOB) {
      blobText(static_cast<const unsigned char*>(sqlite3_column_blob(statement_, column)),
               sqlite3_column_bytes(statement_, column), &blob_);
      return blob_;
    }
    const unsigned char* text = sqlite3_column_text(statement_, column);
    if (!text) return {};
    // Up to a NUL byte, as the driver hands a text over: the same stored row reads the same either way.
    const auto* chars = reinterpret_cast<const char*>(text);
    return {chars, strnlen(chars, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))};
  }
  const Status& status() const override { return status_; }

 private:
  // The statement lets go of its read at once, as the driver's does when its rows end.
  bool end(Status status) {
    ended_ = true;
    status_ = std::move(status);
    sqlite3_reset(statement_);
    return false;
  }

  std::shared_ptr<SqliteFile> file_;
  sqlite3_stmt* statement_;
  int columns_;
  bool onRow_ = false;
  bool ended_ = false;
  Status status_;
  mutable std::string blob_;  // the current blob's text
};

Status SqliteFile::open(const std::string& path, int busyMilliseconds, std::string_view afterOpen,
                        std::shared_ptr<SqliteFile>* out) {
  out->reset();
  std::shared_ptr<SqliteFile> file(new SqliteFile);
  // Read-only, the path taken as it is (no URI), and one thread at a time, as every connection
  // of the layer is used.
  const int rc = sqlite3_open_v2(path.c_str(), &file->db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) return file->db_ ? file->failure(rc) : Status::error("SQLite could not open " + path);
  sqlite3_extended_result_codes(file->db_, 0);
  file->setBusyTimeout(busyMilliseconds);
  if (!afterOpen.empty()) file->execute(afterOpen);
  *out = std::move(file);
  return Status();
}

SqliteFile::~SqliteFile() { sqlite3_close_v2(db_); }

void SqliteFile::setBusyTimeout(int busyMilliseconds) {
  sqlite3_busy_timeout(db_, busyMilliseconds > 0 ? busyMilliseconds : INT_MAX);
}

void SqliteFile::close() { closed_ = true; }

Status SqliteFile::failure(int code) const {
  // As the driver words SQLite's failures.
  return Status::error("[SQLite]" + std::string(sqlite3_errmsg(db_)) + " (" + std::to_string(code) + ")", "HY000",
                       code);
}

Status SqliteFile::execute(std::string_view sql) {
  std::unique_ptr<BesideRows> rows;
  if (Status s = this->rows(sql, &rows); !s.ok()) return s;
  while (rows->next()) {
  }
  return rows->status();
}

Status SqliteFile::rows(std::string_view sql, std::unique_ptr<BesideRows>* out) {
  out->reset();
  if (closed_) return Status::error("The database connection is not open");
  sqlite3_stmt* statement = nullptr;
  const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
  if (rc != SQLITE_OK) return failure(rc);
  if (!statement) return Status::error("The statement is empty");
  *out = std::make_unique<SqliteRows>(shared_from_this(), statement);
  return Status();
}

}  // namespace platform::odbc_detail
