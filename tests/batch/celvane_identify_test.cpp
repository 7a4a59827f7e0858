// celvane-identify against a library of the committed cell signals on both data sources: its
// CSV lines, its exit status and messages for files it cannot read, and a password that never
// shows.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
  EXPECT_EQ(svm.err, "");
  std::istringstream svmLines(svm.out);
  ASSERT_TRUE(std::getline(svmLines, first));
  ASSERT_TRUE(std::getline(svmLines, second));
  EXPECT_EQ(first.rfind("\"" + copy.string() + "\",S9,type 3,", 0), 0u) << first;
  EXPECT_EQ(second.rfind(background + ",,no match,0.", 0), 0u) << second;
  EXPECT_EQ(second.size(), background.size() + std::string(",,no match,0.000").size()) << "three decimals";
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
  EXPECT_NE(run.err.find("celvane-identify: cannot identify " + picture + ": The file " + picture +
                         " is neither JCAMP-DX nor spectrum text"),
            std::string::npos)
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

INSTANTIATE_TEST_SUITE_P(Backends, BatchTest, testsupport::allBackends(), testsupport::backendParamName);

}  // namespace
