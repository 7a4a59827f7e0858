/*
 * Checks how a signal of 1581 points is read from text, written back and copied. Tests that touch
 * files first make a ScratchDir, so the relative names they use land in a scratch working
 * directory. The parameterised cases cover the line formats; the other tests cover files that are
 * too long or too short, number formatting, round trips and failures to open a file.
 */
#include "specimen/rm_signal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "bmp_fixture.h"
#include "specimen/plate_cell.h"

namespace {

using celvane::test::ScratchDir;

// Binary mode keeps the LF and CRLF line ends just as the test spells them.
void writeText(const std::string& name, const std::string& text) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out << text;
}

std::string readText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ParseCase {
  // Also becomes the name of the generated test, so it may hold only letters, digits and
  // underscores, and must differ from case to case.
  const char* name;
  std::string text;
  std::vector<_dot> expected;  // first points; every later one is (0, 0)
};

// GoogleTest prints the parameter through this operator, so a failure shows the case name.
std::ostream& operator<<(std::ostream& os, const ParseCase& c) { return os << c.name; }

class SignalText : public testing::TestWithParam<ParseCase> {};

TEST_P(SignalText, ReadsPointsFromTheStartOfEachNonEmptyLine) {
  ScratchDir dir;
  writeText("s.txt", GetParam().text);
  const _rm_signal s("s.txt");
  const std::vector<_dot>& want = GetParam().expected;
  for (int i = 0; i < 1581; ++i) {
    // Past the end of the expected list the point must be the default (0, 0), which proves that
    // unused slots are cleared.
    const _dot want_i = static_cast<std::size_t>(i) < want.size() ? want[static_cast<std::size_t>(i)] : _dot{};
    ASSERT_EQ(s.get_dot(i).x, want_i.x) << "point " << i;
    ASSERT_EQ(s.get_dot(i).y, want_i.y) << "point " << i;
  }
}

// A line that is not empty takes a slot even if it has no number: "abc 3 4" gives (0, 0). A
// missing second number stays 0 and is not fetched from the next line, so "12.5" followed by "7 8"
// gives two points.
INSTANTIATE_TEST_SUITE_P(
    Formats, SignalText,
    testing::Values(
        ParseCase{"lf", "1\t2\n3\t4\n", {{1, 2}, {3, 4}}},
        ParseCase{"crlf", "1\t2\r\n3\t4\r\n", {{1, 2}, {3, 4}}},
        ParseCase{"no_final_line_end", "1 2\n3 4", {{1, 2}, {3, 4}}},
        ParseCase{"blank_lines_take_no_slot", "\n1 2\r\n\r\n\n3 4\n\n", {{1, 2}, {3, 4}}},
        ParseCase{"blanks_and_tabs", "  \t5.5   \t 6e2  trailing words\n", {{5.5f, 600}}},
        ParseCase{"single_number", "12.5\n7 8\n", {{12.5f, 0}, {7, 8}}},
        ParseCase{"letters_first", "abc 3 4\n7 8\n", {{0, 0}, {7, 8}}},
        ParseCase{"second_not_a_number", "9 x\n", {{9, 0}}},
        ParseCase{"negative_and_exponent", "-1.25e1 +3\n", {{-12.5f, 3}}},
        ParseCase{"empty_file", "", {}}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

std::string numberedLines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += std::to_string(i) + "\t" + std::to_string(2 * i) + "\n";
  return text;
}

TEST(SignalFile, KeepsTheFirst1581LinesOfALongerFile) {
  ScratchDir dir;
  writeText("long.txt", numberedLines(2000));
  const _rm_signal s("long.txt");
  EXPECT_EQ(s.get_dot(0).x, 1);
  EXPECT_EQ(s.get_dot(1580).x, 1581);
  EXPECT_EQ(s.get_dot(1580).y, 3162);
}

TEST(SignalFile, ShortFileWritesBackWithZeroLines) {
  ScratchDir dir;
  writeText("short.txt", numberedLines(10));
  const _rm_signal s("short.txt");
  s.out("back.txt");
  const std::string text = readText("back.txt");
  std::string expected = "1\t2\r\n2\t4\r\n3\t6\r\n4\t8\r\n5\t10\r\n6\t12\r\n7\t14\r\n8\t16\r\n9\t18\r\n10\t20\r\n";
  // The 10 lines read and 1571 zero lines make up 1581; the output ends its lines with CRLF
  // although the input used LF.
  for (int i = 0; i < 1571; ++i) expected += "0\t0\r\n";
  EXPECT_EQ(text, expected);
}

struct FormatCase {
  float x, y;
  const char* line;
};

TEST(SignalOut, WritesEachValueAsPercentGWithCrLf) {
  // %g keeps six significant digits, so 123456.7 becomes 123457, and 1234567 switches to an
  // exponent as 1.23457e+06.
  const FormatCase cases[] = {
      {1581.0f, 0.0f, "1581\t0\r\n"},          {0.1f, 2.5f, "0.1\t2.5\r\n"},
      {123456.7f, -3.0f, "123457\t-3\r\n"},    {1e-5f, 1234567.0f, "1e-05\t1.23457e+06\r\n"},
      {803.28f, 41234.5f, "803.28\t41234.5\r\n"},
  };
  _rm_signal s;
  for (std::size_t i = 0; i < std::size(cases); ++i) s.dots[i] = {cases[i].x, cases[i].y};
  const std::string text = s.toText();
  std::size_t at = 0;
  for (const FormatCase& c : cases) {
    const std::string line(c.line);
    EXPECT_EQ(text.substr(at, line.size()), line);
    // Moves on by the expected length, so each line must start exactly where the one before it
    // ended.
    at += line.size();
  }
  int lines = 0;
  for (char ch : text) lines += ch == '\n';
  EXPECT_EQ(lines, 1581);
}

TEST(SignalOut, ReadsBackWithinSixDigits) {
  ScratchDir dir;
  _rm_signal s;
  for (int i = 0; i < 1581; ++i) s.dots[static_cast<std::size_t>(i)] = {100.0f + i * 1.87f, 1000.0f + i * i * 0.0173f};
  s.out("sig.txt");
  const _rm_signal back("sig.txt");
  for (int i = 0; i < 1581; ++i) {
    // Six significant digits are off by at most 5 parts in a million, so a relative tolerance of
    // 1e-5 leaves room for float rounding.
    EXPECT_NEAR(back.get_dot(i).x, s.get_dot(i).x, std::fabs(s.get_dot(i).x) * 1e-5);
    EXPECT_NEAR(back.get_dot(i).y, s.get_dot(i).y, std::fabs(s.get_dot(i).y) * 1e-5);
  }
  // Writing the same name again would double the size if the file were appended to.
  s.out("sig.txt");
  EXPECT_EQ(readText("sig.txt").size(), s.toText().size()) << "rewriting replaces the file";
}

TEST(SignalValue, CopiesAreIndependentAndOutOfRangeIndexesReadZero) {
  _rm_signal a;
  a.dots[7] = {1, 2};
  _rm_signal b = a;
  b.dots[7] = {3, 4};
  EXPECT_EQ(a.get_dot(7).x, 1);
  EXPECT_EQ(a.get_dot(-1).x, 0);
  EXPECT_EQ(a.get_dot(1581).y, 0);
  // Two 4-byte floats for each of 1581 points and nothing else: the points lie inside the object,
  // so copying it copies them.
  static_assert(sizeof(_rm_signal) == 1581 * 8);
}

TEST(PlateCell, DefaultRecordAndSixValueConstructor) {
  const _plate_cell none;
  EXPECT_EQ(none.id, -1);
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.Get_RM().get_dot(0).y, 0);
  _rm_signal r;
  r.dots[3] = {5, 6};
  // The arguments are id, x, y, w, h and the signal, in that order.
  const _plate_cell cell(4, 100, 50, 34, 20, r);
  EXPECT_EQ(cell.id, 4);
  EXPECT_EQ(cell.y, 50);
  EXPECT_EQ(cell.h, 20);
  EXPECT_EQ(cell.Get_RM().get_dot(3).y, 6);
}

TEST(SignalDeathTest, MissingInputFileEndsTheProcessWithAFailureStatus) {
  ScratchDir dir;
  EXPECT_EXIT(_rm_signal("data\\rm_signal\\61.txt"), testing::ExitedWithCode(1),
              "Open input file error : data\\\\rm_signal\\\\61.txt");
}

TEST(SignalFile, AnOutputThatCannotBeCreatedIsReportedWithItsReason) {
  ScratchDir dir;
  const _rm_signal s;
  // Unlike a missing input, a failed output does not end the process: out() returns an error for
  // the caller to handle, and it creates no folders on the way.
  EXPECT_EQ(s.out("C://Spectrum//1-2-3.txt").message(), "cannot write C://Spectrum//1-2-3.txt: No such file or directory");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
