#pragma once
// The connection string of the "Open" dialog and the default password it starts with.

#include <string>

// `value` as the value of one key of an ODBC connection string: as it is, or in braces with every
// '}' doubled when it holds ';', '{' or '}' or has blanks at either end.
std::string connectStringValue(const std::string& value);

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
