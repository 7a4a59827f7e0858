/*
 * Checks the JCAMP-DX reader on hand-written blocks and the writer by reading its text back. The
 * read tests cover plain and compressed tables, point lists, comma-decimal locales, loosely
 * spelled labels and the line at which a malformed block is refused. The write tests build a
 * spectrum with sample() and compare what comes back after a round trip. Two of them also pass the
 * text to the reference reader, a separate implementation, so a mistake made alike in writer and
 * reader would still show.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "formats/jcamp_dx.h"
#include "tests/formats/reference_reader.h"
#include "tests/support/comma_locale.h"

namespace {

// A block of the records every file here shares, then `tail` (the table and the end).
std::string block(const std::string& tail) {
  return "##TITLE=hand written\r\n##JCAMP-DX=4.24\r\n##DATA TYPE=RAMAN SPECTRUM\r\n"
         "##XUNITS=1/CM\r\n##YUNITS=ARBITRARY UNITS\r\n" + tail;
}

TEST(JcampRead, AffnXyDataScalesOrdinatesAndComputesAbscissae) {
  const std::string text = block(
      "##XFACTOR=1\n##YFACTOR=2\n##FIRSTX=100\n##LASTX=104\n##NPOINTS=5\n##FIRSTY=20\n"
      "##XYDATA=(X++(Y..Y))  $$ comment after the form\n"
      "100 10 11 12\n"
      "103 13,14\n"
      "##END=\n");
  // The step is (104 - 100) / (5 - 1) = 1, so the second table line must start at 103, the
  // abscissa after three points. Ordinates are multiplied by YFACTOR: 10 becomes 20, which agrees
  // with FIRSTY, and 14 becomes 28.
  jcamp::ReadResult r = jcamp::read(text);
  ASSERT_TRUE(r.ok) << r.line << ": " << r.error;
  EXPECT_EQ(r.spectrum.title, "hand written");
  EXPECT_EQ(r.spectrum.x, (std::vector<double>{100, 101, 102, 103, 104}));
  EXPECT_EQ(r.spectrum.y, (std::vector<double>{20, 22, 24, 26, 28}));
}

TEST(JcampRead, CompressedAsdfFormsDecode) {
  // 10, 12, 12, 12, 9: SQZ A0 = 10, DIF K = +2, % = 0, DUP T = that difference twice in all,
  // DIF l = -3; the DIF line's last ordinate (9) comes again first on the next line as its check.
  const struct {
    // In the third table a0 is -10 and K adds 2, giving -8. The next line repeats -8 as h, then j1
    // subtracts 11 to give -19; the last repeats -19 as a9, and J9 adds 19 to give 0. The repeats
    // are checks and add no points, so four ordinates remain.
    const char* table;
    std::vector<double> y;
  } cases[] = {
      {"1 A0K%Tl\n5 I\n", {10, 12, 12, 12, 9}},
      {"1 A0 B0 C0 D0 E0\n", {10, 20, 30, 40, 50}},
      {"1 a0K\n2 hj1\n3 a9J9\n", {-10, -8, -19, 0}},
      // SQZ E (+5) and e (-5) right after the abscissa, where "E693" read as an exponent would
      // be beyond a double: 5693, DIF +2, then the check 5695, -5693, and -5 on a line of its own.
      {"1E693K\n2E695e693\n4e\n", {5693, 5695, -5693, -5}},
  };
  for (const auto& c : cases) {
    // With FIRSTX=1 and LASTX equal to the point count the step is 1, so the number that opens a
    // table line is the 1-based place of its first ordinate.
    const std::string n = std::to_string(c.y.size());
    const std::string text = block("##FIRSTX=1\n##LASTX=" + n + "\n##NPOINTS=" + n +
                                   "\n##XYDATA=(X++(Y..Y))\n" + c.table + "##END=\n");
    jcamp::ReadResult r = jcamp::read(text);
    ASSERT_TRUE(r.ok) << c.table << " -> " << r.line << ": " << r.error;
    EXPECT_EQ(r.spectrum.y, c.y) << c.table;
  }
}

TEST(JcampRead, NumbersWithFractionsReadTheSameOnEveryDesktop) {
  // SQZ A0.5 = 10.5, DIF J.25 = +1.25, then the check A1.75 and SQZ b2.5 = -22.5; AFFN 3.75 and
  // 1.5E1 in a point table.
  const std::string compressed =
      block("##FIRSTX=1\n##LASTX=3\n##NPOINTS=3\n##XYDATA=(X++(Y..Y))\n1 A0.5J.25\n2 A1.75b2.5\n##END=\n");
  const std::string points = block("##NPOINTS=2\n##XYPOINTS=(XY..XY)\n100.5, 3.75; 101.25, 1.5E1\n##END=\n");
  for (const char* locale : testsupport::kCommaLocales) {
    // The guard has a name so that it lives to the end of this pass; an unnamed temporary would be
    // gone before the reads below.
    const testsupport::CommaLocale comma(locale);
    ASSERT_EQ(comma.problem(), "");
    jcamp::ReadResult r = jcamp::read(compressed);
    ASSERT_TRUE(r.ok) << locale << ": " << r.line << ": " << r.error;
    EXPECT_EQ(r.spectrum.y, (std::vector<double>{10.5, 11.75, -22.5})) << locale;
    r = jcamp::read(points);
    ASSERT_TRUE(r.ok) << locale << ": " << r.line << ": " << r.error;
    EXPECT_EQ(r.spectrum.x, (std::vector<double>{100.5, 101.25})) << locale;
    EXPECT_EQ(r.spectrum.y, (std::vector<double>{3.75, 15})) << locale;
  }
}

TEST(JcampRead, XyPointsTakesPairsInAnyLayout) {
  const std::string text = block("##NPOINTS=3\n##XYPOINTS=(XY..XY)\n100.5, 7; 101.75, -8\n  103, 9.25E1\n##END=\n");
  jcamp::ReadResult r = jcamp::read(text);
  ASSERT_TRUE(r.ok) << r.line << ": " << r.error;
  EXPECT_EQ(r.spectrum.x, (std::vector<double>{100.5, 101.75, 103}));
  EXPECT_EQ(r.spectrum.y, (std::vector<double>{7, -8, 92.5}));
}

TEST(JcampRead, LabelsCompareWithoutCaseBlanksAndPunctuation) {
  const std::string text =
      "##title=t\n##Data_Type=RAMAN SPECTRUM\n##$Laser Wavelength=532.06\n##$NOTE=first\n  second $$ c\n##npoints=1\n"
      "##XY points=(XY..XY)\n1 2\n##end=\n";
  jcamp::ReadResult r = jcamp::read(text);
  ASSERT_TRUE(r.ok) << r.line << ": " << r.error;
  EXPECT_EQ(r.spectrum.dataType, "RAMAN SPECTRUM");
  EXPECT_EQ(r.spectrum.record("$LASERWAVELENGTH"), "532.06");
  EXPECT_EQ(r.spectrum.record("$laser-wavelength"), "532.06");
  EXPECT_EQ(r.spectrum.record("$NOTE"), "first second");  // a value goes on over the next line
}

TEST(JcampRead, MalformedBlocksAreRefusedAtTheirLine) {
  const std::string head = block("");  // five lines
  const struct {
    std::string text;
    int line;
    const char* says;
  } cases[] = {
      {"##JCAMP-DX=4.24\n##TITLE=x\n", 1, "first record"},
      {"some words\n##TITLE=x\n", 1, "before the first record"},
      {head + "##NPOINTS=2\n##XYPOINTS=(XY..XY)\n1 2\n3 4\n", 9, "no ##END="},
      {head + "##NPOINTS 2\n##END=\n", 6, "no '='"},
      {head + "##NPOINTS=2\n##XYPOINTS=(XY..XY)\n1 2\n3 x\n##END=\n", 9, "not part of a number"},
      {head + "##NPOINTS=3\n##XYPOINTS=(XY..XY)\n1 2\n3 4\n##END=\n", 10, "NPOINTS"},
      {head + "##NPOINTS=2\n##XYPOINTS=(XY..XY)\n1 2\n3\n##END=\n", 9, "without its ordinate"},
      {head + "##FIRSTX=1\n##LASTX=4\n##NPOINTS=4\n##XYDATA=(X++(Y..Y))\n1 5 6\n9 7 8\n##END=\n", 11,
       "not that of point 3"},
      {head + "##FIRSTX=1\n##LASTX=2\n##NPOINTS=2\n##XYDATA=(X++(Y..Y))\n1 5 ?\n##END=\n", 10, "missing value"},
      {head + "##FIRSTX=1\n##LASTX=2\n##NPOINTS=2\n##XYDATA=(X++(R..R))\n1 5 6\n##END=\n", 9, "not read"},
      {head + "##XYDATA=(X++(Y..Y))\n1 5 6\n##END=\n", 6, "FIRSTX"},
      {head + "##FIRSTX=1\n##LASTX=3\n##NPOINTS=3\n##XYDATA=(X++(Y..Y))\n1 A0J\n3 B\n##END=\n", 11, "check"},
      {head + "##NPOINTS=two\n##END=\n", 6, "must be a number"},
      {head + "##FIRSTX=1\n##LASTX=2\n##NPOINTS=2\n##XYDATA=(X++(Y..Y))\n,\n##END=\n", 10, "holds no value"},
      {head + "##FIRSTX=1\n##LASTX=2\n##NPOINTS=2\n##XYDATA=(X++(Y..Y))\n1 1Z99999999\n##END=\n", 10,
       "repeat count (DUP) out of range"},
      {head + "##XYPOINTS=(XY..XY)\n1 2\n##TITLE=y\n", 8, "second ##TITLE="},
      // Counts beyond any integer a reader keeps, or beyond what a block may hold.
      {head + "##NPOINTS=1e30\n##XYPOINTS=(XY..XY)\n1 2\n##END=\n", 6, "whole number of points from 0 to"},
      {head + "##NPOINTS=-1\n##XYPOINTS=(XY..XY)\n1 2\n##END=\n", 6, "whole number of points"},
      {head + "##NPOINTS=4194305\n##XYPOINTS=(XY..XY)\n1 2\n##END=\n", 6, "from 0 to 4194304"},
      {head + "##NPOINTS=2.5\n##END=\n", 6, "whole number of points"},
      {head + "##FIRSTX=1\n##LASTX=1\n##NPOINTS=2\n##XYDATA=(X++(Y..Y))\n1 1Z9\n##END=\n", 10,
       "more points than ##NPOINTS= says"},
      {head + "##FIRSTX=1\n##LASTX=2\n##NPOINTS=2\n##XYDATA=(X++(Y..Y))\n1 A" + std::string(400, '1') + "\n##END=\n",
       10, "beyond the range"},
      {head + "##NPOINTS=1\n##YFACTOR=1e300\n##XYPOINTS=(XY..XY)\n1 1e10\n##END=\n", 9, "beyond the range"},
      {head + "##END=\n", 6, "no ##XYDATA="},
      {"", 1, "no ##TITLE="},
  };
  // Range errors can come from a product: in the YFACTOR row, 1e300 and 1e10 each fit a double but
  // 1e310 does not. The row with 1Z9 asks for a run of 89 where only two points are announced.
  for (const auto& c : cases) {
    jcamp::ReadResult r = jcamp::read(c.text);
    EXPECT_FALSE(r.ok) << c.text;
    EXPECT_EQ(r.line, c.line) << c.text << " -> " << r.error;
    EXPECT_NE(r.error.find(c.says), std::string::npos) << c.text << " -> " << r.error;
  }
}

jcamp::Spectrum sample(std::vector<double> x, std::vector<double> y) {
  jcamp::Spectrum s;
  s.title = "C://Spectrum//13-5-7.txt";
  s.records = {{"$LASER WAVELENGTH", "532.06"}, {"LONGDATE", "2026/12/18 13:05:07"}};
  s.x = std::move(x);
  s.y = std::move(y);
  return s;
}

TEST(JcampWrite, UnevenAxisGoesOutAsXyPointsAndReadsBackExactly) {
  // A CCD axis: spacing shrinks along it; values with many digits.
  std::vector<double> x, y;
  for (int i = 0; i < 300; ++i) {
    // The gap between neighbours is 2.2437 - 0.0004137 * (2i + 1): about 2.243 at the start and
    // 1.997 at the end. It shrinks but stays positive, so the axis rises throughout without a
    // constant step.
    x.push_back(103.28 + 2.2437 * i - 0.0004137 * i * i);
    y.push_back(1483.5 + 0.1 * i * i - 1.0 / 3.0);
  }
  const std::string text = jcamp::write(sample(x, y));
  EXPECT_NE(text.find("##XYPOINTS=(XY..XY)"), std::string::npos);
  std::istringstream lines(text);
  for (std::string l; std::getline(lines, l);) EXPECT_LE(l.size(), 81u) << l;  // 80 and the CR

  jcamp::ReadResult r = jcamp::read(text);
  ASSERT_TRUE(r.ok) << r.line << ": " << r.error;
  // Compared exactly, not within a tolerance: the numbers must be written with enough digits to
  // read back to the same double, even the ordinates with a third taken off.
  EXPECT_EQ(r.spectrum.x, x);
  EXPECT_EQ(r.spectrum.y, y);
  EXPECT_EQ(r.spectrum.title, "C://Spectrum//13-5-7.txt");
  EXPECT_EQ(r.spectrum.record("$LASER WAVELENGTH"), "532.06");

  reference_jcamp::File other = reference_jcamp::read(text);
  ASSERT_EQ(other.problem, "");
  EXPECT_EQ(other.labels["TITLE"], "C://Spectrum//13-5-7.txt");
  EXPECT_EQ(other.labels["JCAMPDX"], "4.24");
  EXPECT_EQ(other.labels["XUNITS"], "1/CM");
  EXPECT_EQ(other.x, x);
  EXPECT_EQ(other.y, y);
}

TEST(JcampWrite, EvenAxisGoesOutAsXyDataInShortLines) {
  std::vector<double> x, y;
  for (int i = 0; i < 101; ++i) {
    // Steps of 0.5 are exact in binary, so (550 - 500) / 100 gives back 0.5 and the computed axis
    // can equal the original bit for bit.
    x.push_back(500.0 + 0.5 * i);
    y.push_back(-50.25 + 7 * i);
  }
  const std::string text = jcamp::write(sample(x, y));
  ASSERT_NE(text.find("##XYDATA=(X++(Y..Y))"), std::string::npos);
  EXPECT_NE(text.find("##FIRSTX=500\r\n"), std::string::npos);
  EXPECT_NE(text.find("##LASTX=550\r\n"), std::string::npos);
  EXPECT_NE(text.find("##NPOINTS=101\r\n"), std::string::npos);
  EXPECT_NE(text.find("##FIRSTY=-50.25\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n500 -50.25 -43.25 "), std::string::npos);

  jcamp::ReadResult r = jcamp::read(text);
  ASSERT_TRUE(r.ok) << r.line << ": " << r.error;
  EXPECT_EQ(r.spectrum.x, x);
  EXPECT_EQ(r.spectrum.y, y);
  reference_jcamp::File other = reference_jcamp::read(text);
  ASSERT_EQ(other.problem, "");
  EXPECT_EQ(other.y, y);
  EXPECT_EQ(other.x, x);
}

TEST(JcampWrite, RecordValuesStayOnOneLine) {
  jcamp::Spectrum s = sample({1, 2.5}, {3, 4});
  s.title = "two\r\nlines";
  jcamp::ReadResult r = jcamp::read(jcamp::write(s));
  ASSERT_TRUE(r.ok) << r.line << ": " << r.error;
  // CR and LF each become a blank, hence two of them. A line end left in the text would make a
  // continued value, which the reader joins with one blank as in $NOTE above.
  EXPECT_EQ(r.spectrum.title, "two  lines");
  EXPECT_EQ(r.spectrum.y, (std::vector<double>{3, 4}));
}

}  // namespace
