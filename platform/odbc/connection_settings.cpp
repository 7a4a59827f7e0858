/*
 * Gathers what a connection needs from outside the program: its keys, a password and a time limit.
 * The data source's driver is looked up before any key is written, because it decides how values
 * may be written, and the first refused value ends the build. The default password comes from the
 * environment or else from a file, and a time limit that cannot be used gives way to the built-in
 * one.
 */
#include "platform/odbc/connection_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/odbc/connect_string.h"
#include "platform/odbc/data_source_kinds.h"
#include "platform/odbc/odbc.h"

celvane::Expected<std::string> connectStringFor(const std::string& dsn,
                                                const std::vector<ConnectValue>& values) {
  // The entry is read where the driver manager will read it.
  platform::useHomeDataSources();
  // A name with no recognised driver gets the unknown kind, whose bracesHold is false, so a
  // password such as a;b is refused.
  const platform::odbc_detail::KindEntry& kind =
      platform::odbc_detail::kindEntry(platform::odbc_detail::kindOfDataSourceName(dsn));
  platform::ConnectString connect(kind.bracesHold);
  for (const ConnectValue& v : values)
    if (celvane::Status s = connect.add(v.key, v.value, v.what); !s.ok()) return s;
  return connect.text();
}

celvane::Expected<std::string> buildConnectString(const std::string& server, const std::string& dsn,
                                                  const std::string& user, const std::string& password) {
  celvane::Expected<std::string> keys = connectStringFor(dsn, {{"server", server, "the server"},
                                                               {"DSN", dsn, "the data source name"},
                                                               {"UID", user, "the user name"},
                                                               {"PWD", password, "the password"}});
  if (!keys) return keys;
  return "ODBC;" + *keys;
}

namespace {

// Closes a file descriptor when it goes out of scope.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

celvane::Expected<std::string> readPasswordFile(const std::string& path) {
  const FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0)
    return celvane::Status::error("cannot read the password file " + path + ": " + std::strerror(errno));
  struct stat info {};
  // A folder opens for reading without an error, so it is told apart here, before the first read
  // would fail on it.
  if (::fstat(file.fd, &info) == 0 && S_ISDIR(info.st_mode))
    return celvane::Status::error("the password file " + path + " is a folder");
  // Byte by byte up to the line end, so that nothing after it is read (a pipe keeps the rest).
  std::string line;
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(file.fd, &c, 1);
    // A signal came before any byte was read, so trying again loses nothing.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0)
      return celvane::Status::error("cannot read the password file " + path + ": " + std::strerror(errno));
    if (n == 0 || c == '\n') break;
    // Tested before the byte is added: 4096 bytes followed by a line end pass, a 4097th is
    // refused. A CR before the LF counts too.
    if (line.size() == kMaxPasswordLineBytes)
      return celvane::Status::error("the password file " + path + " has no line end within its first " +
                                    std::to_string(kMaxPasswordLineBytes) + " bytes");
    line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.find('\0') != std::string::npos)
    return celvane::Status::error("the first line of the password file " + path + " holds a NUL byte");
  return line;
}

std::string defaultPasswordFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  // A variable that is set but empty counts as unset.
  if (config && *config) {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home ? home : "") + "/.config";
  }
  return folder + "/celvane/db-password";
}

std::string defaultDatabasePassword() {
  // A variable that is set but empty still wins: the password is then empty and the file is not
  // read.
  if (const char* fromEnvironment = std::getenv(kPasswordVariable)) return fromEnvironment;
  celvane::Expected<std::string> password = readPasswordFile(defaultPasswordFile());
  return password ? *password : std::string();
}

int databaseQueryTimeoutSeconds() {
  constexpr int kLongest = 24 * 60 * 60;
  const char* text = std::getenv(kQueryTimeoutVariable);
  if (!text) return platform::Connection::kDefaultQueryTimeoutSeconds;
  int seconds = 0;
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, seconds);
  // The whole text must be the number: "30s" stops at the 's' and " 30" fails at the blank, so
  // both give the default, as do 0 and 86401.
  if (error != std::errc() || stop != end || seconds < 1 || seconds > kLongest)
    return platform::Connection::kDefaultQueryTimeoutSeconds;
  return seconds;
}
