/*
 * Checks loadSpectrum on files written to a temporary folder, from telling the format by content
 * to refusing what is not a spectrum. The helpers jcamp() and text() put points into JCAMP-DX
 * blocks and plain number columns; the fixture's write() stores the bytes and returns the path to
 * load. The tests then compare form, points and records, or the status code, line and message of a
 * refusal. Some change a single option, the byte limit or the path kind, to show its effect on the
 * same file.
 */
#include "formats/spectrum_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using celvane::SpectrumFileForm;
using celvane::SpectrumLoadOptions;
using celvane::StatusCode;

// One spectrum of 16 points, written below in every form by hand from the format's rules.
const std::vector<double> kX = {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115};
// Runs of 12 and 30 give the duplicate forms something to repeat, and -5 and -15 exercise the
// negative digits. Whole numbers survive the six decimals of std::to_string, so points can be
// compared exactly.
const std::vector<double> kY = {10, 12, 12, 12, 5, 9, 15, 25, 30, 30, 30, 30, 20, 10, -5, -15};

// Lines 1 to 8; the table starts on line 9.
std::string jcamp(const std::string& table, const char* first = "100", const char* last = "115") {
  return std::string("##TITLE=hand written\n##JCAMP-DX=4.24\n##XUNITS=1/CM\n##YUNITS=COUNTS\n##FIRSTX=") + first +
         "\n##LASTX=" + last + "\n##NPOINTS=16\n##XYDATA=(X++(Y..Y))\n" + table + "##END=\n";
}

// The points as text lines, `separator` between the numbers, `end` after each line.
std::string text(const std::vector<double>& x, const std::vector<double>& y, const std::string& separator,
                 const std::string& end) {
  // The six decimals that std::to_string prints matter to the refusal test, which searches for
  // "103.000000" and replaces ten characters.
  std::string t;
  for (std::size_t i = 0; i < x.size(); ++i) t += std::to_string(x[i]) + separator + std::to_string(y[i]) + end;
  return t;
}

std::vector<double> reversed(std::vector<double> v) {
  std::reverse(v.begin(), v.end());
  return v;
}

class SpectrumFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder,
    // which TearDown deletes whole.
    folder_ = fs::temp_directory_path() / ("celvane-spectrum-file-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string write(const std::string& name, const std::string& bytes) {
    const fs::path path = folder_ / name;
    // Binary mode keeps CR, LF and CR LF as given on any platform. The unnamed stream is destroyed
    // at the end of the statement, so the file is closed before the caller loads it; an existing
    // file of that name is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  fs::path folder_;
};

TEST_F(SpectrumFileTest, EveryFormIsReadByItsContentWhateverTheName) {
  // The DIF row runs 10, +2 = 12, twice 0, then p = -7 gives 5, M = +4 gives 9, O = +6 gives 15
  // and J0 = +10 gives 25. Its second line starts at 107, not 108, because B5 repeats that 25 as a
  // check. In DIFDUP, %T stands for two zero differences and %U for three.
  const struct {
    const char* what;
    std::string content;
    SpectrumFileForm form;
    // Points are expected in file order: a falling file starts at 115 and is not turned round.
    std::vector<double> x, y;
  } cases[] = {
      {"AFFN", jcamp("100 10 12 12 12 5 9 15 25\n108 30 30 30 30 20 10 -5 -15\n"), SpectrumFileForm::kJcampDx, kX, kY},
      {"PAC", jcamp("100+10+12+12+12+5+9+15+25\n108+30+30+30+30+20+10-5-15\n"), SpectrumFileForm::kJcampDx, kX, kY},
      // SQZ right after the abscissa; "A2E" and "A0e" are 12 then +5, 10 then -5, not exponents.
      {"SQZ", jcamp("100A0A2A2A2EIA5B5\n108C0C0C0C0B0A0ea5\n"), SpectrumFileForm::kJcampDx, kX, kY},
      {"SQZ with blanks", jcamp("100 A0 A2 A2 A2 E I A5 B5\n108 C0 C0 C0 C0 B0 A0 e a5\n"), SpectrumFileForm::kJcampDx,
       kX, kY},
      // DIF lines repeat their last ordinate first on the next line, at its abscissa.
      {"DIF", jcamp("100A0K%%pMOJ0\n107B5N%%%j0j0j5j0\n115a5\n"), SpectrumFileForm::kJcampDx, kX, kY},
      {"DUP", jcamp("100A0A2UEIA5B5\n108C0VB0A0ea5\n"), SpectrumFileForm::kJcampDx, kX, kY},
      {"DIFDUP", jcamp("100A0K%TpMOJ0\n107B5N%Uj0Tj5j0\n115a5\n"), SpectrumFileForm::kJcampDx, kX, kY},
      {"AFFN falling", jcamp("115 10 12 12 12 5 9 15 25\n107 30 30 30 30 20 10 -5 -15\n", "115", "100"),
       SpectrumFileForm::kJcampDx, reversed(kX), kY},
      {"AFFN exponents", jcamp("100 1E1 1.2E+01 12 12 5 9 15 25\n108 3e1 30 30 30 20 10 -5 -1.5e1\n"),
       SpectrumFileForm::kJcampDx, kX, kY},
      {"TAB, CR LF", text(kX, kY, "\t", "\r\n"), SpectrumFileForm::kSpectrumText, kX, kY},
      {"comma, LF", text(kX, kY, ",", "\n"), SpectrumFileForm::kSpectrumText, kX, kY},
      {"semicolon, CR", text(kX, kY, ";", "\r"), SpectrumFileForm::kSpectrumText, kX, kY},
      {"blanks", "  " + text(kX, kY, "   ", "  \n"), SpectrumFileForm::kSpectrumText, kX, kY},
      {"falling", text(reversed(kX), reversed(kY), "\t", "\r\n"), SpectrumFileForm::kSpectrumText, reversed(kX),
       reversed(kY)},
      {"header", "Raman shift (cm-1), Intensity\n\n" + text(kX, kY, ", ", "\n") + "\n\n", SpectrumFileForm::kSpectrumText,
       kX, kY},
      // A UTF-8 byte order mark before the first point, or before a JCAMP-DX block.
      {"byte order mark", "\xEF\xBB\xBF" + text(kX, kY, "\t", "\r\n"), SpectrumFileForm::kSpectrumText, kX, kY},
      {"JCAMP-DX after a byte order mark", "\xEF\xBB\xBF" + jcamp("100 10 12 12 12 5 9 15 25\n108 30 30 30 30 20 10 -5 -15\n"),
       SpectrumFileForm::kJcampDx, kX, kY},
  };
  for (const auto& c : cases) {
    // The same file name serves every row, so only the content can tell the forms apart.
    const auto file = celvane::loadSpectrum(write("spectrum.txt", c.content), SpectrumLoadOptions::instrument());
    ASSERT_TRUE(file.ok()) << c.what << ": " << file.message();
    EXPECT_EQ(file->form, c.form) << c.what;
    EXPECT_EQ(file->x, c.x) << c.what;
    EXPECT_EQ(file->y, c.y) << c.what;
  }
}

TEST_F(SpectrumFileTest, WhatIsNotASpectrumIsRefusedWithItsNameAndLine) {
  std::string fifteen = text(std::vector<double>(kX.begin(), kX.end() - 1), std::vector<double>(kY.begin(), kY.end() - 1),
                             "\t", "\r\n");
  std::string turning = text(kX, kY, "\t", "\n");
  turning.replace(turning.find("103.000000"), 10, "101.500000");
  std::string repeated = text(kX, kY, "\t", "\n");
  repeated.replace(repeated.find("101.000000"), 10, "100.000000");
  const std::string good = text(kX, kY, "\t", "\n");
  const struct {
    std::string content;
    int line;
    const char* says;
  } cases[] = {
      {"", 1, "holds no text"},
      {"\n  \r\n", 1, "holds no text"},
      {"hello\nworld\n", 1, "no line begins with a number"},
      {"100\n101\n102\n", 1, "an abscissa without an intensity"},
      {fifteen, 15, "only 15 points; a spectrum has at least 16"},
      {turning, 4, "do not rise throughout: 101.5 after 102"},
      {repeated, 2, "the abscissa 100 repeats"},
      {"100\t1\n101\tnan\n", 2, "'nan' is not a finite number"},
      {"100\t1\n101\t1e400\n", 2, "'1e400' is not a finite number"},
      {"100\t1\n101x\t2\n", 2, "'101x' is not a finite number"},
      {good + "the end\n", 17, "does not begin with a number"},
      {jcamp("100 10 12 12 12 5 9 15 25\n108 30 30 30 30 20 10 -5 -15 7\n"), 11,
       "not valid JCAMP-DX: line 11: ##NPOINTS= says 16 points but the table holds 17"},
      {"##TITLE=t\n##JCAMP-DX=4.24\n##NPOINTS=16\n##XYPOINTS=(XY..XY)\n" + turning + "##END=\n", 4,
       "do not rise throughout"},
      {"##TITLE=t\n##JCAMP-DX=4.24\n##NPOINTS=3\n##XYPOINTS=(XY..XY)\n1 2\n2 3\n3 4\n##END=\n", 4, "only 3 points"},
  };
  for (const auto& c : cases) {
    const std::string path = write("not.txt", c.content);
    const auto file = celvane::loadSpectrum(path, SpectrumLoadOptions::testSpectrum());
    ASSERT_FALSE(file.ok()) << c.content;
    EXPECT_EQ(file.status().code(), StatusCode::kMalformed) << c.content;
    EXPECT_EQ(file.status().line(), c.line) << c.content << " -> " << file.message();
    EXPECT_NE(file.message().find(c.says), std::string::npos) << file.message();
    EXPECT_NE(file.message().find(path + " is not "), std::string::npos) << file.message();
    EXPECT_NE(file.message().find("line " + std::to_string(c.line) + ": "), std::string::npos) << file.message();
  }
}

TEST_F(SpectrumFileTest, FilesThatCannotBeReadOrAreTooLarge) {
  const std::string missing = (folder_ / "missing.txt").string();
  const auto gone = celvane::loadSpectrum(missing, SpectrumLoadOptions::instrument());
  EXPECT_EQ(gone.status().code(), StatusCode::kCannotRead);
  EXPECT_EQ(gone.message(), "Cannot open the file " + missing);
  fs::create_directories(folder_ / "folder.txt");
  EXPECT_EQ(celvane::loadSpectrum((folder_ / "folder.txt").string(), SpectrumLoadOptions::cellPage()).status().code(),
            StatusCode::kCannotRead);

  const std::string content = text(kX, kY, "\t", "\r\n");
  const std::string path = write("whole.txt", content);
  // One byte under the size is refused and the exact size is accepted below, so the limit is
  // inclusive.
  const auto refused = celvane::loadSpectrum(path, SpectrumLoadOptions::recording(content.size() - 1));
  EXPECT_EQ(refused.status().code(), StatusCode::kTooLarge);
  EXPECT_EQ(refused.message(),
            "The file " + path + " is larger than " + std::to_string(content.size() - 1) + " bytes and was not read");
  const auto whole = celvane::loadSpectrum(path, SpectrumLoadOptions::recording(content.size()));
  ASSERT_TRUE(whole.ok()) << whole.message();
  EXPECT_EQ(whole->bytes, content);
  EXPECT_EQ(whole->y, kY);

  // Read for its start only: the file ends at its last whole line, so a cut within the 16th line
  // leaves 15 points, not a 16th with an abscissa alone.
  SpectrumLoadOptions start = SpectrumLoadOptions::testSpectrum();
  // The cut falls after "115.0" in the 16th line. Unlike recording(), testSpectrum() does not
  // refuse a file above maxBytes but reads its start, so the failure is about the point count, 15
  // where 16 are needed.
  start.maxBytes = content.find("115.000000") + 5;
  const auto cut = celvane::loadSpectrum(path, start);
  EXPECT_EQ(cut.status().line(), 15);
  EXPECT_NE(cut.message().find("only 15 points"), std::string::npos) << cut.message();
}

TEST_F(SpectrumFileTest, TheBatchCommandTakesHostPathsAsTheyAre) {
  // A backslash is part of a name on the host; as a program path it would be a separator.
  const std::string path = write("a\\b.dat", text(kX, kY, "\t", "\n"));
  const auto batch = celvane::loadSpectrum(path, SpectrumLoadOptions::batchCommand());
  ASSERT_TRUE(batch.ok()) << batch.message();
  EXPECT_EQ(batch->y, kY);
  SpectrumLoadOptions program = SpectrumLoadOptions::batchCommand();
  // Only the path kind changes and the file still exists; as a program path the backslash becomes
  // a slash, so the loader looks for b.dat in a folder a that was never made.
  program.path = celvane::PathKind::kProgram;
  EXPECT_EQ(celvane::loadSpectrum(path, program).status().code(), StatusCode::kCannotRead);
}

TEST_F(SpectrumFileTest, JcampDxKeepsItsTitleAndRecords) {
  // substr(21) removes the helper's own first line, 20 characters and the line end, because a
  // block may hold only one ##TITLE=.
  const auto file = celvane::loadSpectrum(
      write("copy.txt", "##TITLE=C://Spectrum//1-2-3.txt\n##$LASER WAVELENGTH=532.06\n" +
                            jcamp("100 10 12 12 12 5 9 15 25\n108 30 30 30 30 20 10 -5 -15\n").substr(21)),
      SpectrumLoadOptions::instrument());
  ASSERT_TRUE(file.ok()) << file.message();
  EXPECT_EQ(file->title, "C://Spectrum//1-2-3.txt");
  // The units, range and point count of the block are not listed among the records, which leaves
  // just the laser wavelength.
  ASSERT_EQ(file->records.size(), 1u);
  EXPECT_EQ(file->records[0], (std::pair<std::string, std::string>("$LASER WAVELENGTH", "532.06")));
}

}  // namespace
