// The comparison on its own: the distance, the running best, and the spectrum-text reading that
// feeds it, checked against a plain transcription of the conversion rules.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "identification/nearest_spectrum.h"
#include "formats/conversions.h"
#include "formats/spectrum_text.h"

namespace {

using identification::euclideanDistance;
using identification::kComparedPoints;
using identification::NearestSpectrum;

TEST(EuclideanDistance, IsTheRootOfTheSummedSquaresOverTheFirst1404Points) {
  std::vector<double> a(1600, 0.0), b(1600, 0.0);
  // A 3-4-5 triangle in two of the compared points; everything past point 1403 is ignored.
  a[0] = 3;
  b[1403] = -4;
  a[1404] = 1000;
  b[1599] = -1000;
  EXPECT_EQ(euclideanDistance(a.data(), b.data()), 5.0);
  EXPECT_EQ(euclideanDistance(a.data(), a.data()), 0.0);
  EXPECT_EQ(euclideanDistance(a.data(), b.data(), 1), 3.0);
}

TEST(NearestSpectrum, KeepsTheStrictlyNearestAndTheEarliestOnTies) {
  NearestSpectrum nearest;
  EXPECT_FALSE(nearest.found());
  EXPECT_EQ(nearest.bestIndex(), -1);
  const struct {
    double distance;
    bool becomesBest;
    int best;
  } steps[] = {{7.0, true, 0}, {7.0, false, 0}, {2.5, true, 2}, {9.0, false, 2}, {2.5, false, 2}, {0.0, true, 5}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(nearest.offer(i, steps[i].distance), steps[i].becomesBest) << i;
    EXPECT_EQ(nearest.bestIndex(), steps[i].best) << i;
  }
  EXPECT_EQ(nearest.bestDistance(), 0.0);
  EXPECT_EQ(nearest.compared(), 6);
  nearest.reset();
  EXPECT_FALSE(nearest.found());
  EXPECT_EQ(nearest.compared(), 0);
  EXPECT_TRUE(nearest.offer(3, 100.0)) << "after a reset the first offer is the best";
}

TEST(NearestSpectrum, NeverChoosesADistanceThatIsNotAFiniteNumber) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  NearestSpectrum nearest;
  const struct {
    double distance;
    bool becomesBest;
    int best;  // -1: none yet
  } steps[] = {{nan, false, -1}, {inf, false, -1}, {5.0, true, 2}, {nan, false, 2}, {4.0, true, 4}, {inf, false, 4}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(nearest.offer(i, steps[i].distance), steps[i].becomesBest) << i;
    EXPECT_EQ(nearest.bestIndex(), steps[i].best) << i;
  }
  EXPECT_EQ(nearest.bestDistance(), 4.0);
  EXPECT_EQ(nearest.compared(), 6);
  EXPECT_EQ(nearest.uncompared(), 4);
  nearest.reset();
  EXPECT_EQ(nearest.uncompared(), 0);
}

// The conversion rules written out plainly: optional '-', digits summed as value * 10 + digit,
// points remembered, the fraction being the digits after the last point up to where the scan
// stopped, divided off by a power of ten.
double referenceNumber(const std::string& s) {
  double value = 0;
  bool point = false;
  std::size_t lastPoint = 0, k = 0;
  const bool negative = !s.empty() && s[0] == '-';
  if (negative) k = 1;
  for (; k < s.size(); ++k) {
    if (s[k] >= '0' && s[k] <= '9') value = value * 10 + (s[k] - '0');
    else if (s[k] == '.') point = true, lastPoint = k;
    else break;
  }
  if (negative) value = -value;
  if (value == 0) return 0;
  if (!point) return value;
  return value / std::pow(10.0, static_cast<double>(k - lastPoint - 1));
}

void referenceSpectrum(const std::string& all, double* x, double* y, int points) {
  std::string text = all;
  int i = 0;
  for (; i < points && !text.empty(); ++i) {
    std::size_t tab = text.find('\t');
    std::size_t end;
    if (tab == std::string::npos) {
      end = text.find("\r\n");
      x[i] = referenceNumber(text.substr(0, end));
      y[i] = 0;
    } else {
      end = text.find("\r\n", tab + 1);
      x[i] = referenceNumber(text.substr(0, tab));
      y[i] = referenceNumber(end == std::string::npos ? text.substr(tab + 1) : text.substr(tab + 1, end - tab - 1));
    }
    text = end == std::string::npos ? std::string() : text.substr(end + 2);
  }
  for (; i < points; ++i) x[i] = y[i] = 0;
}

TEST(SpectrumTextReading, ConvertsNumbersExactlyAsTheRulesSay) {
  const char* cases[] = {"",          "-",         "0",          "-0.0",       "1600.5",     "230.25",
                         "1.2.3",     "1e3",       "12a4",       "-.5",        ".",          "007.700",
                         "123456789012345",        "1234567890123456",         "98765432109876543210.5",
                         "0.0000000000000000000001234", "1.00000000000000000000000000009", "-3.-4",
                         "9007199254740993",       "  5",        "5 ",         "3.14159265358979323846"};
  for (const char* c : cases) {
    const double expected = referenceNumber(c);
    EXPECT_EQ(stringToNumber(c), expected) << '"' << c << '"';
    EXPECT_EQ(CStingtonumber(c), expected) << '"' << c << '"';
    EXPECT_EQ(std::signbit(stringToNumber(c)), std::signbit(expected)) << '"' << c << '"';
  }
  std::mt19937 random(1581);
  const std::string alphabet = "0123456789.-\t\r\nx";
  for (int n = 0; n < 20000; ++n) {
    std::string s;
    const int length = static_cast<int>(random() % 30);
    for (int k = 0; k < length; ++k) s.push_back(alphabet[random() % (k == 0 ? alphabet.size() : 11)]);
    ASSERT_EQ(stringToNumber(s), referenceNumber(s)) << '"' << s << '"';
  }
}

TEST(SpectrumTextReading, ReadsLinesExactlyAsTheRulesSay) {
  const std::string texts[] = {
      "1600.5\t230.25\r\n",
      "1\t2\r\n3\t4",                 // last line without CR LF
      "1\t2\n3\t4\r\n5\t6\r\n",       // a bare LF is part of the y text
      "7\r\n8\t9\r\n10\t11\r\n",      // a line without TAB takes the next line's TAB
      "no tabs\r\nat all\r\n12\r\n",
      "1\t2\r3\r\n\r\n\t\r\n-4.5\t-6.25\r\n",
      "\r\n\r\n\r\n",
      "5\t6\r",
  };
  std::vector<double> x(kComparedPoints), y(kComparedPoints), rx(kComparedPoints), ry(kComparedPoints);
  for (const std::string& t : texts) {
    readSpectrumText(t, x.data(), y.data());
    referenceSpectrum(t, rx.data(), ry.data(), kComparedPoints);
    EXPECT_EQ(x, rx) << t;
    EXPECT_EQ(y, ry) << t;
  }
  std::mt19937 random(42);
  for (int n = 0; n < 300; ++n) {
    std::string t;
    const int length = static_cast<int>(random() % 4000);
    const std::string pieces[] = {"\t", "\r\n", "\r", "\n", "-", ".", "1", "23", "456.7", "x"};
    while (static_cast<int>(t.size()) < length) t += pieces[random() % 10];
    readSpectrumText(t, x.data(), y.data());
    referenceSpectrum(t, rx.data(), ry.data(), kComparedPoints);
    ASSERT_EQ(x, rx) << t;
    ASSERT_EQ(y, ry) << t;
    readSpectrumText(t, nullptr, y.data());
    ASSERT_EQ(y, ry) << "intensities alone";
  }
}

// Where the plain rule stops scanning s.
std::size_t referenceStop(const std::string& s) {
  std::size_t k = !s.empty() && s[0] == '-' ? 1 : 0;
  while (k < s.size() && ((s[k] >= '0' && s[k] <= '9') || s[k] == '.')) ++k;
  return k;
}

// Numbers of a few characters with more text behind them: the shape spectrum lines have, and
// the one the conversion reads eight bytes at a time. Terminators next to the digits in the
// character table, bytes with the high bit set and points at every place are the tricky ones.
TEST(SpectrumTextReading, ShortNumbersFollowedByTextConvertAsThePlainRule) {
  const std::string cases[] = {
      "1.5\r\n123456",    "1234567\t\t",   "1234567.\r\n",   ".1234567x",       "-1234567x00000",
      "-.5\t\t\t\t\t\t\t", "0000000.\r\n", "-0.00000x0000",  "9999999.\r\n..",  "1.2.3\r\n45678",
      "12.\xff\xff\xff\xff\xff\xff", "5\x80\x80\x80\x80\x80\x80\x80", "5\xb0\xb9 12345678", "1/2:3456789",
      "12345678.9\r\n",   "1.2345678\r\n", "..5\r\n000000", "7\r\n\r\n\r\n\r\n", "-\r\n1234567",
      std::string("4\0\0\0\0\0\0\0\0", 9), "0.5-0.5-0.5",  "31416.\t 00000", "-9999.999\r\n"};
  for (const std::string& c : cases) {
    std::size_t stop = 99;
    const double value = stringToNumber(c, &stop);
    EXPECT_EQ(value, referenceNumber(c)) << '"' << c << '"';
    EXPECT_EQ(std::signbit(value), std::signbit(referenceNumber(c))) << '"' << c << '"';
    EXPECT_EQ(stop, referenceStop(c)) << '"' << c << '"';
  }
  std::mt19937 random(8);
  const std::string numberChars = "0123456789.";
  for (int n = 0; n < 200000; ++n) {
    std::string s = random() % 4 == 0 ? "-" : "";
    for (int k = static_cast<int>(random() % 10); k > 0; --k) s.push_back(numberChars[random() % 11]);
    for (int k = static_cast<int>(random() % 12); k > 0; --k) s.push_back(static_cast<char>(random() % 256));
    std::size_t stop = 0;
    const double value = stringToNumber(s, &stop);
    ASSERT_EQ(value, referenceNumber(s)) << '"' << s << '"';
    ASSERT_EQ(stop, referenceStop(s)) << '"' << s << '"';
  }
}

TEST(SpectrumTextReading, OrdinaryLinesAmongOddOnesReadAsTheRulesSay) {
  // Mostly well-formed lines, as stored spectra have them, with now and then a line that is not
  // (long numbers, no TAB, a bare CR, two points), so that the reading changes between its ways.
  std::mt19937 random(1404);
  const std::string odd[] = {"12345.6789\t1.5\r\n", "7\r\n", "1\t2\r3\r\n", "1.5\t2.2.2\r\n",
                             "-1\t-123456789\r\n",  "\t\r\n", "5\t6",        "1\t2\n"};
  std::vector<double> x(kComparedPoints), y(kComparedPoints), rx(kComparedPoints), ry(kComparedPoints);
  for (int n = 0; n < 200; ++n) {
    std::string t;
    const int lines = static_cast<int>(random() % 1600);
    for (int l = 0; l < lines; ++l) {
      if (random() % 50 == 0) {
        t += odd[random() % 8];
        continue;
      }
      char line[64];
      const double wave = 100 + (random() % 400000) / 100.0;
      const double level = (static_cast<int>(random() % 2000000) - 100000) / 10.0;
      std::snprintf(line, sizeof line, random() % 2 ? "%.2f\t%.1f\r\n" : "%g\t%g\r\n", wave, level);
      t += line;
    }
    readSpectrumText(t, x.data(), y.data());
    referenceSpectrum(t, rx.data(), ry.data(), kComparedPoints);
    ASSERT_EQ(x, rx) << t;
    ASSERT_EQ(y, ry) << t;
  }
}

}  // namespace
