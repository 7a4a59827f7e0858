#pragma once
// One query's rows read as a MariaDB server sends them, through MariaDB Connector/C on a
// connection of its own (mysql_use_result): only the current row is held, in the library's
// network buffer, so memory stays the same whatever the number of rows. Debian 12's
// Connector/ODBC keeps every result whole in the client whatever it is told, so the reads that
// take a whole table (identification, the record list) come this way and every other statement
// stays on ODBC.
//
// Time: a read that goes on receiving rows is never cut short, however long the table (the
// server's statement time limit is lifted for this connection); a server that sends nothing for
// `stallSeconds` (it stopped, a lock it waits for is never released) ends the read with the
// client library's text.
//
// Internal to the ODBC layer: Result reads through it.

#include <memory>
#include <string>
#include <string_view>

#include "platform/odbc/beside_rows.h"
#include "platform/odbc/server_login.h"
#include "platform/odbc/odbc_status.h"

namespace platform {

class ServerStream final : public BesideRows {
 public:
  // Logs in with `login` and runs `sql` (no parameters). On failure the Status carries the
  // client library's text, SQLSTATE and error number, and *out is left empty.
  static Status open(const ServerLogin& login, int stallSeconds, const std::string& sql,
                     std::unique_ptr<ServerStream>* out);
  ~ServerStream() override;
  ServerStream(const ServerStream&) = delete;
  ServerStream& operator=(const ServerStream&) = delete;

  // Moves to the next row; false after the last row or on an error (status() tells which).
  bool next() override;
  int columns() const override { return columns_; }
  std::string columnName(int column) const override;
  // Column `column` of the current row; valid until next(). Callers check the range.
  bool isNull(int column) const override;
  std::string_view field(int column) const override;
  const Status& status() const override { return status_; }

 private:
  struct Library;
  ServerStream();
  Status failure() const;

  std::unique_ptr<Library> lib_;
  int columns_ = 0;
  int stallSeconds_ = 0;
  bool ended_ = false;
  Status status_;
};

}  // namespace platform
