// The MariaDB server going away while the workstation uses it: in the middle of a recording,
// before a listing, and between the identification's first steps and its query. Each case runs a
// server of its own, so that it can stop it at the chosen moment and start it again.
//
// The MariaDB driver reads a whole result before it hands over the first row, so once a query
// has run, a server that stops cannot cut its rows short: "during" a listing or an
// identification means here that the server is gone when the statement is sent.

#include <algorithm>
#include <map>
#include <set>

#include "../database/database_window_fixture.h"
#include "database/recording.h"
#include "file_read_moment.h"
#include "private_mariadb.h"

namespace {

using testsupport::Backend;

class ServerFaultTest : public DatabaseWindowTest {
 protected:
  void SetUp() override {
    if (!faults::PrivateMariaDb::installed()) GTEST_SKIP() << "no MariaDB server (mariadbd) on this machine";
    server = std::make_unique<faults::PrivateMariaDb>();
    ASSERT_TRUE(server->running()) << server->error();
    DatabaseWindowTest::SetUp();
  }
  void TearDown() override {
    DatabaseWindowTest::TearDown();
    server.reset();
  }
  testsupport::TestDatabase::Options options() const override {
    testsupport::TestDatabase::Options o;
    o.mariaDbPort = server->port();
    return o;
  }

  // The IDs of `data` as the command-line client sees them (set of text).
  std::set<std::string> storedIds() {
    std::set<std::string> ids;
    if (auto rows = db->clientQuery("select ID from data")) ids.insert(rows->begin(), rows->end());
    return ids;
  }

  std::set<std::string> listedIds() const {
    const std::vector<std::string> ids = listColumn(0);
    return {ids.begin(), ids.end()};
  }

  std::unique_ptr<faults::PrivateMariaDb> server;
};

// Spectrum text of `bytes` bytes exactly, lines of rising abscissae with CR LF; `seed` is the
// first digit of the intensities.
std::string spectrumTextOf(std::size_t bytes, char seed) {
  std::string text;
  const std::string tail = std::string("\t") + seed + "30.25\r\n";
  for (int x = 1000;; ++x) {
    const std::string line = std::to_string(x) + tail;
    // The last line takes up what is left with decimals of its abscissa.
    if (bytes - text.size() < 2 * line.size() + 2) {
      const std::size_t decimals = bytes - text.size() - line.size() - 1;
      return text + std::to_string(x) + "." + std::string(decimals, '5') + tail;
    }
    text += line;
  }
}

// The data source's own text, as the MariaDB driver words it: it names itself first.
void expectDriverText(const std::string& text) {
  EXPECT_NE(text.find("[ma-"), std::string::npos) << text;
}

TEST_P(ServerFaultTest, ServerStoppedInTheMiddleOfARecording) {
  testsupport::DataRow old;
  old.id = "old-1";
  old.raman = testsupport::spectrumText(20, 9);
  ASSERT_TRUE(db->insertRow(old).ok());

  // Five spectrum files; reading the instrument file is the moment the server goes away.
  std::map<std::string, std::string> texts;
  for (const char* name : {"a.txt", "b.txt", "d.txt", "e.txt"}) {
    const std::string path = std::string("C:\\rec\\") + name;
    texts[path] = testsupport::spectrumText(1581, name[0]);
    writeFile(path, texts[path]);
  }
  const std::string instrumentText = testsupport::spectrumText(20, 3);
  faults::FileReadMoment instrumentFile(platform::toHostPath("C:\\rec\\c.ngs"), instrumentText, [this] { server->stop(); });
  ASSERT_TRUE(instrumentFile.ready());

  openDatabase();
  ASSERT_EQ(listedIds(), (std::set<std::string>{"old-1"}));
  setTestParameters("W7", 40, 3, "faults", "C:\\rec\\a.txt");

  std::vector<std::string> order;
  traverseFolder("C:\\rec", order);
  ASSERT_EQ(order.size(), 5u);
  const auto stopAt = std::find(order.begin(), order.end(), "C:\\rec\\c.ngs");
  const int before = static_cast<int>(stopAt - order.begin());

  click(res::kIdcUpdate);
  ASSERT_FALSE(server->running());

  // The insert of the instrument file lost the connection: said once, with the driver's text,
  // and the recording stopped there with the connection closed. That file used up its number;
  // the files after it were not tried.
  ASSERT_EQ(prompts->messages.size(), 1u) << messagesText();
  EXPECT_EQ(prompts->messages[0].text.rfind("The connection to the data source was lost", 0), 0u)
      << prompts->messages[0].text;
  expectDriverText(prompts->messages[0].text);
  EXPECT_FALSE(dlg->m_Database.isOpen());
  const int next = 40 + before + 1;
  EXPECT_EQ(T_ID, next);
  EXPECT_EQ(dlg->m_dlgTparameter.itemText(kStartIdBox), std::to_string(next));
  // The server was gone before the statement was sent, but a lost connection cannot tell that
  // from an answer lost after the row was stored: the file's outcome is named as unknown.
  const std::string unknown = "C:\\rec\\c.ngs (W7-" + std::to_string(40 + before) + ")";
  EXPECT_NE(prompts->messages[0].text.find("Whether " + unknown + " was recorded is unknown"), std::string::npos)
      << prompts->messages[0].text;
  EXPECT_EQ(dlg->Status(), "Prompt: Connection lost, " + std::to_string(before) + " data inserted, the outcome of " +
                               unknown + " is unknown");
  // No listing ran: the list is as it was.
  EXPECT_EQ(listedIds(), (std::set<std::string>{"old-1"}));
  click(res::kIdcUpdate);
  EXPECT_EQ(dlg->Status(), "Prompt:Please open DB first");

  // Back with the server: the rows written before it went away are there, each with its own
  // file's spectrum, and opening the data source again lists them.
  ASSERT_TRUE(server->restart()) << server->error();
  std::set<std::string> expected{"old-1"};
  for (int i = 0; i < before; ++i) expected.insert("W7-" + std::to_string(40 + i));
  EXPECT_EQ(storedIds(), expected);
  for (int i = 0; i < before; ++i) {
    const auto raman = db->clientQuery("select length(Raman) from data where ID = 'W7-" + std::to_string(40 + i) + "'");
    ASSERT_TRUE(raman && raman->size() == 1u);
    EXPECT_EQ(std::stoul((*raman)[0]), texts[order[static_cast<std::size_t>(i)]].size()) << order[static_cast<std::size_t>(i)];
  }
  prompts->messages.clear();
  openDatabase();
  EXPECT_TRUE(prompts->messages.empty()) << messagesText();
  EXPECT_EQ(listedIds(), expected);
  EXPECT_EQ(Dnumber, 1 + before);

  // And the workstation goes on: the folder recorded again, numbers following on.
  instrumentFile.becomeFile(instrumentText);
  click(res::kIdcUpdate);
  EXPECT_TRUE(prompts->messages.empty()) << messagesText();
  EXPECT_EQ(T_ID, next + 5);
  EXPECT_EQ(dlg->Status(), "Prompt: Successful insert 5 data");
  EXPECT_EQ(dlg->m_ListRecords->itemCount(), 6 + before);
  EXPECT_EQ(storedIds().count("W7-" + std::to_string(next + 4)), 1u);
}

TEST_P(ServerFaultTest, FilesTheServerWouldNotTakeInOneStatementAreRefusedBeforeTheyAreSent) {
  // A server that takes statements of 1 MiB at most (a new connection sees the new value).
  constexpr std::size_t kPacket = 1u << 20;
  ASSERT_TRUE(db->clientQuery("set global max_allowed_packet = " + std::to_string(kPacket)));
  auto textOf = spectrumTextOf;
  // Under the 16 MiB of the column, over what the server takes.
  writeFile("C:\\packet\\over.txt", textOf(kPacket - 1, '1'));
  writeFile("C:\\packet\\small.txt", textOf(400, '2'));
  openDatabase();
  setTestParameters("P", 1, 3, "faults", "C:\\packet\\small.txt");
  click(res::kIdcUpdate);

  // Refused as a file over 16 MiB is, with the limit the server sets; the connection stays and
  // the recording goes on.
  ASSERT_EQ(prompts->messages.size(), 1u) << messagesText();
  const std::string& refusal = prompts->messages[0].text;
  const std::string head = "The file C:\\packet\\over.txt is larger than ";
  ASSERT_EQ(refusal.rfind(head, 0), 0u) << refusal;
  ASSERT_NE(refusal.find(" bytes and was not read"), std::string::npos) << refusal;
  const std::size_t limit = std::stoul(refusal.substr(head.size()));
  EXPECT_LT(limit, kPacket);
  EXPECT_GT(limit, kPacket - 64 * 1024) << "a limit far below what the server takes";
  EXPECT_TRUE(dlg->m_Database.isOpen());
  EXPECT_EQ(dlg->Status(), "Prompt: Successful insert 1 data");
  EXPECT_EQ(T_ID, 3);
  EXPECT_EQ(dlg->m_ListRecords->itemCount(), 1);

  // The same file cut to exactly the limit named is taken whole (the limit leaves room for the
  // row's other values, so the same path and an ID as long).
  ASSERT_TRUE(std::filesystem::remove(platform::toHostPath("C:\\packet\\small.txt")));
  writeFile("C:\\packet\\over.txt", textOf(limit, '3'));
  prompts->messages.clear();
  click(res::kIdcUpdate);
  EXPECT_TRUE(prompts->messages.empty()) << messagesText();
  EXPECT_EQ(dlg->Status(), "Prompt: Successful insert 1 data");
  const auto length = db->clientQuery("select length(Raman) from data where ID = 'P-3'");
  ASSERT_TRUE(length && length->size() == 1u);
  EXPECT_EQ(std::stoul((*length)[0]), limit);

  // The record editor attaching a file refuses it by the same limit, and the message says so.
  writeFile("C:\\packet\\attach.txt", textOf(kPacket - 1, '4'));
  dlg->m_dlgInsert.show();
  prompts->fileAnswers.push_back("C:\\packet\\attach.txt");
  press(dlg->m_dlgInsert, res::insert::kRamanFile);
  ASSERT_EQ(prompts->messages.size(), 1u) << messagesText();
  EXPECT_EQ(prompts->messages[0].text.rfind("The file C:\\packet\\attach.txt is larger than ", 0), 0u)
      << prompts->messages[0].text;
  EXPECT_TRUE(dlg->m_Database.execute("select 1").ok()) << "the connection is still usable";
}

TEST_P(ServerFaultTest, ListingsWithTheServerGoneKeepTheListAndReport) {
  for (const char* id : {"r-1", "r-2", "r-3"}) {
    testsupport::DataRow row;
    row.id = id;
    row.raman = testsupport::spectrumText(10, id[2]);
    ASSERT_TRUE(db->insertRow(row).ok());
  }
  openDatabase();
  ASSERT_EQ(dlg->m_ListRecords->itemCount(), 3);
  server->stop();

  // Recording an empty folder: nothing to insert, then the listing fails the same way.
  writeFile("C:\\empty\\note.bmp", "BM");
  setTestParameters("W8", 1, 3, "faults", "C:\\empty\\note.bmp");
  click(res::kIdcUpdate);
  // The picture is named as not a spectrum, then the listing reports the driver's text.
  ASSERT_EQ(prompts->messages.size(), 2u) << messagesText() << dlg->Status();
  EXPECT_NE(prompts->messages[0].text.find("note.bmp is not a spectrum"), std::string::npos);
  expectDriverText(prompts->messages[1].text);
  EXPECT_EQ(dlg->Status(), "Prompt: Successful insert 0 data");
  EXPECT_EQ(dlg->m_ListRecords->itemCount(), 3);

  // The search (which closes the data source when it is done): its query fails, so the list is
  // not cleared.
  click(res::kIdcSearch);
  ASSERT_TRUE(dlg->m_dlgSearch.isVisible());
  press(dlg->m_dlgSearch, platform::kIdOk);
  ASSERT_EQ(prompts->messages.size(), 3u) << messagesText();
  expectDriverText(prompts->messages[2].text);
  EXPECT_EQ(listedIds(), (std::set<std::string>{"r-1", "r-2", "r-3"}));

  // Opening while the server is down: refused with the driver's text, the dialog stays.
  prompts->messages.clear();
  openWith(db->dataSourceName(), db->password());
  EXPECT_FALSE(dlg->m_Database.isOpen());
  ASSERT_EQ(prompts->messages.size(), 1u);
  EXPECT_EQ(prompts->messages[0].text.rfind("DB open failed!\n", 0), 0u) << prompts->messages[0].text;
  expectDriverText(prompts->messages[0].text);
  EXPECT_TRUE(dlg->m_dlgDBset.isVisible());
  EXPECT_EQ(dlg->m_ListRecords->itemCount(), 3);

  ASSERT_TRUE(server->restart()) << server->error();
  prompts->messages.clear();
  press(dlg->m_dlgDBset, platform::kIdOk);
  EXPECT_TRUE(dlg->m_Database.isOpen()) << messagesText();
  EXPECT_EQ(listedIds(), (std::set<std::string>{"r-1", "r-2", "r-3"}));
  EXPECT_EQ(Dnumber, 3);
}

TEST_P(ServerFaultTest, IdentificationWithTheServerGoneReportsAndNamesNoRecord) {
  std::vector<double> near(1404, 10.0), far(1404, 500.0);
  auto textOf = [](const std::vector<double>& y) {
    std::string text;
    for (std::size_t i = 0; i < y.size(); ++i)
      text += std::to_string(400 + i) + "\t" + std::to_string(static_cast<int>(y[i])) + "\r\n";
    return text;
  };
  testsupport::DataRow row;
  row.id = "near";
  row.raman = textOf(near);
  ASSERT_TRUE(db->insertRow(row).ok());
  row.id = "far";
  row.raman = textOf(far);
  ASSERT_TRUE(db->insertRow(row).ok());
  openDatabase();
  ASSERT_EQ(dlg->m_ListRecords->itemCount(), 2);
  writeFile("C:\\tests\\probe.txt", textOf(std::vector<double>(1404, 12.0)));

  // The server goes away after the command began (the laser value reaches the spectrometer
  // first) and before the stored spectra are queried.
  spectrometer->onCall = [this](const acquisition::InstrumentCall& call) {
    if (call.operation == "PutDataInfo") server->stop();
  };
  prompts->fileAnswers.push_back("C:\\tests\\probe.txt");
  dlg->setChecked(res::kIdcEuclidean, true);
  click(res::kIdcIdentify);
  ASSERT_FALSE(server->running());
  ASSERT_EQ(prompts->messages.size(), 1u);
  expectDriverText(prompts->messages[0].text);
  EXPECT_EQ(dlg->m_ListResult->itemCount(), 0);
  EXPECT_EQ(dlg->Status(), "Prompt: Ongoing test, please wait a moment.");
  EXPECT_EQ(listedIds(), (std::set<std::string>{"near", "far"}));

  // With the server back and the data source opened again, the same test spectrum is
  // identified: the nearest record at distance 2 * sqrt(1404).
  spectrometer->onCall = nullptr;
  ASSERT_TRUE(server->restart()) << server->error();
  openDatabase();
  prompts->messages.clear();
  prompts->fileAnswers.push_back("C:\\tests\\probe.txt");
  click(res::kIdcIdentify);
  EXPECT_TRUE(prompts->messages.empty()) << messagesText();
  ASSERT_EQ(dlg->m_ListResult->itemCount(), 1);
  EXPECT_EQ(dlg->m_ListResult->itemText(0, 0), "near");
  EXPECT_EQ(dlg->m_ListResult->itemText(0, 2), "74.939976");
  EXPECT_EQ(dlg->Status(), "Prompt: Finish!");
}

INSTANTIATE_TEST_SUITE_P(PrivateServer, ServerFaultTest, ::testing::Values(Backend::kMariaDb),
                         testsupport::backendParamName);

}  // namespace
