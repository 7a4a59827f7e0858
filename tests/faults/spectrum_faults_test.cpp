// Spectrum texts that are not spectra: `Raman` cells that are empty, NULL or not numbers, shown
// by a click on their record and compared by identification, and test spectrum files that are
// pictures. Missing points read as (0, 0), so every case has a result worked out here from that
// rule alone.

#include <cmath>
#include <cstdio>

#include "../database/database_window_fixture.h"

namespace {

constexpr int kPoints = 1404;

std::string sixDecimals(double v) {
  char s[64];
  std::snprintf(s, sizeof s, "%f", v);
  return s;
}

// `lines` lines "x<TAB>y<CR><LF>" with constant intensity `y`.
std::string flatText(int lines, int y) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += std::to_string(500 + i) + "\t" + std::to_string(y) + "\r\n";
  return text;
}

// A 24-bit BMP of 4 x 2 pixels, every byte of it written out here: none is a TAB, so read as a
// spectrum text it has no point with an intensity.
std::string tabFreeBmp() {
  auto u32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  auto u16 = [](std::uint16_t v) { return std::string{static_cast<char>(v), static_cast<char>(v >> 8)}; };
  std::string bmp = "BM" + u32(54 + 24) + u32(0) + u32(54);
  bmp += u32(40) + u32(4) + u32(2) + u16(1) + u16(24) + u32(0) + u32(24) + u32(2835) + u32(2835) + u32(0) + u32(0);
  for (int p = 0; p < 8; ++p) bmp += std::string{'\x80', '\x40', static_cast<char>(0xC0 + p)};
  return bmp;
}

struct BadText {
  const char* id;
  const char* raman;  // nullptr: NULL
  int lines;          // the points drawn: one a line
  // The points expected in front; the rest are (0, 0).
  std::vector<std::pair<double, double>> leading;
};

const std::vector<BadText>& badTexts() {
  static const std::vector<BadText> cases = {
      {"empty", "", 0, {}},
      {"null", nullptr, 0, {}},
      {"letters", "abc\tdef\r\nghi\tjkl\r\n", 2, {}},
      {"controls", "\x01\x02 BM\x7f\x1b\r\n\t\t\r\n\r\n", 3, {}},
      {"no-tab", "1234.5\r\n", 1, {{1234.5, 0}}},
      {"partly", "100.5\t7.25\r\nx\ty\r\n", 2, {{100.5, 7.25}}},
  };
  return cases;
}

class SpectrumFaultTest : public DatabaseWindowTest {
 protected:
  void insert(const std::string& id, const char* raman) {
    testsupport::DataRow row;
    row.id = id;
    row.raman = raman ? raman : "";
    row.rpath = "C:\\Spectrum\\" + id + ".txt";
    ASSERT_TRUE(db->insertRow(row).ok()) << id;
    if (!raman) {
      ASSERT_TRUE(db->clientQuery("update data set Raman = NULL where ID = '" + id + "'"));
    }
  }
  void insertBadTexts() {
    for (const BadText& c : badTexts()) insert(c.id, c.raman);
  }
  int listedRow(const std::string& id) {
    const std::vector<std::string> ids = listColumn(0);
    for (std::size_t r = 0; r < ids.size(); ++r)
      if (ids[r] == id) return static_cast<int>(r);
    return -1;
  }
  std::string testFile(const std::string& name, const std::string& bytes) {
    const std::string path = "C:\\tests\\" + name;
    writeFile(path, bytes);
    return path;
  }
  void identify(const std::string& path) {
    prompts->fileAnswers.push_back(path);
    dlg->setChecked(res::kIdcEuclidean, true);
    click(res::kIdcIdentify);
  }
  std::vector<std::string> result() const {
    if (dlg->m_ListResult->itemCount() != 1) return {};
    return {dlg->m_ListResult->itemText(0, 0), dlg->m_ListResult->itemText(0, 2)};
  }
};

TEST_P(SpectrumFaultTest, ARecordWhoseSpectrumIsNoSpectrumShowsZerosWhereNumbersAreMissing) {
  insertBadTexts();
  openDatabase();
  for (const BadText& c : badTexts()) {
    SCOPED_TRACE(c.id);
    const int row = listedRow(c.id);
    ASSERT_GE(row, 0);
    clickRecord(row);
    EXPECT_EQ(dlg->m_strSelectedID, c.id);
    EXPECT_EQ(dlg->m_ctrlGraph.elementName().toStdString(), c.id);
    // Every line of the text is drawn, as the stored rule reads it.
    const QList<QPointF>& points = dlg->m_ctrlGraph.points();
    ASSERT_EQ(points.size(), c.lines);
    for (int i = 0; i < c.lines; ++i) {
      const auto expected = i < static_cast<int>(c.leading.size()) ? c.leading[static_cast<std::size_t>(i)]
                                                                    : std::pair<double, double>{0, 0};
      ASSERT_EQ(points[i], QPointF(expected.first, expected.second)) << "point " << i;
    }
  }
  EXPECT_TRUE(prompts->messages.empty()) << messagesText();
}

TEST_P(SpectrumFaultTest, IdentificationOverRecordsWithoutNumbersComparesTheirZeros) {
  insert("spectrum", flatText(1404, 40).c_str());
  insertBadTexts();
  openDatabase();
  // The test spectrum: intensity 3 at its first point, 0 after. Every record without an
  // intensity is at distance 3 from it; "partly" (7.25 first) at 4.25; the real one far off.
  std::string probe = "500\t3\r\n";
  for (int x = 501; x < 516; ++x) probe += std::to_string(x) + "\t0\r\n";
  identify(testFile("probe.txt", probe));
  EXPECT_TRUE(prompts->messages.empty()) << messagesText();
  // The nearest record has no abscissae: compared index by index all the same, and said so.
  EXPECT_EQ(dlg->Status(), "Prompt: Finish! The test spectrum's abscissae differ from the stored spectrum's; they "
                           "were compared index by index.");
  // The first of the equally near records in query order wins.
  const auto order = db->clientQuery("select ID from data");
  ASSERT_TRUE(order);
  std::string first;
  for (const std::string& id : *order)
    if (id != "spectrum" && id != "partly") {
      first = id;
      break;
    }
  EXPECT_EQ(result(), (std::vector<std::string>{first, "3.000000"}));
  // The record named is drawn as a click on it draws it: a point for each line of its text.
  int lines = -1;
  for (const BadText& c : badTexts())
    if (c.id == first) lines = c.lines;
  EXPECT_EQ(dlg->m_ctrlGraph.pointCount(), lines) << first;
}

TEST_P(SpectrumFaultTest, ATestSpectrumFileThatIsAPictureIsRefusedWithNoResult) {
  // Two records: flat at 3 and flat at 50.
  insert("low", flatText(1404, 3).c_str());
  insert("high", flatText(1404, 50).c_str());
  openDatabase();

  // Pictures under a .txt name or their own: refused with the file's name and line, in a message
  // box and the status line, and no record is named.
  std::ifstream in("data/cell.bmp", std::ios::binary);
  const std::string cell((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(cell.size(), 1000u);
  for (const std::string& path :
       {testFile("picture.txt", tabFreeBmp()), testFile("cell.txt", cell), testFile("field.bmp", tabFreeBmp())}) {
    prompts->messages.clear();
    identify(path);
    ASSERT_EQ(prompts->messages.size(), 1u) << path;
    const std::string& message = prompts->messages[0].text;
    EXPECT_EQ(message.rfind("The file " + path + " is not a spectrum: line ", 0), 0u) << message;
    EXPECT_EQ(dlg->Status(), "Prompt: " + message);
    EXPECT_TRUE(result().empty()) << path;
  }

  // A spectrum after them is identified as ever.
  prompts->messages.clear();
  identify(testFile("same-as-high.txt", flatText(1404, 50)));
  EXPECT_EQ(result(), (std::vector<std::string>{"high", "0.000000"}));
  EXPECT_EQ(dlg->Status(), "Prompt: Finish!");
  EXPECT_TRUE(prompts->messages.empty()) << messagesText();
}

TEST_P(SpectrumFaultTest, RecordsWhoseNumbersOverflowNeverWinAndAreCounted) {
  // 400 digits overflow a double: "1" and 400 zeros reads as infinity; with 400 more digits after
  // the point the fraction is infinity over infinity, NaN. The first line of each record carries
  // such an intensity, the other 1403 lines are flat at 10.
  const std::string huge = "1" + std::string(400, '0');
  const std::string nanText = "500\t" + huge + "." + std::string(400, '1') + "\r\n" + flatText(1403, 10);
  const std::string infText = "500\t" + huge + "\r\n" + flatText(1403, 10);
  insert("nan", nanText.c_str());
  insert("inf", infText.c_str());
  insert("far", flatText(1404, 500).c_str());
  insert("near", flatText(1404, 10).c_str());
  openDatabase();
  // The overflowing record comes first in query order, where a NaN would otherwise stay the best.
  const auto order = db->clientQuery("select ID from data");
  ASSERT_TRUE(order);
  ASSERT_EQ(order->front(), "nan");

  // Flat at 12: "near" is 2 away at every point.
  identify(testFile("probe.txt", flatText(1404, 12)));
  EXPECT_TRUE(prompts->messages.empty()) << messagesText();
  EXPECT_EQ(result(), (std::vector<std::string>{"near", sixDecimals(2 * std::sqrt(1404.0))}));
  EXPECT_EQ(dlg->Status(), "Prompt: Finish! 2 stored spectra could not be compared.");

  // With only records that cannot be compared there is no result, and the status line says why.
  ASSERT_TRUE(db->clientQuery("delete from data where ID in ('far', 'near', 'inf')"));
  openDatabase();
  identify(testFile("probe.txt", flatText(1404, 12)));
  EXPECT_EQ(dlg->m_ListResult->itemCount(), 0);
  EXPECT_EQ(dlg->Status(), "Prompt: 1 stored spectrum could not be compared, no result.");
}

INSTANTIATE_TEST_SUITE_P(Backends, SpectrumFaultTest, databaseBackends(), testsupport::backendParamName);

}  // namespace
