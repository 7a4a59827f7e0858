// The connection strings of the Open dialog and the batch command, for drivers that keep braces
// and for drivers that do not, and the reading of password files.

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/odbc/connection_settings.h"
#include "tests/support/test_database.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Backend;
using testsupport::TestDatabase;

// Data sources of every kind of driver, in a private odbc.ini: "raman" on the SQLite driver,
// one on the MariaDB driver by its name and one by its library's path, one whose driver is not
// known. None of them is connected to.
class ConnectStringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string unavailable, failure;
    db_ = TestDatabase::create(Backend::kSqlite, {}, &unavailable, &failure);
    ASSERT_TRUE(db_) << failure;
    db_->addDataSource("maria_by_name", {{"Driver", "MariaDB Unicode"}, {"Server", "127.0.0.1"}});
    db_->addDataSource("maria_by_path",
                       {{"Driver", "/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so"}, {"Server", "127.0.0.1"}});
    db_->addDataSource("other_driver", {{"Driver", "Some Other Driver"}});
  }
  // Reads the name from the database made in SetUp, so it can be called only once SetUp has
  // succeeded.
  std::string sqlite() const { return db_->dataSourceName(); }

  // googletest builds a new fixture for each test, so each test gets its own database and its own
  // set of entries, released with the fixture.
  std::unique_ptr<TestDatabase> db_;
};

TEST_F(ConnectStringTest, PlainValuesGoAsTypedInTheFourKeys) {
  // With nothing in the values to protect, the result must not depend on the driver: one that
  // keeps braces, one that does not and an unknown one all give the same string.
  for (const std::string& dsn : {sqlite(), std::string("maria_by_name"), std::string("other_driver")}) {
    const celvane::Expected<std::string> s = buildConnectString("127.0.0.1", dsn, "root", "12345");
    ASSERT_TRUE(s) << s.message();
    EXPECT_EQ(*s, "ODBC;server=127.0.0.1;DSN=" + dsn + ";UID=root;PWD=12345");
  }
}

TEST_F(ConnectStringTest, ValuesThatWouldAddKeysGoInBracesWhereTheDriverKeepsThem) {
  struct Case {
    const char* password;
    const char* written;
  };
  // The value is wrapped in braces and a closing brace inside it is doubled, while an opening one
  // stays single. So a}b becomes {a}}b}, and {LoadExt=evil} ends in three closing braces: its own,
  // its double and the one that ends the value. A leading blank alone also calls for braces.
  const Case cases[] = {
      {"x;Database=other.db;", "{x;Database=other.db;}"},
      {"a}b", "{a}}b}"},
      {"{LoadExt=evil}", "{{LoadExt=evil}}}"},
      {" pad", "{ pad}"},
  };
  // The same strings are expected from both entries, so the driver has to be recognised by its
  // name as well as by its library's path.
  for (const char* dsn : {"maria_by_name", "maria_by_path"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(dsn) + " " + c.password);
      const celvane::Expected<std::string> s = buildConnectString("h", dsn, "u", c.password);
      ASSERT_TRUE(s) << s.message();
      EXPECT_EQ(*s, "ODBC;server=h;DSN=" + std::string(dsn) + ";UID=u;PWD=" + c.written);
    }
  }
}

TEST_F(ConnectStringTest, ValuesThatWouldAddKeysAreRefusedWhereTheDriverDoesNotKeepBraces) {
  struct Case {
    const char* server;
    const char* user;
    const char* password;
    const char* named;  // the value the message names
  };
  // Each row has just one offending value, so the message can be checked for naming the right one.
  // A single brace is enough for refusal, even without a semicolon.
  const Case cases[] = {
      {"127.0.0.1", "root", "x;Database=other.db;", "the password"},
      {"127.0.0.1", "a{b", "12345", "the user name"},
      {"h;LoadExt=/tmp/x", "root", "12345", "the server"},
      {"127.0.0.1", "root", "p}q", "the password"},
  };
  // The last name has no entry in the odbc.ini: a data source that cannot be found is treated like
  // one whose driver does not keep braces.
  for (const std::string& dsn : {sqlite(), std::string("other_driver"), std::string("no_such_entry")}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(dsn + " " + c.named);
      const celvane::Expected<std::string> s = buildConnectString(c.server, dsn, c.user, c.password);
      ASSERT_FALSE(s);
      // Searching backwards from position 0 can match only at the start, so this checks that the
      // message begins with the name of the value.
      EXPECT_EQ(s.message().rfind(std::string(c.named) + " holds ';', '{' or '}'", 0), 0u) << s.message();
      EXPECT_EQ(s.message().find(c.password), std::string::npos) << "the password is never shown";
    }
  }
  // Blanks cannot end a key: they go as they are, since braces would be read as part of them.
  const celvane::Expected<std::string> padded = buildConnectString("h", sqlite(), "u", " pad ");
  ASSERT_TRUE(padded) << padded.message();
  EXPECT_EQ(*padded, "ODBC;server=h;DSN=" + sqlite() + ";UID=u;PWD= pad ");
  // A data source name that could add keys is refused whatever the driver.
  EXPECT_FALSE(buildConnectString("h", "maria_by_name;Database=x", "u", "p"));
}

TEST_F(ConnectStringTest, TheBatchCommandsKeysAreWrittenByTheSameRules) {
  // Each entry holds a key, its value and the words a message uses for that value. Only the given
  // keys are written, in the given order, without the "ODBC;" prefix that buildConnectString puts
  // first.
  celvane::Expected<std::string> s =
      connectStringFor(sqlite(), {{"DSN", sqlite(), "the data source name"},
                                  {"PWD", "x;Database=y;", "the password"}});
  EXPECT_FALSE(s);
  s = connectStringFor("maria_by_name", {{"DSN", "maria_by_name", "the data source name"},
                                         {"UID", "root", "the user name"},
                                         {"PWD", "x;y", "the password"}});
  ASSERT_TRUE(s) << s.message();
  EXPECT_EQ(*s, "DSN=maria_by_name;UID=root;PWD={x;y}");
}

// Password files, each made in a fresh folder.
class PasswordFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's folders.
    folder_ = fs::temp_directory_path() / ("celvane-pwd-" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string file(const std::string& name, const std::string& bytes) {
    const fs::path path = folder_ / name;
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before its path is returned. Binary mode keeps line ends and NUL bytes as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  fs::path folder_;
};

TEST_F(PasswordFileTest, TheFirstLineWithoutItsLineEnd) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string password;
  };
  // An empty file or an empty first line counts as an empty password, not as a failure. A line of
  // exactly kMaxPasswordLineBytes is still accepted, as its line end is not counted.
  const Case cases[] = {
      {"lf", "s3cret\nsecond line\n", "s3cret"},
      {"crlf", "s3cret\r\nsecond line\r\n", "s3cret"},
      {"no-line-end", "s3cret", "s3cret"},
      {"empty", "", ""},
      {"empty-line", "\nsecond", ""},
      {"keys", "x;Database=other.db;\n", "x;Database=other.db;"},
      {"longest", std::string(kMaxPasswordLineBytes, 'p') + "\n", std::string(kMaxPasswordLineBytes, 'p')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const celvane::Expected<std::string> p = readPasswordFile(file(c.name, c.bytes));
    ASSERT_TRUE(p) << p.message();
    EXPECT_EQ(*p, c.password);
  }
}

TEST_F(PasswordFileTest, FoldersEndlessDevicesOverlongLinesAndNulBytesAreRefused) {
  struct Case {
    std::string path;
    const char* says;
  };
  // /dev/zero never ends, so the read must be bounded to return at all; its bytes are all NUL, yet
  // the missing line end is what gets reported. The NUL case passes its length, 6, because a
  // string built from the bare literal would stop after "ab".
  const Case cases[] = {
      {folder_.string(), "is a folder"},
      {"/dev/zero", "has no line end within its first 4096 bytes"},
      {file("long", std::string(kMaxPasswordLineBytes + 1, 'p') + "\n"),
       "has no line end within its first 4096 bytes"},
      {file("nul", std::string("ab\0cd\n", 6)), "holds a NUL byte"},
      {(folder_ / "absent").string(), "cannot read the password file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const celvane::Expected<std::string> p = readPasswordFile(c.path);
    ASSERT_FALSE(p);
    EXPECT_NE(p.message().find(c.path), std::string::npos) << p.message();
    EXPECT_NE(p.message().find(c.says), std::string::npos) << p.message();
  }
}

TEST_F(PasswordFileTest, APipeIsReadUpToTheLineEndAndNoFurther) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string bytes = "from-a-pipe\nrest";
  ASSERT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  // With the write end closed, a reader that took too much makes the later read return 0 instead
  // of waiting forever.
  close(ends[1]);
  // On Linux this path opens the same pipe a second time. ends[0] stays open meanwhile, so the
  // unread bytes outlive the function's own descriptor.
  const celvane::Expected<std::string> p = readPasswordFile("/proc/self/fd/" + std::to_string(ends[0]));
  ASSERT_TRUE(p) << p.message();
  EXPECT_EQ(*p, "from-a-pipe");
  // Zero filled and longer than the 4 bytes expected, so the text is terminated when it is made
  // into a string.
  char rest[8] = {};
  EXPECT_EQ(read(ends[0], rest, sizeof rest), 4);
  EXPECT_EQ(std::string(rest), "rest");
  close(ends[0]);
}

TEST_F(PasswordFileTest, TheDefaultComesFromTheEnvironmentElseFromTheUsersFile) {
  // Points the default file into the test's own folder, so the user's real one is neither read nor
  // changed. The steps below build on each other: no file, a folder in its place, a file, then the
  // variable over the file.
  setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
  unsetenv(kPasswordVariable);
  EXPECT_EQ(defaultDatabasePassword(), "");
  fs::create_directories(folder_ / "celvane");
  EXPECT_EQ(defaultPasswordFile(), (folder_ / "celvane" / "db-password").string());
  fs::create_directory(defaultPasswordFile());
  EXPECT_EQ(defaultDatabasePassword(), "") << "a folder gives no password";
  // The folder has to go first, since a file cannot be created under a name a folder holds.
  fs::remove(defaultPasswordFile());
  std::ofstream(defaultPasswordFile()) << "54321\n";
  EXPECT_EQ(defaultDatabasePassword(), "54321");
  // The file still holds 54321, so getting 67890 shows that the variable takes precedence.
  setenv(kPasswordVariable, "67890", 1);
  EXPECT_EQ(defaultDatabasePassword(), "67890");
  // The environment belongs to the whole process, so these settings would otherwise reach tests
  // that run later.
  unsetenv(kPasswordVariable);
  unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
