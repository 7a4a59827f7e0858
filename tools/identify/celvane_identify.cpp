// celvane-identify: identifies spectrum text files against the spectrum library of an ODBC data
// source, with the workstation's own identification code, and prints one CSV line per file:
//   file,ID,name,value
// "euclidean": the nearest stored spectrum and its distance ("%f"); "svm": the most probable
// class with the ID of its nearest stored spectrum and the probability ("%.3f"), or "no match"
// under the threshold (CELVANE_SVM_MIN_PROBABILITY). A file that cannot be read gives a message
// on stderr and a non-zero exit status; the others are still identified.

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "platform/odbc/connection_settings.h"
#include "identification/euclidean_search.h"
#include "identification/svm_identifier.h"
#include "formats/number_text.h"
#include "platform/odbc/odbc.h"
#include "formats/spectrum_text.h"

namespace {

constexpr int kExitUnreadableFile = 1;
constexpr int kExitUsage = 2;
constexpr int kExitDatabase = 3;
// Only the first 1404 lines of a spectrum file count; this bound stops a wrong file from
// filling memory.
constexpr std::size_t kMaxFileBytes = 16u << 20;

const char kUsage[] =
    "usage: celvane-identify --dsn NAME [--uid USER --pwd-file FILE] --method euclidean|svm FILE...\n";

struct Options {
  std::string dsn, uid, passwordFile, method;
  std::vector<std::string> files;
};

bool parse(int argc, char** argv, Options* o, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string* into) {
      if (i + 1 >= argc) return *error = arg + " needs a value", false;
      *into = argv[++i];
      return true;
    };
    if (arg == "--dsn") {
      if (!value(&o->dsn)) return false;
    } else if (arg == "--uid") {
      if (!value(&o->uid)) return false;
    } else if (arg == "--pwd-file") {
      if (!value(&o->passwordFile)) return false;
    } else if (arg == "--method") {
      if (!value(&o->method)) return false;
    } else if (arg == "--") {
      for (++i; i < argc; ++i) o->files.push_back(argv[i]);
    } else if (arg.rfind("--", 0) == 0) {
      return *error = "unknown option " + arg, false;
    } else {
      o->files.push_back(arg);
    }
  }
  if (o->dsn.empty()) return *error = "--dsn is required", false;
  if (o->method != "euclidean" && o->method != "svm") return *error = "--method must be euclidean or svm", false;
  if (o->files.empty()) return *error = "no spectrum file given", false;
  return true;
}

// The first line of the password file, without its line end.
bool readPassword(const std::string& path, std::string* password) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::getline(in, *password);
  if (!password->empty() && password->back() == '\r') password->pop_back();
  return true;
}

bool readSpectrumFile(const std::string& path, double* intensities) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string text(kMaxFileBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) return false;
  text.resize(static_cast<std::size_t>(in.gcount()));
  readSpectrumText(text, nullptr, intensities, identification::kComparedPoints);
  return true;
}

// One CSV field (RFC 4180): quoted, with quotes doubled, when it holds a comma, a quote or a line
// end.
std::string csv(const std::string& field) {
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!parse(argc, argv, &options, &error)) {
    std::cerr << "celvane-identify: " << error << "\n" << kUsage;
    return kExitUsage;
  }
  std::string password;
  if (!options.passwordFile.empty() && !readPassword(options.passwordFile, &password)) {
    std::cerr << "celvane-identify: cannot read the password file " << options.passwordFile << "\n";
    return kExitUsage;
  }
  // Only the keys given reach the driver; the rest comes from the data source's entry.
  std::string connect = "DSN=" + platform::connectStringValue(options.dsn);
  if (!options.uid.empty()) connect += ";UID=" + platform::connectStringValue(options.uid);
  if (!options.passwordFile.empty()) connect += ";PWD=" + platform::connectStringValue(password);
  platform::Connection db;
  // The same wait for the data source as the window's (CELVANE_DB_QUERY_TIMEOUT).
  db.setQueryTimeout(databaseQueryTimeoutSeconds());
  if (platform::Status s = db.open(connect); !s.ok()) {
    std::cerr << "celvane-identify: cannot open the data source " << options.dsn << ": " << s.message() << "\n";
    return kExitDatabase;
  }

  const double threshold = identification::minimumProbabilitySetting();
  identification::SvmIdentifier svm;
  int status = 0;
  std::vector<double> test(identification::kComparedPoints);
  for (const std::string& file : options.files) {
    if (!readSpectrumFile(file, test.data())) {
      std::cerr << "celvane-identify: cannot read " << file << "\n";
      status = kExitUnreadableFile;
      continue;
    }
    if (options.method == "euclidean") {
      identification::EuclideanMatch match;
      if (platform::Status s = identification::searchNearest(db, test.data(), &match); !s.ok()) {
        std::cerr << "celvane-identify: " << s.message() << "\n";
        return kExitDatabase;
      }
      if (!match.found) {
        std::cerr << "celvane-identify: the table data holds no spectrum\n";
        return kExitDatabase;
      }
      std::cout << csv(file) << ',' << csv(match.record.id) << ',' << csv(match.record.name) << ','
                << celvane::fixedText(match.distance) << '\n';
    } else {
      const identification::SvmIdentification result = svm.identify(db, test.data(), threshold);
      if (!result.ok) {
        std::cerr << "celvane-identify: " << result.message << "\n";
        return kExitDatabase;
      }
      const identification::ClassMatch& best = result.classes.front();
      std::cout << csv(file) << ',' << csv(result.noMatch ? std::string() : best.id) << ','
                << csv(result.noMatch ? identification::kNoMatch : best.name) << ','
                << celvane::fixedText(best.probability, 3) << '\n';
    }
    std::cout.flush();
  }
  return status;
}
