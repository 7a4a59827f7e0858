#include "formats/settings_file.h"

#include <gtest/gtest.h>

namespace {

using celvane::SettingsMap;

TEST(SettingsFileTest, ReadsGroupsQuotesCommentsAndEncodedNames) {
  // A file as the instrument's settings have always been kept, with what INI files also hold:
  // comments, CR LF, blanks, quoted values, the [General] group, %XX in names, stray lines.
  const char* text =
      "; the workstation's settings\r\n"
      "[instrument]\r\n"
      "integration_time_s=0.5\r\n"
      "  seed = 42  \n"
      "# a comment\n"
      "no equals sign\n"
      "=a value without a name\n"
      "[General]\n"
      "top=\"  kept blanks \\\"q\\\" \\\\ \\t end\"\n"
      "[a%2Fb]\n"
      "c%3Dd=x=y\n"
      "empty=\n";
  const SettingsMap expected = {
      {"instrument/integration_time_s", "0.5"},
      {"instrument/seed", "42"},
      {"top", "  kept blanks \"q\" \\ \t end"},
      {"a/b/c=d", "x=y"},
      {"a/b/empty", ""},
  };
  EXPECT_EQ(celvane::readSettingsText(text), expected);
}

TEST(SettingsFileTest, WritesWhatReadsBackAsTheSameSettings) {
  const SettingsMap settings = {
      {"instrument/seed", "7"},
      {"instrument/laser_wavelength_nm", "532.06"},
      {"plain", "a\\b"},
      {"General/name", " padded "},
      {"[odd]/;key", "two\nlines"},
      {"/lead", "\"quoted\""},
  };
  // Worked out from the rules: ungrouped settings first, groups and names in order, names
  // outside [A-Za-z0-9_.-] as %XX, values with blanks around, quotes or line ends in quotes.
  const std::string expected =
      "%2Flead=\"\\\"quoted\\\"\"\n"
      "plain=a\\b\n"
      "\n[%47eneral]\n"
      "name=\" padded \"\n"
      "\n[%5Bodd%5D]\n"
      "%3Bkey=\"two\\nlines\"\n"
      "\n[instrument]\n"
      "laser_wavelength_nm=532.06\n"
      "seed=7\n";
  const std::string written = celvane::writeSettingsText(settings);
  EXPECT_EQ(written, expected);
  EXPECT_EQ(celvane::readSettingsText(written), settings);
}

}  // namespace
