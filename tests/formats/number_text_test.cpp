#include "formats/number_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// The texts printf gives for "%f" and "%g" in the C locale, written out by hand.
TEST(NumberTextTest, FixedAndGeneralTextsAreThoseOfPrintfInTheCLocale) {
  const struct {
    double value;
    const char* fixed;
    const char* general;
  } cases[] = {
      {0.0, "0.000000", "0"},
      {-0.0, "-0.000000", "-0"},
      {1600.3, "1600.300000", "1600.3"},
      {-2.25, "-2.250000", "-2.25"},
      {103.28, "103.280000", "103.28"},
      {0.0000123, "0.000012", "1.23e-05"},
      {1234567.0, "1234567.000000", "1.23457e+06"},
      {0.1234565, "0.123456", "0.123456"},  // the double just below ...4565 rounds down
      {std::numeric_limits<double>::infinity(), "inf", "inf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(celvane::fixedText(c.value), c.fixed) << c.fixed;
    EXPECT_EQ(celvane::generalText(c.value), c.general) << c.general;
  }
  // The longest "%f" of a double: 309 digits before the point.
  EXPECT_EQ(celvane::fixedText(-std::numeric_limits<double>::max()).size(), 1 + 309 + 7u);
  EXPECT_EQ(celvane::fixedText(1600.305, 2), "1600.31") << "the double just above 1600.305";
  EXPECT_EQ(celvane::fixedText(-4.125, 2), "-4.12") << "a tie goes to the even digit, as printf's";
  std::string line = "x";
  celvane::appendGeneralText(line, 0.5);
  EXPECT_EQ(line, "x0.5");
}

// The shortest text that reads back to the same double: as many digits as that takes, no more.
TEST(NumberTextTest, ShortestTextHasJustTheDigitsThatReadBackExactly) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {532.06, "532.06"}, {0.1, "0.1"}, {1.0, "1"}, {-2.5, "-2.5"}, {1e300, "1e+300"},
      {0.1 + 0.2, "0.30000000000000004"}, {1234567.0, "1234567"},
  };
  for (const auto& c : cases) EXPECT_EQ(celvane::shortestText(c.value), c.text) << c.text;
}

}  // namespace
