#pragma once
// The connection string of the "Open" dialog, the default password it starts with, and how long
// a statement may wait for the data source.

#include <string>

// "ODBC;server=<server>;DSN=<dsn>;UID=<user>;PWD=<password>", these four keys in this order.
// A value that could end its key early or change the string's meaning (one holding ';', '{' or
// '}', or with blanks at either end) is written in braces with every '}' doubled, as ODBC
// connection strings quote values; every other value is written as typed.
std::string buildConnectString(const std::string& server, const std::string& dsn,
                               const std::string& user, const std::string& password);

// Where the default password is configured: the environment variable CELVANE_DB_PASSWORD when
// set, else the first line of $XDG_CONFIG_HOME/celvane/db-password (~/.config/celvane/...), which
// tools/register_dsn.sh writes (readable by the user only) when it is missing.
inline constexpr const char* kPasswordVariable = "CELVANE_DB_PASSWORD";
std::string defaultPasswordFile();
// The configured default password; empty when neither source gives one. Never logged.
std::string defaultDatabasePassword();

// How long, in seconds, every statement waits for the data source before it fails with the
// driver's text: the environment variable CELVANE_DB_QUERY_TIMEOUT when it holds a whole number
// from 1 to 86400, else 30. Read at each OPEN.
inline constexpr const char* kQueryTimeoutVariable = "CELVANE_DB_QUERY_TIMEOUT";
int databaseQueryTimeoutSeconds();
