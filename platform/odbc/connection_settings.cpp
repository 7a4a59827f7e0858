#include "platform/odbc/connection_settings.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/odbc/connect_string.h"
#include "platform/odbc/odbc.h"

std::string buildConnectString(const std::string& server, const std::string& dsn,
                               const std::string& user, const std::string& password) {
  platform::ConnectString connect(true);
  connect.add("server", server, "the server");
  connect.add("DSN", dsn, "the data source name");
  connect.add("UID", user, "the user name");
  connect.add("PWD", password, "the password");
  return "ODBC;" + connect.text();
}

std::string defaultPasswordFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (config && *config) {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home ? home : "") + "/.config";
  }
  return folder + "/celvane/db-password";
}

std::string defaultDatabasePassword() {
  if (const char* fromEnvironment = std::getenv(kPasswordVariable)) return fromEnvironment;
  std::ifstream in(defaultPasswordFile());
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

int databaseQueryTimeoutSeconds() {
  constexpr int kLongest = 24 * 60 * 60;
  const char* text = std::getenv(kQueryTimeoutVariable);
  if (!text) return platform::Connection::kDefaultQueryTimeoutSeconds;
  int seconds = 0;
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, seconds);
  if (error != std::errc() || stop != end || seconds < 1 || seconds > kLongest)
    return platform::Connection::kDefaultQueryTimeoutSeconds;
  return seconds;
}
