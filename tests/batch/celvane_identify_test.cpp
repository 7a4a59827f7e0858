// celvane-identify against a library of the committed cell signals on both data sources: its
// CSV lines, its exit status and messages for files it cannot read, and a password that never
// shows.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/test_database.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Backend;

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string shellQuoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

struct CommandRun {
  int exitStatus = -1;
  std::string out, err;
};

CommandRun runIdentify(const std::vector<std::string>& args, const fs::path& folder) {
  std::string command = shellQuoted(CELVANE_IDENTIFY);
  for (const std::string& a : args) command += " " + shellQuoted(a);
  const fs::path err = folder / "stderr.txt";
  command += " 2>" + shellQuoted(err.string());
  CommandRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = fileText(err);
  return run;
}

class BatchTest : public testsupport::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    if (!db_) return;
    setenv("XDG_CACHE_HOME", (db_->folder() + "/cache").c_str(), 1);
    unsetenv("CELVANE_SVM_MIN_PROBABILITY");
    for (int file = 1; file <= 60; ++file) {
      testsupport::DataRow row;
      row.id = "S" + std::to_string(file);
      row.name = "type " + std::to_string((file - 1) % 6 + 1);
      row.raman = fileText(fs::path("data/rm_signal") / (std::to_string(file) + ".txt"));
      ASSERT_TRUE(db_->insertRow(row).ok());
    }
  }

  // --dsn and, on MariaDB, --uid and --pwd-file with the right password.
  std::vector<std::string> login() {
    std::vector<std::string> args = {"--dsn", db_->dataSourceName()};
    if (db_->backend() == Backend::kMariaDb) {
      const fs::path file = fs::path(db_->folder()) / "password";
      std::ofstream(file) << db_->password() << "\n";
      args.insert(args.end(), {"--uid", "root", "--pwd-file", file.string()});
    }
    return args;
  }
};

TEST_P(BatchTest, EachMethodPrintsOneCsvLinePerFileAndFailsForFilesItCannotRead) {
  const fs::path folder = db_->folder();
  // A copy of S9 under a name that needs quoting, the slide background, and a missing file.
  const fs::path copy = folder / "cell, copy.txt";
  std::ofstream(copy, std::ios::binary) << fileText("data/rm_signal/9.txt");
  const std::string background = fs::absolute("data/base.txt").string();
  const std::string missing = (folder / "absent.txt").string();

  std::vector<std::string> args = login();
  args.insert(args.end(), {"--method", "euclidean", copy.string(), missing, background});
  CommandRun euclidean = runIdentify(args, folder);
  EXPECT_EQ(euclidean.exitStatus, 1);
  EXPECT_EQ(euclidean.err, "celvane-identify: cannot read " + missing + "\n");
  std::istringstream lines(euclidean.out);
  std::string first, second, extra;
  ASSERT_TRUE(std::getline(lines, first));
  EXPECT_EQ(first, "\"" + copy.string() + "\",S9,type 3,0.000000");
  ASSERT_TRUE(std::getline(lines, second));
  EXPECT_EQ(second.rfind(background + ",S", 0), 0u) << second;
  EXPECT_FALSE(std::getline(lines, extra)) << extra;

  args = login();
  args.insert(args.end(), {"--method", "svm", copy.string(), background});
  CommandRun svm = runIdentify(args, folder);
  EXPECT_EQ(svm.exitStatus, 0) << svm.err;
  // The library's training note for each file.
  std::istringstream notes(svm.err);
  for (std::string note; std::getline(notes, note);) EXPECT_EQ(note.rfind("celvane-identify: trained on 10 of 10 rows of ", 0), 0u) << note;
  std::istringstream svmLines(svm.out);
  ASSERT_TRUE(std::getline(svmLines, first));
  ASSERT_TRUE(std::getline(svmLines, second));
  EXPECT_EQ(first.rfind("\"" + copy.string() + "\",S9,type 3,", 0), 0u) << first;
  EXPECT_EQ(second, background + ",,no match (farther from the library than 99 % of its own spectra),0.000");
}

TEST_P(BatchTest, CorrelationNamesByAbscissaTellsWhatTheLibraryCannotKnowAndRefusesNonSpectra) {
  const fs::path folder = db_->folder();
  // S9 with its points in descending order, as some instruments write them.
  std::istringstream stored(fileText("data/rm_signal/9.txt"));
  std::vector<std::string> points;
  for (std::string line; std::getline(stored, line);) points.push_back(line);
  const fs::path descending = folder / "descending.txt";
  {
    std::ofstream out(descending, std::ios::binary);
    for (auto p = points.rbegin(); p != points.rend(); ++p) out << *p << "\n";
  }
  const std::string background = fs::absolute("data/base.txt").string();
  const std::string picture = fs::absolute("data/cell.bmp").string();

  std::vector<std::string> args = login();
  args.insert(args.end(), {"--method", "correlation", "--header", descending.string(), picture, background});
  CommandRun run = runIdentify(args, folder);
  EXPECT_EQ(run.exitStatus, 1) << run.err;
  EXPECT_NE(run.err.find("celvane-identify: The file " + picture + " is not a spectrum"), std::string::npos)
      << run.err;
  std::istringstream lines(run.out);
  std::string header, first, second, extra;
  ASSERT_TRUE(std::getline(lines, header));
  EXPECT_EQ(header, "file,ID,name,HQI");
  ASSERT_TRUE(std::getline(lines, first));
  // Its own stored spectrum is its best hit: r = 1 up to the rounding of the axis' reversal.
  EXPECT_EQ(first.rfind(descending.string() + ",S9,type 3,", 0), 0u) << first;
  EXPECT_GT(std::atof(first.substr(first.rfind(',') + 1).c_str()), 99.5) << first;
  ASSERT_TRUE(std::getline(lines, second));
  EXPECT_EQ(second, background + ",,no match (farther from the library than 99 % of its own spectra),0.00");
  EXPECT_FALSE(std::getline(lines, extra)) << extra;
}

// "SVM" on the library that "Correlation" searches, through new processes: a cell on another
// axis named, bands no class has and a mix of two types flagged, a class of three named with its
// size on stderr; the library trained by the first call and answered from its cache file after.
TEST_P(BatchTest, SvmNamesByAbscissaRefusesWhatTheLibraryCannotKnowAndFlagsAMixture) {
  const fs::path folder = db_->folder();
  // Three rows of a class of its own: signal 60 with a band of its own at 2200 cm-1.
  std::istringstream stored(fileText("data/rm_signal/60.txt"));
  std::vector<std::pair<double, double>> s60;
  for (double x, y; stored >> x >> y;) s60.emplace_back(x, y);
  for (int n = 1; n <= 3; ++n) {
    std::string text;
    char line[64];
    for (const auto& [x, y] : s60) {
      const double d = (x - 2200) / 6;
      std::snprintf(line, sizeof line, "%.2f\t%.1f\r\n", x, y + (3000.0 + 200 * n) / (1 + d * d));
      text += line;
    }
    testsupport::DataRow row;
    row.id = "T" + std::to_string(n);
    row.name = "tagged";
    row.raman = text;
    ASSERT_TRUE(db_->insertRow(row).ok());
  }
  // S14 (type 2) on 1200 points from 2000 down to 300 cm-1, interpolated, twice as strong on a
  // sloping background, with LF line ends.
  std::istringstream s14stream(fileText("data/rm_signal/14.txt"));
  std::vector<double> x14, y14;
  for (double x, y; s14stream >> x >> y;) x14.push_back(x), y14.push_back(y);
  std::string other;
  for (int k = 0; k < 1200; ++k) {
    const double x = 2000 - 1700.0 * k / 1199;
    std::size_t i = 1;
    while (x14[i] < x) ++i;
    const double t = (x - x14[i - 1]) / (x14[i] - x14[i - 1]);
    other += std::to_string(x) + "\t" + std::to_string(2 * (y14[i - 1] + t * (y14[i] - y14[i - 1])) + 3000 * (x - 300) / 1700) + "\n";
  }
  const fs::path axis = folder / "other-axis.txt", foreign = folder / "foreign.txt", mixed = folder / "mixed.txt";
  std::ofstream(axis, std::ios::binary) << other;
  // Bands no class has, on the stored axis; seven parts of S3 (type 3) to three of S6 (type 6).
  std::istringstream s3stream(fileText("data/rm_signal/3.txt")), s6stream(fileText("data/rm_signal/6.txt"));
  {
    std::ofstream out(foreign, std::ios::binary), mix(mixed, std::ios::binary);
    std::size_t i = 0;
    for (double x, y3, x6, y6; s3stream >> x >> y3 && s6stream >> x6 >> y6; ++i) {
      double y = 600 + static_cast<double>((i * 7919) % 61);
      for (const double c : {520.0, 780.0, 1160.0, 1880.0, 2230.0}) y += 4000 / (1 + (x - c) * (x - c) / 36);
      out << x << '\t' << y << "\r\n";
      mix << x << '\t' << 0.3 * y3 + 0.7 * y6 << "\r\n";
    }
  }

  std::vector<std::string> args = login();
  args.insert(args.end(), {"--method", "svm", axis.string(), foreign.string(), mixed.string()});
  const std::string cache = db_->backend() == Backend::kSqlite ? folder.string() + "/raman.db.open-set" : "";
  for (int call = 0; call < 2; ++call) {
    SCOPED_TRACE(call);
    const CommandRun run = runIdentify(args, folder);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    std::istringstream lines(run.out);
    std::string first, second, third;
    ASSERT_TRUE(std::getline(lines, first) && std::getline(lines, second) && std::getline(lines, third)) << run.out;
    EXPECT_EQ(first.rfind(axis.string() + ",S", 0), 0u) << first;
    EXPECT_NE(first.find(",type 2,"), std::string::npos) << first;
    EXPECT_EQ(second.rfind(foreign.string() + ",,no match (farther from the library than 99 % of its own spectra),0.", 0), 0u)
        << second;
    EXPECT_EQ(third.rfind(mixed.string() + ",,possible mixture of type 6 and type 3,0.", 0), 0u) << third;
    EXPECT_NE(run.err.find("3 of 3 rows of \"tagged\""), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("(\"tagged\" has only 3)\n"), std::string::npos) << run.err;
  }
  // The second call answered from the cache file the first one wrote, without training.
  if (!cache.empty()) {
    ASSERT_TRUE(fs::exists(cache));
    const auto written = fs::last_write_time(cache);
    ASSERT_EQ(runIdentify(args, folder).exitStatus, 0);
    EXPECT_EQ(fs::last_write_time(cache), written);
  }
}

// The lines of a spectrum text file with `separator` for its TAB and `end` for its CR LF, each
// abscissa moved by `shift`.
std::string rewritten(const std::string& text, const std::string& separator, const std::string& end, double shift = 0) {
  std::istringstream lines(text);
  std::string out;
  for (double x, y; lines >> x >> y;) {
    std::ostringstream line;
    line.precision(10);
    line << x + shift << separator << y << end;
    out += line.str();
  }
  return out;
}

TEST_P(BatchTest, FilesAreReadByContentAndWhatIsNoSpectrumIsThatFilesError) {
  const fs::path folder = db_->folder();
  const std::string s9 = fileText("data/rm_signal/9.txt");
  // S9 as JCAMP-DX under a .txt name, as comma-separated lines with LF, on an axis moved by
  // 5 cm-1, and a file that says hello.
  const fs::path jcamp = folder / "s9-jcamp.txt", comma = folder / "s9.csv", moved = folder / "s9-moved.txt",
                 hello = folder / "hello.txt";
  std::ofstream(jcamp, std::ios::binary) << "##TITLE=S9\r\n##JCAMP-DX=4.24\r\n##XYPOINTS=(XY..XY)\r\n"
                                         << rewritten(s9, ", ", "\r\n") << "##END=\r\n";
  std::ofstream(comma, std::ios::binary) << rewritten(s9, ",", "\n");
  std::ofstream(moved, std::ios::binary) << rewritten(s9, "\t", "\r\n", 5);
  std::ofstream(hello, std::ios::binary) << "hello\n";

  std::vector<std::string> args = login();
  args.insert(args.end(), {"--method", "euclidean", jcamp.string(), hello.string(), comma.string(), moved.string()});
  const CommandRun run = runIdentify(args, folder);
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.out, jcamp.string() + ",S9,type 3,0.000000\n" + comma.string() + ",S9,type 3,0.000000\n" +
                         moved.string() + ",S9,type 3,0.000000\n");
  EXPECT_EQ(run.err, "celvane-identify: The file " + hello.string() +
                         " is not a spectrum: line 1: no line begins with a number\n"
                         "celvane-identify: " + moved.string() +
                         ": the abscissae differ from those of the stored spectrum S9; they were compared "
                         "index by index\n");
}

TEST_P(BatchTest, BadArgumentsAndAWrongLoginAreRefusedWithoutShowingThePassword) {
  const fs::path folder = db_->folder();
  const std::string test = fs::absolute("data/rm_signal/1.txt").string();
  CommandRun noMethod = runIdentify({"--dsn", db_->dataSourceName(), test}, folder);
  EXPECT_EQ(noMethod.exitStatus, 2);
  EXPECT_NE(noMethod.err.find("usage: celvane-identify"), std::string::npos);
  EXPECT_EQ(noMethod.out, "");

  const std::string secret = "Not-the-password-42";
  const fs::path file = folder / "wrong-password";
  std::ofstream(file) << secret << "\n";
  CommandRun wrong = runIdentify({"--dsn", db_->backend() == Backend::kMariaDb ? db_->dataSourceName() : "no_such_source",
                           "--uid", "root", "--pwd-file", file.string(), "--method", "svm", test},
                          folder);
  EXPECT_EQ(wrong.exitStatus, 3);
  EXPECT_NE(wrong.err.find("cannot open the data source"), std::string::npos) << wrong.err;
  EXPECT_EQ(wrong.err.find(secret), std::string::npos) << wrong.err;
  EXPECT_EQ(wrong.out.find(secret), std::string::npos);
}

// A value read from the password file or typed as the user name can neither point the data
// source at another database file nor create one: the SQLite driver takes no braces, so such a
// value is refused; MariaDB's driver keeps it whole, and the server refuses the login.
TEST_P(BatchTest, APasswordOrUserCanNeitherRedirectNorCreateADatabaseFile) {
  const fs::path folder = db_->folder();
  std::string unavailable, failure;
  auto other = testsupport::TestDatabase::create(Backend::kSqlite, {}, &unavailable, &failure);
  ASSERT_TRUE(other) << failure;
  testsupport::DataRow row;
  row.id = "elsewhere";
  row.raman = fileText("data/rm_signal/9.txt");
  ASSERT_TRUE(other->insertRow(row).ok());
  const std::string otherFile = other->folder() + "/raman.db";
  const std::string missing = (folder / "created.db").string();
  const std::string test = fs::absolute("data/rm_signal/9.txt").string();

  for (const std::string& target : {otherFile, missing}) {
    SCOPED_TRACE(target);
    const std::string keys = "x;Database=" + target + ";";
    const fs::path passwordFile = folder / "password";
    std::ofstream(passwordFile) << keys << "\n";
    const std::vector<std::vector<std::string>> logins = {
        {"--uid", "root", "--pwd-file", passwordFile.string()},
        {"--uid", keys, "--pwd-file", passwordFile.string()},
    };
    for (const std::vector<std::string>& login : logins) {
      std::vector<std::string> args = {"--dsn", db_->dataSourceName()};
      args.insert(args.end(), login.begin(), login.end());
      args.insert(args.end(), {"--method", "svm", test});
      const CommandRun run = runIdentify(args, folder);
      EXPECT_EQ(run.exitStatus, 3) << run.out << run.err;
      EXPECT_EQ(run.out, "");
      EXPECT_NE(run.err.find("cannot open the data source " + db_->dataSourceName()), std::string::npos) << run.err;
      if (db_->backend() == Backend::kSqlite) {
        EXPECT_NE(run.err.find(login[1] == "root" ? "the password holds" : "the user name holds"), std::string::npos)
            << run.err;
      }
      // The password is never shown (a server may well name the user it refused).
      if (login[1] == "root") {
        EXPECT_EQ(run.err.find(target), std::string::npos) << run.err;
      }
      EXPECT_FALSE(fs::exists(missing));
      EXPECT_FALSE(fs::exists(missing + "}"));
      EXPECT_FALSE(fs::exists(otherFile + ".open-set")) << "a library was trained on the other database";
    }
  }
}

TEST_P(BatchTest, APasswordFileIsReadToItsFirstLineEndWithinABound) {
  const fs::path folder = db_->folder();
  const std::string test = fs::absolute("data/rm_signal/1.txt").string();
  struct Case {
    std::string file;
    const char* says;
  };
  const Case cases[] = {
      {"/dev/zero", "has no line end within its first 4096 bytes"},
      {folder.string(), "is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const CommandRun run = runIdentify(
        {"--dsn", db_->dataSourceName(), "--uid", "root", "--pwd-file", c.file, "--method", "euclidean", test}, folder);
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, "celvane-identify: the password file " + c.file + " " + c.says + "\n");
    EXPECT_EQ(run.out, "");
  }
}

TEST_P(BatchTest, ATestFileWithANumberTooLargeIsThatFilesErrorAndTheOthersAreStillIdentified) {
  const fs::path folder = db_->folder();
  const fs::path copy = folder / "copy.txt";
  std::ofstream(copy, std::ios::binary) << fileText("data/rm_signal/9.txt");
  // The third line's intensity has 400 digits: more than a double holds.
  std::string text = fileText("data/rm_signal/4.txt");
  std::size_t third = 0;
  for (int line = 0; line < 2; ++line) third = text.find("\r\n", third) + 2;
  text.insert(text.find('\t', third) + 1, std::string(400, '9'));
  const fs::path huge = folder / "huge.txt";
  std::ofstream(huge, std::ios::binary) << text;

  for (const auto& [method, value] : {std::pair{"euclidean", "distance"}, std::pair{"svm", "probability"}}) {
    SCOPED_TRACE(method);
    std::vector<std::string> args = login();
    args.insert(args.end(), {"--method", method, "--header", huge.string(), copy.string()});
    const CommandRun run = runIdentify(args, folder);
    EXPECT_EQ(run.exitStatus, 1);
    // Refused as it is read, at its line, the number shown by its first 24 characters.
    // (the methods by abscissa add the library's training note)
    EXPECT_EQ(run.err.rfind("celvane-identify: The file " + huge.string() + " is not a spectrum: line 3: '" +
                                std::string(24, '9') + "...' is not a finite number\n", 0),
              0u) << run.err;
    std::istringstream lines(run.out);
    std::string header, first, extra;
    ASSERT_TRUE(std::getline(lines, header));
    EXPECT_EQ(header, std::string("file,ID,name,") + value);
    ASSERT_TRUE(std::getline(lines, first));
    EXPECT_EQ(first.rfind(copy.string() + ",S9,type 3,", 0), 0u) << first;
    EXPECT_FALSE(std::getline(lines, extra)) << extra;
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, BatchTest, testsupport::allBackends(), testsupport::backendParamName);

// The wait for the data source is the window's setting: with the table locked by another client,
// CELVANE_DB_QUERY_TIMEOUT=1 ends the command within seconds rather than after the default 30.
class BatchTimeoutTest : public BatchTest {};

TEST_P(BatchTimeoutTest, TakesTheWindowsQueryTimeout) {
  platform::Connection locker;
  ASSERT_TRUE(locker.open(db_->connectString()).ok());
  ASSERT_TRUE(locker.execute("lock tables data write").ok());
  setenv("CELVANE_DB_QUERY_TIMEOUT", "1", 1);
  std::vector<std::string> args = login();
  args.insert(args.end(), {"--method", "euclidean", fs::absolute("data/rm_signal/1.txt").string()});
  const auto start = std::chrono::steady_clock::now();
  const CommandRun run = runIdentify(args, db_->folder());
  const auto took = std::chrono::steady_clock::now() - start;
  unsetenv("CELVANE_DB_QUERY_TIMEOUT");
  EXPECT_EQ(run.exitStatus, 3);
  EXPECT_NE(run.err.find("nothing came from the server for 1 second"), std::string::npos) << run.err;
  EXPECT_LT(took, std::chrono::seconds(15));
  EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(Server, BatchTimeoutTest, ::testing::Values(Backend::kMariaDb),
                         testsupport::backendParamName);

// The words of `text` that are options ("--dsn"), each once, in order.
std::vector<std::string> optionsIn(const std::string& text) {
  std::vector<std::string> options;
  for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 2)) {
    std::size_t end = at + 2;
    while (end < text.size() && (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-')) ++end;
    const std::string option = text.substr(at, end - at);
    if (option.size() > 2 && std::find(options.begin(), options.end(), option) == options.end()) options.push_back(option);
    at = end - 2;
  }
  return options;
}

TEST(BatchCommand, HelpAndVersionAnswerWithoutADataSourceAndTheManualPageHasEveryOption) {
  const fs::path folder = fs::temp_directory_path();
  const CommandRun help = runIdentify({"--help"}, folder);
  EXPECT_EQ(help.exitStatus, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.out.rfind("usage: celvane-identify --dsn NAME", 0), 0u) << help.out;
  for (const char* method : {"euclidean: ", "svm: "}) EXPECT_NE(help.out.find(method), std::string::npos) << method;
  const std::vector<std::string> options = optionsIn(help.out);
  EXPECT_EQ(options, (std::vector<std::string>{"--dsn", "--uid", "--pwd-file", "--method", "--header", "--help",
                                               "--version"}));

  const CommandRun version = runIdentify({"--version"}, folder);
  EXPECT_EQ(version.exitStatus, 0);
  EXPECT_EQ(version.out, std::string("celvane-identify ") + CELVANE_VERSION + "\n");

  // The manual page, its dashes unescaped, names every option the help names.
  std::string manual = fileText("docs/celvane-identify.1");
  ASSERT_FALSE(manual.empty());
  for (std::size_t at = manual.find("\\-"); at != std::string::npos; at = manual.find("\\-", at)) manual.erase(at, 1);
  const std::vector<std::string> documented = optionsIn(manual);
  for (const std::string& option : options)
    EXPECT_NE(std::find(documented.begin(), documented.end(), option), documented.end()) << option;
  for (const char* method : {"euclidean", "svm"}) EXPECT_NE(manual.find(method), std::string::npos) << method;
}

}  // namespace
