// celvane-identify: identifies spectrum files against the spectrum library of an ODBC data
// source, with the workstation's own identification methods (identification/methods.h), and
// prints one CSV line per file: file,ID,name,value, the first row of the method's result. A file
// that cannot be read or is no spectrum the methods can take gives a message on stderr and exit
// status 1; the others are still identified. The manual page is docs/celvane-identify.1.

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "formats/number_text.h"
#include "formats/spectrum_file.h"
#include "formats/spectrum_text.h"
#include "identification/methods.h"
#include "identification/nearest_spectrum.h"
#include "platform/odbc/connection_settings.h"
#include "platform/odbc/odbc.h"

namespace {

constexpr int kExitUnusableFile = 1;
constexpr int kExitUsage = 2;
constexpr int kExitDatabase = 3;

using Methods = std::vector<std::unique_ptr<identification::IdentificationMethod>>;

// "euclidean|svm", or with another separator "euclidean or svm".
std::string methodNames(const Methods& methods, const char* between, const char* last) {
  std::string names;
  for (std::size_t k = 0; k < methods.size(); ++k) {
    if (k > 0) names += k + 1 == methods.size() ? last : between;
    names += methods[k]->info().commandName;
  }
  return names;
}

std::string usage(const Methods& methods) {
  return "usage: celvane-identify --dsn NAME [--uid USER --pwd-file FILE] --method " + methodNames(methods, "|", "|") +
         " [--header] FILE...\n"
         "       celvane-identify --help | --version\n";
}

// `text` in lines of at most kHelpWidth columns, each after `indent` blanks.
constexpr std::size_t kHelpWidth = 94;
std::string wrapped(const std::string& text, std::size_t indent) {
  std::string out, line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (!line.empty() && indent + line.size() + 1 + word.size() > kHelpWidth) {
      out += std::string(indent, ' ') + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  if (!line.empty()) out += std::string(indent, ' ') + line + "\n";
  return out;
}

std::string help(const Methods& methods) {
  std::string text = usage(methods) +
                     "\nIdentifies spectrum files (JCAMP-DX or spectrum text) against the spectra stored in the\n"
                     "table data of an ODBC data source and prints one CSV line per file: file,ID,name,value.\n\n"
                     "  --dsn NAME       the data source (see odbc.ini)\n"
                     "  --uid USER       the user name, over the data source's own\n"
                     "  --pwd-file FILE  a file whose first line is the password (never printed)\n"
                     "  --method NAME    the identification method:\n";
  std::string valueNames;
  for (const auto& method : methods) {
    text += wrapped(std::string(method->info().commandName) + ": " + method->info().summary, 21);
    valueNames += std::string(valueNames.empty() ? "" : ", ") + method->info().valueName + " for " + method->info().commandName;
  }
  text += "  --header         print a first line naming the columns: file,ID,name and the value's name\n" +
          wrapped("(" + valueNames + ")", 19) +
          "  --help           print this help and exit\n"
      "  --version        print the version and exit\n\n"
      "Exit status: 0 when every file was identified, 1 when a file could not be read or is not a\n"
      "spectrum (the others are still identified), 2 for wrong arguments, 3 when\n"
      "the data source cannot be opened or read or the library cannot be used.\n"
      "See the manual page celvane-identify(1).\n";
  return text;
}

struct Options {
  std::string dsn, uid, passwordFile, method;
  bool header = false, help = false, version = false;
  std::vector<std::string> files;
};

bool parse(int argc, char** argv, const Methods& methods, Options* o, std::string* error) {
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
    } else if (arg == "--header") {
      o->header = true;
    } else if (arg == "--help") {
      o->help = true;
    } else if (arg == "--version") {
      o->version = true;
    } else if (arg == "--") {
      for (++i; i < argc; ++i) o->files.push_back(argv[i]);
    } else if (arg.rfind("--", 0) == 0) {
      return *error = "unknown option " + arg, false;
    } else {
      o->files.push_back(arg);
    }
  }
  if (o->help || o->version) return true;
  if (o->dsn.empty()) return *error = "--dsn is required", false;
  bool known = false;
  for (const auto& method : methods) known = known || o->method == method->info().commandName;
  if (!known) return *error = "--method must be " + methodNames(methods, ", ", " or "), false;
  if (o->files.empty()) return *error = "no spectrum file given", false;
  return true;
}

// The test spectrum file at host path `path`: its first compared intensities into
// `intensities` and their abscissae into `axis`, in the file's order (0 where it has none), and
// all its points into `whole`.
// False, with the message, for a file that cannot be read or is not a spectrum.
bool readTestSpectrum(const std::string& path, std::vector<double>* intensities, std::vector<double>* axis,
                      SpectrumPoints* whole, std::string* message) {
  const celvane::Expected<celvane::LoadedSpectrum> file =
      celvane::loadSpectrum(path, celvane::SpectrumLoadOptions::batchCommand());
  if (!file) {
    *message = file.status().code() == celvane::StatusCode::kCannotRead ? "cannot read " + path : file.message();
    return false;
  }
  const std::size_t n = std::min(file->y.size(), intensities->size());
  std::fill(std::copy_n(file->y.begin(), n, intensities->begin()), intensities->end(), 0.0);
  std::fill(std::copy_n(file->x.begin(), n, axis->begin()), axis->end(), 0.0);
  whole->x = file->x;
  whole->y = file->y;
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
  Methods methods = identification::makeIdentificationMethods();
  Options options;
  std::string error;
  if (!parse(argc, argv, methods, &options, &error)) {
    std::cerr << "celvane-identify: " << error << "\n" << usage(methods);
    return kExitUsage;
  }
  if (options.help) {
    std::cout << help(methods);
    return 0;
  }
  if (options.version) {
    std::cout << "celvane-identify " << CELVANE_VERSION << "\n";
    return 0;
  }
  identification::IdentificationMethod* method = nullptr;
  for (const auto& m : methods)
    if (options.method == m->info().commandName) method = m.get();

  // Only the keys given reach the driver; the rest comes from the data source's entry.
  std::vector<ConnectValue> keys = {{"DSN", options.dsn, "the data source name"}};
  if (!options.uid.empty()) keys.push_back({"UID", options.uid, "the user name"});
  if (!options.passwordFile.empty()) {
    celvane::Expected<std::string> password = readPasswordFile(options.passwordFile);
    if (!password) {
      std::cerr << "celvane-identify: " << password.message() << "\n";
      return kExitUsage;
    }
    keys.push_back({"PWD", std::move(*password), "the password"});
  }
  const celvane::Expected<std::string> connect = connectStringFor(options.dsn, keys);
  platform::Connection db;
  // The same wait for the data source as the window's (CELVANE_DB_QUERY_TIMEOUT).
  db.setQueryTimeout(databaseQueryTimeoutSeconds());
  const platform::Status opened = connect ? db.open(*connect) : platform::Status::error(connect.message());
  if (!opened.ok()) {
    std::cerr << "celvane-identify: cannot open the data source " << options.dsn << ": " << opened.message()
              << "\n";
    return kExitDatabase;
  }

  if (options.header) std::cout << "file,ID,name," << method->info().valueName << '\n';
  int status = 0;
  std::vector<double> intensities(identification::kComparedPoints), testAxis(identification::kComparedPoints);
  SpectrumPoints whole;
  for (const std::string& file : options.files) {
    std::string refusal;
    if (!readTestSpectrum(file, &intensities, &testAxis, &whole, &refusal)) {
      std::cerr << "celvane-identify: " << refusal << "\n";
      status = kExitUnusableFile;
      continue;
    }
    identification::TestSpectrum test;
    test.intensities = intensities;
    test.x = whole.x;
    test.y = whole.y;
    // A number too large for a double is the test file's fault, not the library's: that file
    // is left out and the others go on.
    if (const int point = identification::firstNonFinitePoint(intensities.data()); point >= 0) {
      std::cerr << "celvane-identify: cannot identify " << file << ": the intensity of its point " << point + 1
                << " is not a finite number\n";
      status = kExitUnusableFile;
      continue;
    }
    const celvane::Expected<identification::Identification> result = method->identify(db, test, nullptr);
    if (!result) {
      std::cerr << "celvane-identify: " << result.message() << "\n";
      return kExitDatabase;
    }
    if (result->rows.empty()) {
      std::cerr << "celvane-identify: " << (result->note.empty() ? "the table data holds no spectrum" : result->note)
                << "\n";
      return kExitDatabase;
    }
    if (!result->note.empty()) std::cerr << "celvane-identify: " << result->note << "\n";
    const identification::RankedRow& first = result->rows.front();
    std::cout << csv(file) << ',' << csv(first.id) << ',' << csv(first.name) << ','
              << celvane::fixedText(first.value, result->decimals) << '\n';
    // A method that pairs the points index by index says where the abscissae differ.
    if (method->info().comparesIndexByIndex && result->shown) {
      if (identification::comparedAbscissaeDiffer(testAxis, *result->shown))
        std::cerr << "celvane-identify: " << file << ": the abscissae differ from those of the stored spectrum "
                  << first.id << "; they were compared index by index\n";
    }
    std::cout.flush();
  }
  return status;
}
