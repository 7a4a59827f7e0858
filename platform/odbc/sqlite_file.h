#pragma once
// Internal to the ODBC layer: a read-only connection of the layer's own on the file of an SQLite
// data source, through the SQLite library the process already links (the one the ODBC driver is
// built on), for the reads that take a whole table or a range of its rows (Connection::readTable)
// and for the read snapshots those reads run in. The driver copies every text it hands over
// twice on the way (into its own row, then into the caller's buffer); here a row's texts are
// handed out where SQLite holds them, until the next step.
//
// Values read as the driver gives them as text: a text or a number as SQLite writes it, a blob
// as X'...' with its bytes in capital hexadecimal digits, NULL as NULL.
//
// The file is opened without the ODBC driver's pragmas beyond the kind's own (the memory map),
// read-only, and with the busy timeout the caller gives: a writer's lock is waited for that long
// and then fails with SQLite's text, as the driver's reads do.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

#include "platform/odbc/beside_rows.h"
#include "platform/odbc/odbc_status.h"

struct sqlite3;

namespace platform::odbc_detail {

class SqliteFile : public std::enable_shared_from_this<SqliteFile> {
 public:
  // Opens the database file `path` read-only, runs `afterOpen` (when not empty; its failure only
  // costs speed) and waits `busyMilliseconds` for locks (0: as long as they are held).
  static Status open(const std::string& path, int busyMilliseconds, std::string_view afterOpen,
                     std::shared_ptr<SqliteFile>* out);
  ~SqliteFile();
  SqliteFile(const SqliteFile&) = delete;
  SqliteFile& operator=(const SqliteFile&) = delete;

  void setBusyTimeout(int busyMilliseconds);
  // Runs `sql`, stepping it to its end (BEGIN, COMMIT).
  Status execute(std::string_view sql);
  // The rows of `sql`. They hold this connection open while they last.
  Status rows(std::string_view sql, std::unique_ptr<BesideRows>* out);
  // Closes the connection for its owner; rows still being read end with an error at their next
  // step, and the connection goes once they are gone.
  void close();
  bool closed() const { return closed_; }

 private:
  SqliteFile() = default;
  Status failure(int code) const;
  friend class SqliteRows;

  sqlite3* db_ = nullptr;
  // Set by the owner's thread, read by the thread that reads the rows.
  std::atomic<bool> closed_ = false;
};

}  // namespace platform::odbc_detail
