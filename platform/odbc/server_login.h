#pragma once
// Reading an ODBC connection string and a data source's entry, for the one place that logs in
// to a server beside ODBC (server_stream.h): which server, port, database, user and password the
// driver took. Values given in the connection string win over the entry's, as the drivers have
// it. The results hold a password: they are kept in memory only, never logged or written.

#include <map>
#include <string>

namespace platform {

// The keys of `connectString` ("DSN=raman;UID=root;PWD={a;b}"), upper-cased, each with its
// value: a braced value loses its braces and has every "}}" read as "}". A key given twice keeps
// its first value, as the driver manager does.
std::map<std::string, std::string> connectStringKeys(const std::string& connectString);

// The value of `key` in the entry of user or system data source `dsn` (odbc.ini, as unixODBC
// finds it through ODBCINI and ODBCSYSINI); "" when the entry or the key is missing.
std::string dataSourceEntry(const std::string& dsn, const std::string& key);

// The TLS a data source's entry asks of its connections, under the MariaDB driver's keys: files
// and paths as the entry names them, "" where it names none.
struct ServerTls {
  std::string key, cert, ca, caPath, cipher, crl, crlPath;  // SSLKEY, SSLCERT, SSLCA, ...
  std::string keyPassword;                                   // TLSKEYPWD
  std::string peerFingerprint, peerFingerprintList;          // TLSPEERFP (SSLFP), TLSPEERFPLIST (SSLFPLIST)
  std::string versions;                                      // TLSVERSION, as the entry writes it
  bool verifyServer = false;                                 // SSLVERIFY
  bool force = false;                                        // FORCETLS
  // Whether any of it is asked: then the connection must be encrypted or not be made.
  bool asked() const;
};

// Where and as whom a connection to a database server logged in.
struct ServerLogin {
  std::string host;      // name or address; "localhost" means the socket
  unsigned port = 0;     // 0: the client library's default
  std::string socket;    // a socket path, when the entry names one
  std::string database;  // the current database of the connection
  std::string user;
  std::string password;
  std::string charset;   // the entry's CHARSET, "" for the library's default
  ServerTls tls;
};

// The login of a connection opened with `connectString` (without the framework's "ODBC;"):
// SERVER, PORT, SOCKET, UID/USER, PWD/PASSWORD, CHARSET and the TLS keys from the string, else
// from the entry of its DSN; `database` is left to the caller, who asks the connection for it.
ServerLogin serverLoginFor(const std::string& connectString);

}  // namespace platform
