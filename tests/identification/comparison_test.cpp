// The comparison on its own: the distance, the running best, and the spectrum-text reading that
// feeds it, checked against a plain transcription of the conversion rules.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "identification/nearest_spectrum.h"
#include "settings/conversions.h"
#include "settings/spectrum_text.h"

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

}  // namespace
