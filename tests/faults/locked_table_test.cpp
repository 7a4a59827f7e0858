// The table locked by another client of the MariaDB server (LOCK TABLES data WRITE) while the
// workstation records, identifies and searches: every statement gives up after the query timeout
// (made one second here) and is reported with the data source's text, as any database error is;
// once the lock is released the same commands work again.

#include <cstdlib>

#include "../database/database_window_fixture.h"
#include "platform/odbc/connection_settings.h"

namespace {

using testsupport::Backend;

std::string flatText(int lines, int y) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += std::to_string(500 + i) + "\t" + std::to_string(y) + "\r\n";
  return text;
}

class LockedTableTest : public DatabaseWindowTest {
 protected:
  void SetUp() override {
    setenv(kQueryTimeoutVariable, "1", 1);
    DatabaseWindowTest::SetUp();
  }
  void TearDown() override {
    locker.close();
    DatabaseWindowTest::TearDown();
    unsetenv(kQueryTimeoutVariable);
  }

  void identify(const std::string& path) {
    prompts->fileAnswers.push_back(path);
    dlg->setChecked(res::kIdcEuclidean, true);
    click(res::kIdcIdentify);
  }
  // The messages so far, in order, each saying the statement gave up at the time limit: the
  // server's word for one stopped at its statement limit, or, for a whole-table read (which has
  // no statement limit), the client library's for a server that sent nothing that long.
  static constexpr const char* kStatementLimit = "max_statement_time exceeded";
  static constexpr const char* kNothingCame = "nothing came from the server for 1 second";
  void expectTimedOut(const std::vector<const char*>& words) {
    ASSERT_EQ(prompts->messages.size(), words.size()) << messagesText();
    for (std::size_t k = 0; k < words.size(); ++k)
      EXPECT_NE(prompts->messages[k].text.find(words[k]), std::string::npos) << prompts->messages[k].text;
    prompts->messages.clear();
  }

  platform::Connection locker;  // the other client
};

TEST_P(LockedTableTest, StatementsGiveUpAfterTheTimeoutAndAreReportedAsDatabaseErrors) {
  EXPECT_EQ(databaseQueryTimeoutSeconds(), 1);
  testsupport::DataRow row;
  row.id = "stored";
  row.raman = flatText(1404, 10);
  ASSERT_TRUE(db->insertRow(row).ok());
  openDatabase();
  EXPECT_EQ(dlg->m_Database.queryTimeout(), 1);
  writeFile("C:\\locked\\a.txt", flatText(1404, 12));
  setTestParameters("L", 1, 1, "locked", "C:\\locked\\a.txt");

  ASSERT_TRUE(locker.open(db->connectString()).ok());
  ASSERT_TRUE(locker.execute("LOCK TABLES data WRITE").ok());

  // Recording: the insert and the listing after it each give up.
  click(res::kIdcUpdate);
  expectTimedOut({kStatementLimit, kNothingCame});
  EXPECT_EQ(dlg->Status(), "Prompt: Successful insert 0 data");
  EXPECT_EQ(T_ID, 2);
  EXPECT_EQ(listColumn(0), std::vector<std::string>{"stored"});

  // Identification: the query gives up, no record is named.
  identify("C:\\locked\\a.txt");
  expectTimedOut({kNothingCame});
  EXPECT_EQ(dlg->m_ListResult->itemCount(), 0);
  EXPECT_EQ(dlg->Status(), "Prompt: Ongoing test, please wait a moment.");

  // The lock released, the same commands work on the same connection.
  ASSERT_TRUE(locker.execute("UNLOCK TABLES").ok());
  identify("C:\\locked\\a.txt");
  EXPECT_TRUE(prompts->messages.empty()) << messagesText();
  ASSERT_EQ(dlg->m_ListResult->itemCount(), 1);
  EXPECT_EQ(dlg->m_ListResult->itemText(0, 0), "stored");
  click(res::kIdcUpdate);
  EXPECT_TRUE(prompts->messages.empty()) << messagesText();
  EXPECT_EQ(dlg->Status(), "Prompt: Successful insert 1 data");
  EXPECT_EQ(dlg->m_ListRecords->itemCount(), 2);

  // The search, locked again: its query (the whole table, no condition given) gives up, the list
  // stays, the connection is closed as after any failed search.
  ASSERT_TRUE(locker.execute("LOCK TABLES data WRITE").ok());
  click(res::kIdcSearch);
  press(dlg->m_dlgSearch, platform::kIdOk);
  expectTimedOut({kNothingCame});
  EXPECT_EQ(dlg->m_ListRecords->itemCount(), 2);
  EXPECT_FALSE(dlg->m_Database.isOpen());
}

TEST(QueryTimeoutSettingTest, IsAWholeNumberOfSecondsElseThirty) {
  const struct {
    const char* value;  // nullptr: unset
    int seconds;
  } cases[] = {{nullptr, 30}, {"5", 5}, {"86400", 86400}, {"0", 30},  {"-2", 30},
               {"1.5", 30},   {"", 30}, {"abc", 30},     {" 7", 30}, {"86401", 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    if (c.value) setenv(kQueryTimeoutVariable, c.value, 1);
    else unsetenv(kQueryTimeoutVariable);
    EXPECT_EQ(databaseQueryTimeoutSeconds(), c.seconds);
  }
  unsetenv(kQueryTimeoutVariable);
}

// SQLite has no other client's LOCK TABLES; its driver waits for a locked file only as long as
// the data source's own busy timeout.
INSTANTIATE_TEST_SUITE_P(MariaDbOnly, LockedTableTest, ::testing::Values(Backend::kMariaDb),
                         testsupport::backendParamName);

}  // namespace
