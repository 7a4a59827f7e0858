/*
 * Pins down which texts each NumberRule accepts as a number and where reading stops. The table
 * feeds readNumber, which may take just the start of a text; the last test covers wholeNumber,
 * which refuses a text with anything left over.
 */
#include "formats/number_reading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using celvane::NumberRule;

constexpr double kNone = -12345;  // stands for "no number" in the table
constexpr double kInf = std::numeric_limits<double>::infinity();

// Each rule on texts where the rules differ, values and ends worked out from the rules.
TEST(NumberReadingTest, EachRuleTakesItsOwnForms) {
  const struct {
    const char* text;
    NumberRule rule;
    double value;
    // Index just past the number, with skipped blanks counted: in "  +0.25 s" two blanks and five
    // characters give 7. In "1e" the e has no digits after it and stays unread, so the end is 1.
    std::size_t end;
  } cases[] = {
      {"1600.5\t230", NumberRule::kCDecimal, 1600.5, 6},
      {"-2.5e2x", NumberRule::kCDecimal, -250, 6},
      {"+5", NumberRule::kCDecimal, kNone, 0},
      {" 5", NumberRule::kCDecimal, kNone, 0},
      {"inf", NumberRule::kCDecimal, kInf, 3},
      {"--1", NumberRule::kCDecimal, kNone, 0},
      {"1.2.3", NumberRule::kCDecimal, 1.2, 3},
      {".5", NumberRule::kCDecimal, 0.5, 2},
      {"1e", NumberRule::kCDecimal, 1, 1},
      {"1e400", NumberRule::kCDecimal, kNone, 0},
      {"  +0.25 s", NumberRule::kTyped, 0.25, 7},
      {"\t-3", NumberRule::kTyped, -3, 3},
      {"+-3", NumberRule::kTyped, kNone, 0},
      {"-inf", NumberRule::kTyped, -kInf, 4},
      {"abc", NumberRule::kTyped, kNone, 0},
      {"+1.5E+02,", NumberRule::kAffn, 150, 8},
      {"inf", NumberRule::kAffn, kNone, 0},
      {" 1", NumberRule::kAffn, kNone, 0},
      {"1E5", NumberRule::kAffn, 1e5, 3},
      {"1E5", NumberRule::kAffnWithoutExponent, 1, 1},
      {"-12.5e3", NumberRule::kAffnWithoutExponent, -12.5, 5},
      {"3.25.5", NumberRule::kAffnWithoutExponent, 3.25, 4},
  };
  for (const auto& c : cases) {
    const std::optional<celvane::NumberInText> n = celvane::readNumber(c.text, c.rule);
    // kNone marks a text that must be refused, so no row can use -12345 as a real value. The row
    // ends here because n holds nothing to compare.
    if (c.value == kNone) {
      EXPECT_FALSE(n.has_value()) << c.text << " rule " << static_cast<int>(c.rule);
      continue;
    }
    ASSERT_TRUE(n.has_value()) << c.text << " rule " << static_cast<int>(c.rule);
    EXPECT_EQ(n->value, c.value) << c.text;
    EXPECT_EQ(n->end, c.end) << c.text;
  }
}

TEST(NumberReadingTest, AWholeNumberIsTheWholeText) {
  EXPECT_EQ(celvane::wholeNumber("532.06", NumberRule::kCDecimal), 532.06);
  EXPECT_FALSE(celvane::wholeNumber("532.06 nm", NumberRule::kCDecimal).has_value());
  EXPECT_FALSE(celvane::wholeNumber("", NumberRule::kCDecimal).has_value());
  // NaN compares unequal even to itself, so EXPECT_EQ could not check it.
  EXPECT_TRUE(std::isnan(*celvane::wholeNumber("nan", NumberRule::kCDecimal)));
}

}  // namespace
