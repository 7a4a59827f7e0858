// A statement that took effect while its answer was lost: the MariaDB server committed the row
// of a recorded file, then the connection broke before the driver heard so (a server killed or a
// network failing at that moment). The workstation reaches the server through a proxy that cuts
// the connection right then; the test's own connection goes to the server directly.

#include <algorithm>

#include "../database/database_window_fixture.h"
#include "cutting_proxy.h"
#include "file_read_moment.h"
#include "database/recording.h"

namespace {

using testsupport::Backend;

class LostAnswerTest : public DatabaseWindowTest {
 protected:
  // Rows of `data` with ID `id`, asked on the test's own connection (any thread).
  long long rowsWithId(const std::string& id) {
    platform::Result r;
    if (!db->connection().query("select count(*) from data where ID = ?", {id}, &r).ok() || !r.next())
      return -1;
    return std::stoll(r.text(0));
  }
};

TEST_P(LostAnswerTest, ARecordedFileWhoseAnswerWasLostIsNamedAsOfUnknownOutcome) {
  int serverPort = 0;
  testsupport::IniEntries entries = db->ramanEntries();
  for (const auto& [key, value] : entries)
    if (key == "Port") serverPort = std::stoi(value);
  faults::CuttingProxy proxy(serverPort);
  ASSERT_NE(proxy.port(), 0);
  for (auto& [key, value] : entries)
    if (key == "Port") value = std::to_string(proxy.port());
  db->addDataSource("proxied", entries);

  for (const char* name : {"a.txt", "b.txt", "d.txt"})
    writeFile(std::string("C:\\rec\\") + name, testsupport::spectrumText(1581, name[0]));
  // Once c.txt is read, its insert is the next statement: its answer is held back and the
  // connection cut as soon as the row is in the table.
  std::string id;
  faults::FileReadMoment cut(platform::toHostPath("C:\\rec\\c.txt"), testsupport::spectrumText(1581, 'c'),
                             [&] { proxy.cutOnceTrue([&] { return rowsWithId(id) == 1; }); });
  ASSERT_TRUE(cut.ready());
  std::vector<std::string> order;
  traverseFolder("C:\\rec", order);
  const auto file = std::find(order.begin(), order.end(), "C:\\rec\\c.txt");
  ASSERT_NE(file, order.end());
  const int before = static_cast<int>(file - order.begin());
  id = "W7-" + std::to_string(40 + before);
  openWith("proxied", db->password());
  ASSERT_TRUE(dlg->m_Database.isOpen()) << messagesText();
  setTestParameters("W7", 40, 3, "faults", "C:\\rec\\a.txt");
  click(res::kIdcUpdate);
  ASSERT_TRUE(proxy.cut());

  // The row is there: counting it as failed would be wrong, and so would counting it as
  // inserted, since the workstation cannot know. It names the file and its number.
  EXPECT_EQ(rowsWithId(id), 1);
  const std::string named = "C:\\rec\\c.txt (" + id + ")";
  ASSERT_EQ(prompts->messages.size(), 1u) << messagesText();
  const std::string& text = prompts->messages[0].text;
  EXPECT_EQ(text.rfind("The connection to the data source was lost; the recording stopped.\nWhether " + named +
                           " was recorded is unknown",
                       0),
            0u)
      << text;
  EXPECT_EQ(dlg->Status(), "Prompt: Connection lost, " + std::to_string(before) +
                               " data inserted, the outcome of " + named + " is unknown");
  EXPECT_FALSE(dlg->m_Database.isOpen());
  EXPECT_EQ(T_ID, 40 + before + 1);
  EXPECT_EQ(db->countRows(), before + 1);
}

INSTANTIATE_TEST_SUITE_P(MariaDbServer, LostAnswerTest, ::testing::Values(Backend::kMariaDb),
                         testsupport::backendParamName);

}  // namespace
