// celvane-identify against a library of the committed cell signals on both data sources: its
// CSV lines, its exit status and messages for files it cannot read, and a password that never
// shows.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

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
  EXPECT_EQ(svm.err, "");
  std::istringstream svmLines(svm.out);
  ASSERT_TRUE(std::getline(svmLines, first));
  ASSERT_TRUE(std::getline(svmLines, second));
  EXPECT_EQ(first.rfind("\"" + copy.string() + "\",S9,type 3,", 0), 0u) << first;
  EXPECT_EQ(second.rfind(background + ",,no match,0.", 0), 0u) << second;
  EXPECT_EQ(second.size(), background.size() + std::string(",,no match,0.000").size()) << "three decimals";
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

}  // namespace
