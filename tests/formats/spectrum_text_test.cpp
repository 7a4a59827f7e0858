// The spectrum-text reader against the rule read the slow way: each field cut out with
// string_view searches and converted on its own by stringToNumber. The reader takes the usual
// line apart from byte classes instead, so every shape of line it might misjudge is here, at
// several places in the text.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "formats/conversions.h"
#include "formats/line_classes.h"
#include "formats/spectrum_text.h"

namespace {

struct Points {
  std::vector<double> x, y;
  std::string abscissaText;  // each point's x text and a TAB, for the points the text holds
};

// The rule, field by field: x is the text before the first TAB, y the text after it up to the
// first CR LF after it; with no TAB left, x is the text up to the next CR LF and y is 0.
Points readByTheRule(std::string_view text, int points) {
  Points out{std::vector<double>(points), std::vector<double>(points)};
  for (int i = 0; i < points && !text.empty(); ++i) {
    const std::size_t tab = text.find('\t');
    std::size_t lineEnd;
    if (tab == std::string_view::npos) {
      lineEnd = text.find("\r\n");
      out.x[i] = stringToNumber(text.substr(0, lineEnd));
      out.abscissaText += std::string(text.substr(0, lineEnd)) + "\t";
    } else {
      lineEnd = text.find("\r\n", tab + 1);
      out.x[i] = stringToNumber(text.substr(0, tab));
      out.abscissaText += std::string(text.substr(0, tab)) + "\t";
      const std::size_t yLength = lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - tab - 1;
      out.y[i] = stringToNumber(text.substr(tab + 1, yLength));
    }
    text = lineEnd == std::string_view::npos ? std::string_view{} : text.substr(lineEnd + 2);
  }
  return out;
}

std::uint64_t bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// The reader with x and y, with y alone, with x alone and with y and the abscissae's text, each
// bit for bit as the rule gives.
void expectAsTheRule(const std::string& text, int points) {
  const Points rule = readByTheRule(text, points);
  std::vector<double> x(points, -1), y(points, -1), yOnly(points, -1), xOnly(points, -1), yWithText(points, -1);
  readSpectrumText(text, x.data(), y.data(), points);
  readSpectrumText(text, nullptr, yOnly.data(), points);
  readSpectrumText(text, xOnly.data(), nullptr, points);
  std::string abscissaText = "left over";
  readSpectrumIntensities(text, yWithText.data(), &abscissaText, points);
  ASSERT_EQ(abscissaText, rule.abscissaText);
  for (int i = 0; i < points; ++i) {
    ASSERT_EQ(bits(yWithText[i]), bits(rule.y[i])) << "y with the abscissae's text, point " << i;
    ASSERT_EQ(bits(x[i]), bits(rule.x[i])) << "x of point " << i << " is " << x[i] << ", not " << rule.x[i];
    ASSERT_EQ(bits(y[i]), bits(rule.y[i])) << "y of point " << i << " is " << y[i] << ", not " << rule.y[i];
    ASSERT_EQ(bits(yOnly[i]), bits(rule.y[i])) << "y alone, point " << i;
    ASSERT_EQ(bits(xOnly[i]), bits(rule.x[i])) << "x alone, point " << i;
  }
}

std::string ordinaryLines(int count, int seed) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += std::to_string(100 + 7 * i + seed) + "." + std::to_string((i * 37 + seed) % 100) + "\t" +
            std::to_string(2800 + (i * 53 + seed) % 300) + (i % 4 ? "." + std::to_string(i % 10) : "") + "\r\n";
  return text;
}

// Lines that are not the usual one, or only nearly: each is read at the start of a text, after
// ordinary lines of several lengths (so that it falls at every offset of a 16- and 64-byte
// block), and before enough ordinary lines that the fast reading is in use around it.
TEST(SpectrumTextTest, UnusualLinesAnywhereReadAsTheRuleReadsThem) {
  const char* const lines[] = {
      "12.5\t-3.25\r\n",      "1\t2\r3\t4\r\n",        "1\t2\n3\t4\r\n",          "abc\r\n5\t6\r\n",
      "1\t1234567\r\n",        "1\t12345678\r\n",       "1\t123456789.125\r\n",   "1\t1234.567\r\n",
      "1\t25.\r\n",            "1\t.5\r\n",             "1\t-.5\r\n",             "1\t-\r\n",
      "1\t.\r\n",              "1\t\r\n",               "1\t-0\r\n",              "-0.0\t-0.000\r\n",
      "1\t1.2.3\r\n",          "1\t--5\r\n",            "1\t\t2\r\n",             "1\t2x\r\n",
      "1\t2 \r\n",             "1\t2\r\r\n",            "1\t2\r\n\n",             "\r\n",
      "\n",                    "\t\r\n",                "1\t+5\r\n",              "1\t2\r",
      "123456789012345\t1.5\r\n", "12345678901234\t9\r\n", "1234567890123456\t7\r\n", "1\t9999999.\r\n",
      "5\t0000001\r\n",        "1\t1e3\r\n",            "\xff\t\x80\r\n",         "1\t2\x01\r\n",
      "12345678901234567890123456789012345678901234567890123456789012345678901234567890\t1\r\n",
      "1\t12345678901234567890123456789012345678901234567890123456789012345678901234567890\r\n",
  };
  for (const char* line : lines) {
    for (int before = 0; before < 20; ++before) {
      std::string prefix;
      for (int k = 0; k < before; ++k)
        prefix += std::string(k % 3, '1') + std::to_string(k) + "\t" + std::to_string(k * 3) + ".5\r\n";
      const std::string text = prefix + line + ordinaryLines(8, before);
      SCOPED_TRACE(testing::Message() << '"' << text << '"');
      for (int points : {before, before + 1, before + 3, before + 9, before + 12}) expectAsTheRule(text, points);
    }
  }
  // A NUL, which a C string cannot hold.
  expectAsTheRule(std::string("1\t2\0\r\n", 6) + ordinaryLines(8, 0), 9);
}

// Texts longer than the reader takes apart at once: an unusual line among hundreds of usual ones,
// at and around the ends of the reader's pieces of lines.
TEST(SpectrumTextTest, AnUnusualLineAmongManyReadsAsTheRuleReadsIt) {
  for (int before : {0, 255, 256, 257, 511, 512, 1000, 1403, 1404})
    for (const char* line : {"1\t2\r3\t4\r\n", "1\t2\n", "1\t12345678\r\n", "7\t8"}) {
      const std::string text = ordinaryLines(before, 5) + line + ordinaryLines(300, 2);
      SCOPED_TRACE(testing::Message() << before << " lines before \"" << line << '"');
      for (int points : {before, before + 1, before + 2, kSpectrumTextPoints, kSpectrumTextPoints + 300})
        expectAsTheRule(text, points);
    }
}

TEST(SpectrumTextTest, TextEndingWithoutCrLfOrShortReadsToItsEnd) {
  for (const std::string tail : {"7\t8", "7\t8\r", "7", "7\t", "7\t-8.5\n", "", "\r"})
    for (int lines : {0, 1, 3, 6}) {
      const std::string text = ordinaryLines(lines, 3) + tail;
      SCOPED_TRACE(testing::Message() << '"' << text << '"');
      for (int points : {0, 1, lines, lines + 1, lines + 2, kSpectrumTextPoints}) expectAsTheRule(text, points);
    }
}

// Values worked out by hand, so that the reader and the rule cannot agree on a wrong one.
TEST(SpectrumTextTest, HandWorkedValues) {
  const std::string text = ordinaryLines(3, 0) + "-12.5\t-3.25\r\n7\t25.\r\n8\t.5\r\n9\t-0\r\n10\t1.2.3\r\n" +
                           "11\t1234567\r\n12\t2\r13\t4\r\n14\t0.001\r\n" + ordinaryLines(4, 1);
  std::vector<double> x(kSpectrumTextPoints), y(kSpectrumTextPoints);
  readSpectrumText(text, x.data(), y.data());
  const double expectedX[] = {-12.5, 7, 8, 9, 10, 11, 12, 14};
  const double expectedY[] = {-3.25, 25, 0.5, 0, 12.3, 1234567, 2, 0.001};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(x[3 + i], expectedX[i]) << i;
    EXPECT_EQ(y[3 + i], expectedY[i]) << i;
  }
  EXPECT_FALSE(std::signbit(y[6])) << "minus zero reads as plain zero";
  EXPECT_EQ(y[0], 2800) << "the first of the ordinary lines";
  EXPECT_EQ(x[15], 0) << "past the last line";
}

// Texts of random lines, mostly usual ones, the rest with a character changed, added or
// dropped, read for random numbers of points.
TEST(SpectrumTextTest, RandomTextsReadAsTheRuleReadsThem) {
  std::mt19937 random(20260518);
  const std::string_view alphabet = "0123456789.-\t\r\n x";
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto number = [&] {
    std::string s = pick(5) == 0 ? "-" : "";
    const int digits = 1 + pick(pick(4) == 0 ? 12 : 6);
    for (int d = 0; d < digits; ++d) s += static_cast<char>('0' + pick(10));
    if (pick(3)) s.insert(s.size() - static_cast<std::size_t>(pick(static_cast<int>(s.size()) + 1)), ".");
    return s;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int lines = pick(40);
    for (int i = 0; i < lines; ++i) {
      std::string line = number() + "\t" + number() + "\r\n";
      if (pick(8) == 0) {
        const auto at = static_cast<std::size_t>(pick(static_cast<int>(line.size())));
        const char c = alphabet[static_cast<std::size_t>(pick(static_cast<int>(alphabet.size())))];
        switch (pick(3)) {
          case 0: line[at] = c; break;
          case 1: line.insert(at, 1, c); break;
          default: line.erase(at, 1);
        }
      }
      text += line;
    }
    SCOPED_TRACE(testing::Message() << '"' << text << '"');
    expectAsTheRule(text, pick(lines + 4));
    if (testing::Test::HasFatalFailure()) return;
  }
}

// Spectrum files read by the columns rule: the usual text (plain decimals, TAB, CR LF) and texts
// just beside it give the numbers the decimals are, to the bit (strtod, an independent exact
// reading), with minus zero kept.
TEST(SpectrumColumnsTest, PlainDecimalsReadAsTheirNearestDoubles) {
  std::mt19937 random(99);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto decimal = [&](bool negative) {
    std::string s = negative ? "-" : "";
    const int digits = 1 + pick(pick(3) == 0 ? 17 : 8);
    for (int d = 0; d < digits; ++d) s += static_cast<char>('0' + pick(10));
    if (digits > 1 && pick(2)) s.insert(s.size() - static_cast<std::size_t>(1 + pick(digits - 1)), ".");
    return s;
  };
  for (int round = 0; round < 400; ++round) {
    std::string text;
    std::vector<double> x, y;
    for (int i = 0; i < 20 + pick(40); ++i) {
      const std::string xs = std::to_string(100 + 3 * i) + "." + std::to_string(pick(100)) + std::string(pick(2), '5');
      const std::string ys = round % 50 == 0 && i == 3 ? "-0.0" : decimal(pick(4) == 0);
      // In every other text now and then a line beside the usual one: LF alone, a comma, a blank
      // before the number.
      const int beside = round % 2 ? 99 : pick(30);
      text += xs + (beside == 0 ? "," : "\t") + (beside == 1 ? " " : "") + ys + (beside == 2 ? "\n" : "\r\n");
      x.push_back(std::strtod(xs.c_str(), nullptr));
      y.push_back(std::strtod(ys.c_str(), nullptr));
    }
    if (pick(2) && text.ends_with("\r\n")) text.erase(text.size() - 2);  // the last line without its CR LF
    SCOPED_TRACE(text);
    const auto points = readSpectrumPoints(text, SpectrumTextRule::kColumns);
    ASSERT_TRUE(points.ok()) << points.message();
    ASSERT_EQ(points->x.size(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      ASSERT_EQ(bits(points->x[i]), bits(x[i])) << "x of point " << i;
      ASSERT_EQ(bits(points->y[i]), bits(y[i])) << "y of point " << i << ": " << points->y[i] << " against " << y[i];
    }
  }
  // Usual lines whose abscissae do not rise throughout, or too few of them, are refused as the
  // rule refuses them, at their line.
  const auto refused = readSpectrumPoints(ordinaryLines(20, 0) + "1\t2\r\n" + ordinaryLines(3, 9), SpectrumTextRule::kColumns);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.status().line(), 21);
  EXPECT_FALSE(readSpectrumPoints(ordinaryLines(15, 0), SpectrumTextRule::kColumns).ok());
  EXPECT_TRUE(readSpectrumPoints(ordinaryLines(16, 0), SpectrumTextRule::kColumns).ok());
}

#if defined(__SSE2__)
// The two ways of classifying sixteen bytes agree, so that the word form, used where SSE2 is
// missing, is tested here too.
TEST(SpectrumTextTest, WordAndVectorClassesAgree) {
  std::mt19937 random(7);
  const std::string_view alphabet = "0123456789.-\t\r\n/:\x80\xff";
  char bytes[16];
  for (int round = 0; round < 20000; ++round) {
    for (char& b : bytes)
      b = round % 2 ? static_cast<char>(random()) : alphabet[random() % alphabet.size()];
    const auto words = settings_detail::classifyLineWords(bytes);
    const auto vector = settings_detail::classifyLineVector(bytes);
    ASSERT_EQ(words.tabs, vector.tabs);
    ASSERT_EQ(words.crs, vector.crs);
    ASSERT_EQ(words.points, vector.points);
    ASSERT_EQ(words.digitsOrPoints, vector.digitsOrPoints);
  }
}
#endif

}  // namespace

namespace {

TEST(WorkstationSpectrumTextTest, OnlyTabSeparatedPlainDecimalsInCrLfLinesAreTheWorkstations) {
  EXPECT_TRUE(isWorkstationSpectrumText("103.28\t693.3\r\n105.52\t-682.5\r\n"));
  EXPECT_TRUE(isWorkstationSpectrumText("103.28\t693.3\r\n105.52\t682"));  // the last line end may lack
  const char* others[] = {"",
                          "103.28\t693.3\n105.52\t682.5\n",      // LF
                          "103.28,693.3\r\n",                    // comma
                          "103.28\t693.3\t1\r\n",                // three fields
                          "x\ty\r\n103.28\t693.3\r\n",           // a header
                          "103.28\t1e-05\r\n",                   // an exponent, which CStingtonumber stops at
                          "103.28\t693.3\r\n\r\n"};              // an empty line
  for (const char* t : others) EXPECT_FALSE(isWorkstationSpectrumText(t)) << t;
  EXPECT_EQ(workstationSpectrumText({103.28, 1800}, {1e-05, -2.5}), "103.280000\t0.000010\r\n1800.000000\t-2.500000\r\n");
}

TEST(WorkstationSpectrumTextTest, AxesAreOneWithinAHundredthOfAWavenumber) {
  const double a[] = {100, 101.5, 103};
  const double near[] = {100.005, 101.495, 103};
  const double far[] = {100, 101.52, 103};
  EXPECT_TRUE(sameAxis(a, near, 3));
  EXPECT_FALSE(sameAxis(a, far, 3));
}

}  // namespace
