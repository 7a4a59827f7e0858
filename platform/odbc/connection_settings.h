#pragma once
// The connection strings of the "Open" dialog and of the batch command, the password files, the
// default password the dialog starts with, and how long a statement may wait for the data source.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "formats/status.h"

// One key of a connection string, with what its value is for messages ("the password").
struct ConnectValue {
  std::string_view key;
  std::string value;
  std::string_view what;
};

// The connection string made of `values` in their order, for data source `dsn`: each value is
// written as ConnectString (platform/odbc/connect_string.h) writes it for the driver that the
// data source's entry names, so that no typed or file-read value can add a key of its own. A
// value holding ';', '{' or '}' is refused, with a message naming it, when that driver does not
// keep braces or is not known (the SQLite driver reads braces as part of the value and cuts at
// every ';'); otherwise it goes in braces.
celvane::Expected<std::string> connectStringFor(const std::string& dsn,
                                                const std::vector<ConnectValue>& values);

// The "Open" dialog's: "ODBC;server=<server>;DSN=<dsn>;UID=<user>;PWD=<password>", these four
// keys in this order, each value as connectStringFor writes or refuses it.
celvane::Expected<std::string> buildConnectString(const std::string& server, const std::string& dsn,
                                                  const std::string& user, const std::string& password);

// Reads a password file: its first line, without the line end (LF, or CR LF), and nothing after
// it. Reading stops at the first line end or at the end of the file, and at kMaxPasswordLineBytes:
// a folder, a file whose first line is longer (a device that never ends, such as /dev/zero) and
// a line holding a NUL byte are refused with a message naming the file, never its content. A
// pipe is read like a file.
inline constexpr std::size_t kMaxPasswordLineBytes = 4096;
celvane::Expected<std::string> readPasswordFile(const std::string& path);

// Where the default password is configured: the environment variable CELVANE_DB_PASSWORD when
// set, else the first line of $XDG_CONFIG_HOME/celvane/db-password (~/.config/celvane/...), which
// tools/register_dsn.sh writes (readable by the user only) when it is missing.
inline constexpr const char* kPasswordVariable = "CELVANE_DB_PASSWORD";
std::string defaultPasswordFile();
// The configured default password; empty when neither source gives one (a password file that
// readPasswordFile refuses gives none). Never logged.
std::string defaultDatabasePassword();

// How long, in seconds, every statement waits for the data source before it fails with the
// driver's text: the environment variable CELVANE_DB_QUERY_TIMEOUT when it holds a whole number
// from 1 to 86400, else 30. Read at each OPEN.
inline constexpr const char* kQueryTimeoutVariable = "CELVANE_DB_QUERY_TIMEOUT";
int databaseQueryTimeoutSeconds();
