// The same session on a desktop whose language writes decimal commas: the positioning and
// acquisition runs, a recording and an identification under a comma-decimal locale leave the
// same files, rows and texts, byte for byte, as under C.UTF-8. The locale is set in the process
// the way the toolkit sets it from the desktop's language, so every library of the workstation
// runs under it.

#include <charconv>
#include <clocale>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include "session_window_fixture.h"
#include "platform/widgets/list_control.h"
#include "tests/support/comma_locale.h"
#include "tests/doubles/fake_clock.h"

namespace {

namespace fs = std::filesystem;

// What a session leaves behind: every file it wrote on drive C:, every row of the table, and
// the texts the window shows with numbers in them.
struct SessionOutput {
  std::map<std::string, std::string> files;
  std::vector<std::vector<std::string>> rows;
  std::map<std::string, std::string> texts;
};

class LocaleTest : public SessionWindowTest {
 protected:
  void SetUp() override {
    savedLocale_ = std::setlocale(LC_ALL, nullptr);
    savedRoot_ = platform::dataRoot();
    scratch_ = fs::temp_directory_path() / ("celvane-locale-" + std::to_string(::getpid()));
    SessionWindowTest::SetUp();
  }
  void TearDown() override {
    SessionWindowTest::TearDown();
    std::setlocale(LC_ALL, savedLocale_.c_str());
    platform::setDataRoot(savedRoot_);
    std::error_code ec;
    fs::remove_all(scratch_, ec);
  }

  // A new main window on a fresh drive C:, fresh settings and a clock at the same start time,
  // so that two sessions build the same specimen and name their files alike.
  void freshWindow(const std::string& session) {
    dlg.reset();
    resetSettings();
    const fs::path root = scratch_ / session;
    fs::create_directories(root);
    platform::setDataRoot(root.string());
    clock = std::make_shared<platform::FakeClock>();
    platform::setClock(clock);
    dlg = std::make_unique<CCelvaneDlg>();
    dlg->m_Instrument.setDevices(instrument, instrument);
    dlg->m_pageSpectrum.m_Spectrometer.setDevices(spectrometer, spectrometer);
    dlg->Create();
    dlg->show();
  }

  static std::string listTexts(const platform::ListControl& list) {
    std::string all;
    for (int r = 0; r < list.itemCount(); ++r)
      for (int c = 0; c < list.columnCount(); ++c) all += list.itemText(r, c) + (c + 1 < list.columnCount() ? "\t" : "\n");
    return all;
  }

  // The whole workflow, with numbers typed into the dialogs; the table is emptied afterwards.
  void runSession(const std::string& session, SessionOutput* out) {
    freshWindow(session);
    command(res::kIdParaCellSet);
    dlg->m_dlgScell.setItemText(1070, "12");
    dlg->m_dlgScell.setItemText(1072, "10");
    confirm(dlg->m_dlgScell, 1073, "150");
    command(res::kIdParaCoordinate);
    dlg->m_dlgCoor.setItemText(1067, "0.75");
    confirm(dlg->m_dlgCoor, 1068, "-1.25");
    command(res::kIdParaCollectionNumber);
    confirm(dlg->m_dlgCollNumber, 1071, "2");

    click(res::kIdcVideo);
    click(res::kIdcPosition);
    tickUntil(5, "Position finish", 4);
    const int positions = static_cast<int>(dlg->m_dFieldCells[0] + dlg->m_dFieldCells[1]);
    ASSERT_GT(positions, 2);
    click(res::kIdcSpectrum);
    tickUntil(2, "Spectrum acquisition finish", positions + 1);

    openDatabase();
    command(res::kIdParaDatabaseData);
    Tparameter& parameters = dlg->m_dlgTparameter;
    parameters.setItemText(1073, "W1");
    parameters.setItemText(1072, "1");
    parameters.setItemText(1077, "7");
    parameters.setItemText(1076, "cells");
    prompts->fileAnswers.push_back("C:\\Spectrum\\any.txt");
    press(parameters, 1075);
    press(parameters, platform::kIdOk);
    click(res::kIdcUpdate);
    ASSERT_EQ(dlg->Status(), "Prompt: Successful insert " + std::to_string(positions) + " data");

    // The test spectrum: the first acquired file, with its intensities scaled by 1.5 and written
    // with decimal points as the instrument would, so that the distance has a fraction.
    const std::string firstSpectrum = dlg->m_pageInformation.m_List->itemText(0, 3);
    writeScaledCopy(platform::toHostPath(firstSpectrum), platform::toHostPath("C:\\test.txt"));
    click(res::kIdcEuclidean);
    prompts->fileAnswers.push_back("C:\\test.txt");
    click(res::kIdcIdentify);
    ASSERT_EQ(dlg->Status(), "Prompt: Finish!") << messagesText();

    for (const auto& entry : fs::recursive_directory_iterator(scratch_ / session))
      if (entry.is_regular_file()) {
        std::ifstream in(entry.path(), std::ios::binary);
        out->files[fs::relative(entry.path(), scratch_ / session).string()] = {std::istreambuf_iterator<char>(in), {}};
      }
    out->rows = db->readRows("select * from data order by ID");
    out->texts["positions box"] = dlg->itemText(res::kIdcPositions);
    out->texts["X box"] = dlg->itemText(res::kIdcX);
    out->texts["Y box"] = dlg->itemText(res::kIdcY);
    out->texts["Cell list"] = listTexts(*dlg->m_pageInformation.m_List);
    out->texts["record list"] = listTexts(*dlg->m_ListRecords);
    out->texts["result"] = listTexts(*dlg->m_ListResult);
    EXPECT_TRUE(prompts->messages.empty()) << messagesText();

    dlg->m_Database.close();
    const platform::Status emptied = db->connection().execute("delete from data");
    ASSERT_TRUE(emptied.ok()) << emptied.message();
  }

  // Copies a spectrum text with every intensity times 1.5, read and written by the test itself
  // with '.' whatever the locale.
  static void writeScaledCopy(const fs::path& from, const fs::path& to) {
    std::ifstream in(from, std::ios::binary);
    std::string text;
    std::string line;
    while (std::getline(in, line)) {
      const std::size_t tab = line.find('\t');
      double y = 0;
      std::from_chars(line.data() + tab + 1, line.data() + line.size(), y);
      const long long tenths = std::llround(y * 15);
      text += line.substr(0, tab) + '\t' + std::to_string(tenths / 10) + '.' + std::to_string(tenths % 10) + "\r\n";
    }
    std::ofstream(to, std::ios::binary) << text;
  }

  std::string savedLocale_;
  std::string savedRoot_;
  fs::path scratch_;
};

TEST_P(LocaleTest, CommaDecimalDesktopsWriteAndReadTheSameNumbersAsC) {
  ASSERT_TRUE(std::setlocale(LC_ALL, "C.UTF-8"));
  SessionOutput plain;
  runSession("plain", &plain);
  ASSERT_FALSE(HasFatalFailure());
  // The reference itself is right: decimal points in the boxes, a distance with a fraction.
  ASSERT_NE(plain.texts["positions box"].find('.'), std::string::npos) << plain.texts["positions box"];
  ASSERT_FALSE(plain.rows.empty());
  EXPECT_NE(plain.texts["result"].find('.'), std::string::npos);
  EXPECT_EQ(plain.texts["result"].find("0.000000"), std::string::npos) << plain.texts["result"];

  for (const char* locale : testsupport::kCommaLocales) {
    SCOPED_TRACE(locale);
    const testsupport::CommaLocale comma(locale);
    ASSERT_EQ(comma.problem(), "");
    SessionOutput out;
    runSession(locale, &out);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(out.files.size(), plain.files.size());
    for (const auto& [path, bytes] : plain.files) {
      const auto found = out.files.find(path);
      ASSERT_NE(found, out.files.end()) << path;
      EXPECT_TRUE(found->second == bytes) << path << " differs";
    }
    EXPECT_EQ(out.rows, plain.rows);
    for (const auto& [name, text] : plain.texts) EXPECT_EQ(out.texts[name], text) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, LocaleTest, databaseBackends(), testsupport::backendParamName);

}  // namespace
