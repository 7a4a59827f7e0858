#include "platform/odbc/server_stream.h"

#include <errmsg.h>
#include <mysql.h>

#include <cstdlib>
#include <mutex>
#include <utility>

namespace platform {

namespace {

// As long as the ODBC connection's login may take.
constexpr unsigned kConnectTimeoutSeconds = 15;

void initLibraryOnce() {
  // mysql_init would do it on first use, but not safely from two threads at once.
  static std::once_flag once;
  std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

// The entry's TLSVERSION as the client library takes it: the driver's bits (1 TLSv1.1, 2 TLSv1.2,
// 4 TLSv1.3) as names, or text already written as names.
std::string tlsVersionNames(const std::string& entry) {
  char* end = nullptr;
  const long bits = std::strtol(entry.c_str(), &end, 10);
  if (entry.empty() || *end != '\0') return entry;
  std::string names;
  for (const auto& [bit, name] : {std::pair{1L, "TLSv1.1"}, std::pair{2L, "TLSv1.2"}, std::pair{4L, "TLSv1.3"}})
    if (bits & bit) names += (names.empty() ? "" : ",") + std::string(name);
  return names;
}

// Hands the entry's TLS to the library: encryption is then required, the server's certificate
// checked where the entry says so. False when the library refuses one of them.
bool setTls(MYSQL* mysql, const ServerTls& tls) {
  bool taken = true;
  const auto text = [&](mysql_option option, const std::string& value) {
    if (!value.empty()) taken = taken && mysql_optionsv(mysql, option, value.c_str()) == 0;
  };
  text(MYSQL_OPT_SSL_KEY, tls.key);
  text(MYSQL_OPT_SSL_CERT, tls.cert);
  text(MYSQL_OPT_SSL_CA, tls.ca);
  text(MYSQL_OPT_SSL_CAPATH, tls.caPath);
  text(MYSQL_OPT_SSL_CIPHER, tls.cipher);
  text(MYSQL_OPT_SSL_CRL, tls.crl);
  text(MYSQL_OPT_SSL_CRLPATH, tls.crlPath);
  text(MARIADB_OPT_TLS_PASSPHRASE, tls.keyPassword);
  text(MARIADB_OPT_TLS_PEER_FP, tls.peerFingerprint);
  text(MARIADB_OPT_TLS_PEER_FP_LIST, tls.peerFingerprintList);
  text(MARIADB_OPT_TLS_VERSION, tlsVersionNames(tls.versions));
  const my_bool on = 1;
  taken = taken && mysql_optionsv(mysql, MYSQL_OPT_SSL_ENFORCE, &on) == 0;
  if (tls.verifyServer) taken = taken && mysql_optionsv(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on) == 0;
  return taken;
}

constexpr const char* kNotEncrypted =
    "The data source asks for TLS, but the server login that reads the table could not be "
    "encrypted";

}  // namespace

struct ServerStream::Library {
  MYSQL* mysql = nullptr;
  MYSQL_RES* result = nullptr;
  MYSQL_ROW row = nullptr;
  unsigned long* lengths = nullptr;
};

ServerStream::ServerStream() : lib_(std::make_unique<Library>()) {}

ServerStream::~ServerStream() {
  if (!lib_->mysql) return;
  // Freeing a streaming result would read every row still to come; a read stopped early shuts
  // the socket instead, and the server drops the query when it next writes.
  if (lib_->result && !ended_) mariadb_cancel(lib_->mysql);
  if (lib_->result) mysql_free_result(lib_->result);
  mysql_close(lib_->mysql);
}

Status ServerStream::failure() const {
  MYSQL* mysql = lib_->mysql;
  const unsigned code = mysql_errno(mysql);
  // Worded as the ODBC driver words it, which is built on this library: the library's version
  // first, then the server's for an error of the server's (client errors are below 2000 + 1000).
  std::string text = std::string("[ma-") + mysql_get_client_info() + "]";
  if (code < CR_MIN_ERROR || code > CR_MAX_ERROR) {
    const char* server = mysql_get_server_info(mysql);
    if (server && *server) text += std::string("[") + server + "]";
  }
  text += mysql_error(mysql);
  // The library's words for a read that waited out its limit say nothing of the wait.
  if (code == CR_SERVER_LOST && stallSeconds_ > 0)
    text += " (nothing came from the server for " + std::to_string(stallSeconds_) +
            (stallSeconds_ == 1 ? " second)" : " seconds)");
  return Status::error(text, mysql_sqlstate(mysql), static_cast<int>(code));
}

Status ServerStream::open(const ServerLogin& login, int stallSeconds, const std::string& sql,
                          std::unique_ptr<ServerStream>* out) {
  out->reset();
  initLibraryOnce();
  std::unique_ptr<ServerStream> stream(new ServerStream);
  MYSQL* mysql = stream->lib_->mysql = mysql_init(nullptr);
  if (!mysql) return Status::error("The MariaDB client library could not start a connection");
  const unsigned connectTimeout = kConnectTimeoutSeconds;
  mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
  // The wait for each piece of the result, not for the whole of it: a server that keeps sending
  // is waited for as long as it takes.
  stream->stallSeconds_ = stallSeconds;
  if (stallSeconds > 0) {
    const unsigned stall = static_cast<unsigned>(stallSeconds);
    mysql_options(mysql, MYSQL_OPT_READ_TIMEOUT, &stall);
    mysql_options(mysql, MYSQL_OPT_WRITE_TIMEOUT, &stall);
  }
  if (!login.charset.empty()) mysql_options(mysql, MYSQL_SET_CHARSET_NAME, login.charset.c_str());
  // Where the entry asks for TLS the login is encrypted as the ODBC driver's is, or not made.
  const bool tls = login.tls.asked();
  if (tls && !setTls(mysql, login.tls))
    return Status::error(std::string(kNotEncrypted) + ": the MariaDB client library refused its TLS options");
  // No option file is read: the data source's entry says everything, as it does for ODBC.
  if (!mysql_real_connect(mysql, login.host.empty() ? nullptr : login.host.c_str(), login.user.c_str(),
                          login.password.c_str(), login.database.empty() ? nullptr : login.database.c_str(),
                          login.port, login.socket.empty() ? nullptr : login.socket.c_str(), 0)) {
    Status failed = stream->failure();
    if (tls && mysql_errno(mysql) == CR_SSL_CONNECTION_ERROR)
      failed = Status::error(std::string(kNotEncrypted) + ": " + failed.message(), failed.sqlState(), failed.nativeError());
    return failed;
  }
  // Never a login in the clear where the entry asks for TLS, whatever the library allowed.
  if (tls && !mysql_get_ssl_cipher(mysql)) return Status::error(std::string(kNotEncrypted) + ".");
  // The server's statement limit would end a long read that is making progress; the stall
  // limit above guards this connection instead.
  if (mysql_query(mysql, "SET SESSION max_statement_time = 0") != 0) return stream->failure();
  if (mysql_real_query(mysql, sql.data(), sql.size()) != 0) return stream->failure();
  stream->lib_->result = mysql_use_result(mysql);
  if (!stream->lib_->result) {
    if (mysql_errno(mysql) != 0) return stream->failure();
    // A statement without a result set.
    stream->ended_ = true;
  } else {
    stream->columns_ = static_cast<int>(mysql_num_fields(stream->lib_->result));
  }
  *out = std::move(stream);
  return Status();
}

bool ServerStream::next() {
  lib_->row = nullptr;
  lib_->lengths = nullptr;
  if (ended_ || !lib_->result) return false;
  lib_->row = mysql_fetch_row(lib_->result);
  if (!lib_->row) {
    ended_ = true;
    if (mysql_errno(lib_->mysql) != 0 && status_.ok()) status_ = failure();
    return false;
  }
  lib_->lengths = mysql_fetch_lengths(lib_->result);
  return true;
}

std::string ServerStream::columnName(int column) const {
  if (!lib_->result || column < 0 || column >= columns_) return {};
  const MYSQL_FIELD* field = mysql_fetch_field_direct(lib_->result, static_cast<unsigned>(column));
  return field && field->name ? field->name : "";
}

bool ServerStream::isNull(int column) const { return lib_->row && !lib_->row[column]; }

std::string_view ServerStream::field(int column) const {
  if (!lib_->row || !lib_->row[column]) return {};
  return {lib_->row[column], lib_->lengths[column]};
}

}  // namespace platform
