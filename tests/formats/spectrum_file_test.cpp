#include "formats/spectrum_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using celvane::LoadedSpectrum;
using celvane::SpectrumFileForm;
using celvane::SpectrumLoadOptions;
using celvane::StatusCode;

const char kJcamp[] =
    "##TITLE=hand written\r\n##JCAMP-DX=4.24\r\n##$LASER WAVELENGTH=532.06\r\n##NPOINTS=2\r\n"
    "##XYPOINTS=(XY..XY)\r\n100.5, 7\r\n101.75, -8\r\n##END=\r\n";

class SpectrumFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("celvane-spectrum-file-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string write(const std::string& name, const std::string& bytes) {
    const fs::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  fs::path folder_;
};

TEST_F(SpectrumFileTest, ByEndingOnlyTxtIsReadAndOnlyAsStoredText) {
  const SpectrumLoadOptions options = SpectrumLoadOptions::cellPage();
  // The other names are neither opened nor read: they need not exist.
  const struct {
    const char* name;
    SpectrumFileForm form;
  } named[] = {{"a.ngs", SpectrumFileForm::kInstrumentFile},
               {"a.TXT", SpectrumFileForm::kNone},
               {"a.bmp", SpectrumFileForm::kNone},
               {"tx", SpectrumFileForm::kNone}};
  for (const auto& n : named) {
    const auto file = celvane::loadSpectrum((folder_ / n.name).string(), options);
    ASSERT_TRUE(file.ok()) << n.name << ": " << file.message();
    EXPECT_EQ(file->form, n.form) << n.name;
    EXPECT_TRUE(file->y.empty()) << n.name;
  }
  // A ".txt" file by the stored rule: exactly 1404 points, (0, 0) past the text.
  const auto text = celvane::loadSpectrum(write("cell.txt", "1600.5\t230.25\r\n-3\t4.5\r\n"), options);
  ASSERT_TRUE(text.ok()) << text.message();
  EXPECT_EQ(text->form, SpectrumFileForm::kSpectrumText);
  ASSERT_EQ(text->x.size(), 1404u);
  EXPECT_EQ(text->x[0], 1600.5);
  EXPECT_EQ(text->y[0], 230.25);
  EXPECT_EQ(text->x[1], -3);
  EXPECT_EQ(text->y[1], 4.5);
  EXPECT_EQ(text->x[2], 0);
  EXPECT_EQ(text->y[1403], 0);
}

TEST_F(SpectrumFileTest, ByContentJcampDxOrTextLinesWhateverTheName) {
  const SpectrumLoadOptions options = SpectrumLoadOptions::instrument();
  const auto jcamp = celvane::loadSpectrum(write("copy.txt", kJcamp), options);
  ASSERT_TRUE(jcamp.ok()) << jcamp.message();
  EXPECT_EQ(jcamp->form, SpectrumFileForm::kJcampDx);
  EXPECT_EQ(jcamp->x, (std::vector<double>{100.5, 101.75}));
  EXPECT_EQ(jcamp->y, (std::vector<double>{7, -8}));
  EXPECT_EQ(jcamp->title, "hand written");
  ASSERT_EQ(jcamp->records.size(), 1u);
  EXPECT_EQ(jcamp->records[0].second, "532.06");

  const auto text = celvane::loadSpectrum(write("any.ngs", "100.5\t12\r\n\r\n  101 -3.25\n102\t1e3 x\n"), options);
  ASSERT_TRUE(text.ok()) << text.message();
  EXPECT_EQ(text->form, SpectrumFileForm::kSpectrumText);
  EXPECT_EQ(text->x, (std::vector<double>{100.5, 101, 102}));
  EXPECT_EQ(text->y, (std::vector<double>{12, -3.25, 1000}));
}

TEST_F(SpectrumFileTest, RefusalsNameTheFileAndTheLine) {
  const SpectrumLoadOptions options = SpectrumLoadOptions::instrument();
  const std::string badJcamp = write("bad.jdx", "##TITLE=t\n##NPOINTS=1e30\n##END=\n");
  const std::string badText = write("bad.txt", "100\t1\nhello\n");
  const std::string empty = write("empty.txt", "");
  const struct {
    std::string path;
    int line;
    std::string message;
  } cases[] = {
      {badJcamp, 2,
       "The spectrum file " + badJcamp +
           " is not valid JCAMP-DX: line 2: ##NPOINTS= must be a whole number of points from 0 to 4194304"},
      {badText, 2,
       "The file " + badText + " is neither JCAMP-DX nor spectrum text: line 2: a spectrum line begins with its abscissa"},
      {empty, 0, "The file " + empty + " is neither JCAMP-DX nor spectrum text: the file holds no spectrum line"},
  };
  for (const auto& c : cases) {
    const auto file = celvane::loadSpectrum(c.path, options);
    ASSERT_FALSE(file.ok()) << c.path;
    EXPECT_EQ(file.status().code(), StatusCode::kMalformed);
    EXPECT_EQ(file.status().line(), c.line);
    EXPECT_EQ(file.message(), c.message);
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

  // Six bytes: refused whole over a bound of five, or read for its first five.
  const std::string six = write("six.txt", "1\t2\r\n3");
  SpectrumLoadOptions refuse = SpectrumLoadOptions::recording(5);
  const auto refused = celvane::loadSpectrum(six, refuse);
  EXPECT_EQ(refused.status().code(), StatusCode::kTooLarge);
  EXPECT_EQ(refused.message(), "The file " + six + " is larger than 5 bytes and was not read");
  const auto whole = celvane::loadSpectrum(six, SpectrumLoadOptions::recording(6));
  ASSERT_TRUE(whole.ok()) << whole.message();
  EXPECT_EQ(whole->bytes, "1\t2\r\n3");
  EXPECT_TRUE(whole->y.empty());

  SpectrumLoadOptions start = SpectrumLoadOptions::testSpectrum();
  start.maxBytes = 5;
  const auto read = celvane::loadSpectrum(six, start);
  ASSERT_TRUE(read.ok()) << read.message();
  EXPECT_EQ(read->y[0], 2);
  EXPECT_EQ(read->x[1], 0);  // the "3" lay past the five bytes
}

TEST_F(SpectrumFileTest, TheBatchCommandTakesHostPathsAsTheyAre) {
  // A backslash is part of a name on the host; as a program path it would be a separator.
  const std::string path = write("a\\b.dat", "7\t8\r\n");
  const auto batch = celvane::loadSpectrum(path, SpectrumLoadOptions::batchCommand());
  ASSERT_TRUE(batch.ok()) << batch.message();
  EXPECT_EQ(batch->form, SpectrumFileForm::kSpectrumText);
  EXPECT_EQ(batch->y[0], 8);
  SpectrumLoadOptions program = SpectrumLoadOptions::batchCommand();
  program.path = celvane::PathKind::kProgram;
  EXPECT_EQ(celvane::loadSpectrum(path, program).status().code(), StatusCode::kCannotRead);
}

}  // namespace
