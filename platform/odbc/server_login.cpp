/*
 * Works out a server login from an ODBC connection string and the odbc.ini entry of the DSN it
 * names. serverLoginFor() parses the string once into a map, then looks up each setting under its
 * accepted names, in the map first and in the entry second. A setting found in neither ends as an
 * empty string, port 0 or a switch that is off.
 */
#include "platform/odbc/server_login.h"

#include <odbcinst.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <initializer_list>

namespace platform {

namespace {

std::string upper(std::string s) {
  // The cast matters because toupper() is undefined for the negative values that bytes above 127
  // can have as plain char.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// An option the driver reads as on: a number other than 0.
bool switchedOn(const std::string& value) { return std::strtol(value.c_str(), nullptr, 10) != 0; }

}  // namespace

bool ServerTls::asked() const {
  return verifyServer || force || !key.empty() || !cert.empty() || !ca.empty() || !caPath.empty() ||
         !cipher.empty() || !crl.empty() || !crlPath.empty() || !peerFingerprint.empty() ||
         !peerFingerprintList.empty() || !versions.empty();
}

// Walks the text one key and value at a time: "DSN=raman;PWD={a;b}}c}" gives DSN "raman" and PWD
// "a;b}c". A key is whatever stands before the next '=', so a leading "ODBC;" must already be gone
// or the first key would become "ODBC;DSN". Unbraced values keep their spaces; only keys are
// trimmed.
std::map<std::string, std::string> connectStringKeys(const std::string& text) {
  std::map<std::string, std::string> keys;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t equals = text.find('=', i);
    if (equals == std::string::npos) break;
    const std::string key = upper(trimmed(text.substr(i, equals - i)));
    std::string value;
    i = equals + 1;
    if (i < text.size() && text[i] == '{') {
      // A braced value ends at the first '}' that is not doubled.
      for (++i; i < text.size(); ++i) {
        if (text[i] == '}') {
          if (i + 1 < text.size() && text[i + 1] == '}') {
            value += '}';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        value += text[i];
      }
      // Text between the closing brace and the next ';' is skipped. With no ';' left, find() gives
      // npos and min() turns it into the end of the text, which stops the loop.
      i = std::min(text.find(';', i), text.size());
    } else {
      const std::size_t end = std::min(text.find(';', i), text.size());
      value = text.substr(i, end - i);
      i = end;
    }
    if (i < text.size()) ++i;  // the ';'
    if (!key.empty()) keys.emplace(key, value);
  }
  return keys;
}

std::string dataSourceEntry(const std::string& dsn, const std::string& key) {
  if (dsn.empty()) return {};
  char value[4096] = {};
  const int n = SQLGetPrivateProfileString(dsn.c_str(), key.c_str(), "", value, sizeof value, "odbc.ini");
  return n > 0 ? std::string(value, static_cast<std::size_t>(n)) : std::string();
}

ServerLogin serverLoginFor(const std::string& connectString) {
  const std::map<std::string, std::string> keys = connectStringKeys(connectString);
  const auto given = keys.find("DSN");
  const std::string dsn = given == keys.end() ? std::string() : given->second;
  // The first of `names` the string gives, else the first the entry gives.
  const auto value = [&](std::initializer_list<const char*> names) {
    // A key present in the string wins even when its value is empty, so "PWD=" gives an empty
    // password without asking the entry. Both names are tried here before the entry is read, so
    // USER in the string beats UID in the entry.
    for (const char* name : names)
      if (auto k = keys.find(name); k != keys.end()) return k->second;
    for (const char* name : names)
      if (std::string v = dataSourceEntry(dsn, name); !v.empty()) return v;
    return std::string();
  };
  ServerLogin login;
  login.host = value({"SERVER"});
  // A missing port is an empty text, which strtoul() reads as 0.
  login.port = static_cast<unsigned>(std::strtoul(value({"PORT"}).c_str(), nullptr, 10));
  login.socket = value({"SOCKET"});
  login.user = value({"UID", "USER"});
  login.password = value({"PWD", "PASSWORD"});
  login.charset = value({"CHARSET"});
  ServerTls& tls = login.tls;
  tls.key = value({"SSLKEY"});
  tls.cert = value({"SSLCERT"});
  tls.ca = value({"SSLCA"});
  tls.caPath = value({"SSLCAPATH"});
  tls.cipher = value({"SSLCIPHER"});
  tls.crl = value({"SSLCRL"});
  tls.crlPath = value({"SSLCRLPATH"});
  tls.keyPassword = value({"TLSKEYPWD"});
  tls.peerFingerprint = value({"TLSPEERFP", "SSLFP"});
  tls.peerFingerprintList = value({"TLSPEERFPLIST", "SSLFPLIST"});
  tls.versions = value({"TLSVERSION"});
  tls.verifyServer = switchedOn(value({"SSLVERIFY"}));
  tls.force = switchedOn(value({"FORCETLS"}));
  return login;
}

}  // namespace platform
