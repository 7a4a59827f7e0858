/*
 * Checks that hostPath turns backslashes and runs of separators into single forward slashes, and
 * that an installed mapper replaces this rule until a null one is set.
 */
#include "formats/host_path.h"

#include <gtest/gtest.h>

namespace {

struct PathCase {
  const char* given;
  const char* expected;
};

std::ostream& operator<<(std::ostream& os, const PathCase& c) { return os << '"' << c.given << '"'; }

class DefaultHostPath : public testing::TestWithParam<PathCase> {};

TEST_P(DefaultHostPath, TurnsBackslashesAndSeparatorRunsIntoSingleSlashes) {
  EXPECT_EQ(celvane::hostPath(GetParam().given), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    ProgramNames, DefaultHostPath,
    testing::Values(PathCase{"data\\base.txt", "data/base.txt"},
                    PathCase{"data\\rm_signal\\17.txt", "data/rm_signal/17.txt"},
                    PathCase{"C://Picture//Picture-1-2-3.bmp", "C:/Picture/Picture-1-2-3.bmp"},
                    PathCase{"a\\\\/b", "a/b"}, PathCase{"/tmp//x", "/tmp/x"}, PathCase{"all.bmp", "all.bmp"},
                    PathCase{"", ""}));

std::string toUpper(const std::string& name) {
  std::string out = name;
  // std::toupper takes an int that must fit unsigned char or be EOF, so a negative char has to be
  // cast first.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

TEST(HostPathMapper, InstalledMapperIsUsedAndNullRestoresTheDefault) {
  celvane::setHostPathMapper(&toUpper);
  EXPECT_EQ(celvane::hostPath("data\\x"), "DATA\\X");
  // The mapper outlives this test, so it is taken out again; otherwise later tests in the same
  // process would get upper-cased paths.
  celvane::setHostPathMapper(nullptr);
  EXPECT_EQ(celvane::hostPath("data\\x"), "data/x");
}

}  // namespace
