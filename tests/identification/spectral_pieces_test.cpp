// The pieces every method that compares by abscissa is built of: the banded Whittaker system,
// the despiking, the comparison of axes and the interpolation, each against values worked out
// here by another route (a dense solve, by hand).

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "identification/banded_whittaker.h"
#include "identification/cosmic_rays.h"
#include "identification/spectral_axis.h"
#include "identification/spectrum_preparation.h"

namespace {

using namespace identification;

TEST(WhittakerSystem, SolvesTheSameSystemAsADenseFactorisation) {
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> value(-50, 50), weight(0, 1);
  for (int n : {3, 4, 7, 60}) {
    for (double lambda : {0.5, 30.0, 1e5}) {
      std::vector<double> w(n), y(n), z(n);
      for (int i = 0; i < n; ++i) w[i] = i % 3 == 0 ? 0 : weight(random), y[i] = value(random);
      w[0] = w[n - 1] = 1;
      // W + lambda D'D built from D itself, solved densely.
      Eigen::MatrixXd d = Eigen::MatrixXd::Zero(n - 2, n);
      for (int r = 0; r + 2 < n; ++r) d(r, r) = 1, d(r, r + 1) = -2, d(r, r + 2) = 1;
      Eigen::MatrixXd a = lambda * d.transpose() * d;
      Eigen::VectorXd b(n);
      for (int i = 0; i < n; ++i) a(i, i) += w[i], b[i] = w[i] * y[i];
      const Eigen::VectorXd expected = a.ldlt().solve(b);
      WhittakerSystem system(n, lambda);
      ASSERT_TRUE(system.solve(w, y, z)) << n << " " << lambda;
      for (int i = 0; i < n; ++i) EXPECT_NEAR(z[i], expected[i], 1e-8 * (1 + std::abs(expected[i]))) << n << " " << i;
    }
  }
}

// W + lambda D'D z = W y solved densely, from D itself.
Eigen::VectorXd denseWhittaker(const std::vector<double>& w, const std::vector<double>& y, double lambda) {
  const int n = static_cast<int>(y.size());
  Eigen::MatrixXd d = Eigen::MatrixXd::Zero(n - 2, n);
  for (int r = 0; r + 2 < n; ++r) d(r, r) = 1, d(r, r + 1) = -2, d(r, r + 2) = 1;
  Eigen::MatrixXd a = lambda * d.transpose() * d;
  Eigen::VectorXd b(n);
  for (int i = 0; i < n; ++i) a(i, i) += w[i], b[i] = w[i] * y[i];
  return a.ldlt().solve(b);
}

TEST(WhittakerSystem, ReusesItsFactorsOnlyForTheSameWeights) {
  // A baseline's system: a stiff penalty, a stretch of zero weight, solved three times on one
  // object: new data with the same weights, then other weights.
  constexpr int n = 300;
  const double lambda = 3e4;
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> value(0, 1000), weight(0.01, 1);
  std::vector<double> w(n), y(n), z(n);
  for (int i = 0; i < n; ++i) w[i] = i >= 100 && i < 130 ? 0 : weight(random), y[i] = value(random);
  WhittakerSystem system(n, lambda);
  for (int round = 0; round < 3; ++round) {
    if (round == 1) for (double& v : y) v = value(random);
    if (round == 2) for (double& v : w) v = v > 0 ? weight(random) : 0.5;
    const Eigen::VectorXd expected = denseWhittaker(w, y, lambda);
    ASSERT_TRUE(system.solve(w, y, z)) << round;
    for (int i = 0; i < n; ++i) ASSERT_NEAR(z[i], expected[i], 1e-7 * (1 + std::abs(expected[i]))) << round << " " << i;
  }
}

TEST(WhittakerSystem, RefusesASystemWithoutTwoWeightedPoints) {
  WhittakerSystem system(10, 100);
  std::vector<double> w(10, 0.0), y(10, 1.0), z(10, -7.0);
  w[4] = 1;  // a line through one point is not determined
  EXPECT_FALSE(system.solve(w, y, z));
  EXPECT_EQ(z[0], -7.0);
}

// A smooth spectrum: two bands of several points on a slope, and a little noise.
std::vector<double> smoothSpectrum(int n, unsigned seed) {
  std::mt19937_64 random(seed);
  std::normal_distribution<double> noise(0, 5);
  std::vector<double> y(n);
  for (int i = 0; i < n; ++i) {
    const double a = (i - 120) / 6.0, b = (i - 300) / 9.0;
    y[i] = 1000 + 0.5 * i + 800 / (1 + a * a) + 500 / (1 + b * b) + noise(random);
  }
  return y;
}

// An axis of 2 cm^-1 a point, as the workstation's detector has.
std::vector<double> axisOf(std::size_t n) {
  std::vector<double> x(n);
  for (std::size_t i = 0; i < n; ++i) x[i] = 400 + 2.0 * static_cast<double>(i);
  return x;
}

TEST(CosmicRays, ARayAndItsTailAreReplacedByTheirNeighbours) {
  const std::vector<double> clean = smoothSpectrum(400, 1);
  std::vector<double> y = clean;
  // A ray at 200 spilling a half and a quarter into the next two pixels, and one at 40.
  y[200] += 20000, y[201] += 10000, y[202] += 5000, y[40] += 8000;
  EXPECT_EQ(removeCosmicRays(axisOf(y.size()), y), 4);
  // Each point replaced by the mean of the clean points within four of it, by hand:
  // for 200, points 196..199 and 203, 204.
  const double expected200 = (clean[196] + clean[197] + clean[198] + clean[199] + clean[203] + clean[204]) / 6;
  EXPECT_NEAR(y[200], expected200, 1e-9);
  for (int i = 0; i < 400; ++i)
    if (i != 40 && (i < 200 || i > 202)) { EXPECT_EQ(y[i], clean[i]) << i; }
  EXPECT_NEAR(y[40], clean[40], 30);
}

TEST(CosmicRays, BandsOfSeveralPointsAndFlatSpectraAreLeftAlone) {
  std::vector<double> y = smoothSpectrum(400, 2);
  const std::vector<double> before = y;
  EXPECT_EQ(removeCosmicRays(axisOf(y.size()), y), 0);
  EXPECT_EQ(y, before);
  std::vector<double> flat(50, 3.0);
  flat[20] = 1e6;  // no spread in the differences to measure it against
  EXPECT_EQ(removeCosmicRays(axisOf(flat.size()), flat), 0);
  std::vector<double> tiny = {1, 2, 3};
  EXPECT_EQ(removeCosmicRays(axisOf(tiny.size()), tiny), 0);
}

TEST(CosmicRays, ARaySpreadOverADenserAxisGoesAndANarrowBandStays) {
  // A detector of 2 cm^-1 a pixel: a band of 8 cm^-1 (the narrowest of a cell) and a ray of
  // one pixel spilling a half and a quarter into the next two, both ten times the noise and
  // more; then the spectrum interpolated onto an axis of 1.4 cm^-1 a point, where the ray spreads
  // over several points.
  std::mt19937_64 random(21);
  std::normal_distribution<double> noise(0, 30);
  const std::vector<double> ccd = axisOf(600);
  std::vector<double> clean(ccd.size()), rayed(ccd.size());
  for (std::size_t i = 0; i < ccd.size(); ++i) {
    const double d = (ccd[i] - 900) / 4;
    clean[i] = 1000 + 4000 / (1 + d * d) + noise(random);
  }
  rayed = clean;
  rayed[400] += 6000, rayed[401] += 3000, rayed[402] += 1500;  // at 1200 cm^-1
  std::vector<double> fine, cleanFine, y;
  for (double at = 400; at <= 1590; at += 1.4) {
    const auto k = static_cast<std::size_t>((at - 400) / 2);
    const double share = (at - ccd[k]) / 2;
    fine.push_back(at);
    cleanFine.push_back(clean[k] + share * (clean[k + 1] - clean[k]));
    y.push_back(rayed[k] + share * (rayed[k + 1] - rayed[k]));
  }
  EXPECT_GT(removeCosmicRays(fine, y), 0);
  for (std::size_t i = 0; i < fine.size(); ++i) {
    if (std::abs(fine[i] - 1202) < 8) { EXPECT_NEAR(y[i], 1000, 150) << fine[i]; }  // the ray: the floor again
    if (std::abs(fine[i] - 900) < 12) { EXPECT_EQ(y[i], cleanFine[i]) << fine[i]; }  // the band: untouched
  }
}

TEST(SpectralAxis, AxesAreTheSameWithinAHundredthOfAWavenumber) {
  const std::vector<double> a = {100, 200, 300};
  EXPECT_TRUE(sameAxis(a, std::vector<double>{100.009, 199.991, 300}));
  EXPECT_FALSE(sameAxis(a, std::vector<double>{100, 200.02, 300}));
  EXPECT_FALSE(sameAxis(a, std::vector<double>{100, 200}));
}

TEST(SpectralAxis, InterpolatesOntoTheTargetOverTheCommonRangeInEitherOrder) {
  // y = 2x + 1 on 10, 20, ..., 50; the target from 5 to 55 in steps of 7.5.
  std::vector<double> x, y;
  for (double v = 10; v <= 50; v += 10) x.push_back(v), y.push_back(2 * v + 1);
  const std::vector<double> target = {5, 12.5, 20, 27.5, 35, 42.5, 50, 57.5};
  for (bool descending : {false, true}) {
    std::vector<double> sx = x, sy = y;
    if (descending) std::reverse(sx.begin(), sx.end()), std::reverse(sy.begin(), sy.end());
    const Resampled r = resampleOnto(sx, sy, target);
    EXPECT_EQ(r.first, 1);
    EXPECT_EQ(r.last, 6);
    const std::vector<double> expected = {0, 26, 41, 56, 71, 86, 101, 0};
    for (std::size_t i = 0; i < target.size(); ++i) EXPECT_NEAR(r.y[i], expected[i], 1e-12) << i << descending;
  }
  // The same axis is copied as it is, even where a line would not pass.
  const std::vector<double> bumpy = {3, -9, 27, 4, 4};
  const Resampled same = resampleOnto(x, bumpy, std::vector<double>{10.004, 20, 30, 40, 49.995});
  EXPECT_EQ(same.y, bumpy);
}

TEST(SpectralAxis, TheCommonShareIsOfTheSpectrumsOwnRange) {
  const std::vector<double> grid = {100, 1000, 3000};
  EXPECT_DOUBLE_EQ(commonRangeShare(std::vector<double>{400, 1800}, grid), 1.0);
  EXPECT_DOUBLE_EQ(commonRangeShare(std::vector<double>{2000, 4000}, grid), 0.5);
  EXPECT_DOUBLE_EQ(commonRangeShare(std::vector<double>{3600, 2600}, grid), 0.4);
  EXPECT_DOUBLE_EQ(commonRangeShare(std::vector<double>{3100, 3500}, grid), 0.0);
}

TEST(SpectralAxis, TwoAxesSampleAlikeWhereTheirSpacingsAgree) {
  std::vector<double> grid;
  for (int i = 0; i < 200; ++i) grid.push_back(100 + 2.0 * i);
  auto axis = [](double from, double step, int n, bool descending = false) {
    std::vector<double> x;
    for (int i = 0; i < n; ++i) x.push_back(from + step * i);
    if (descending) std::reverse(x.begin(), x.end());
    return x;
  };
  EXPECT_TRUE(sameSampling(grid, grid));
  EXPECT_TRUE(sameSampling(axis(100.7, 2.0, 150), grid));        // moved by a third of a step, part of the range
  EXPECT_TRUE(sameSampling(axis(90, 2.15, 200, true), grid));    // 7.5 % wider steps, descending
  EXPECT_FALSE(sameSampling(axis(100, 4.0, 100), grid));         // every second point
  EXPECT_FALSE(sameSampling(axis(100, 1.5, 260), grid));         // denser
}

TEST(SpectralAxis, ThroughAnotherAxisIsReadAtItsPointsAndBackOntoTheGrid) {
  // One point lifted on a grid of unit steps, read at 0, 2.5, 5.5, 8, 10 (descending): 0, 0,
  // 0.5, 0, 0, and back onto the grid by the lines between them (by hand).
  std::vector<double> grid, y(11, 0.0);
  for (int i = 0; i <= 10; ++i) grid.push_back(i);
  y[5] = 1;
  const Resampled r = throughAxis(grid, y, std::vector<double>{10, 8, 5.5, 2.5, 0});
  ASSERT_TRUE(r.covered());
  const std::vector<double> expected = {0, 0, 0, 0.5 / 6, 1.5 / 6, 2.5 / 6, 0.4, 0.2, 0, 0, 0};
  for (std::size_t i = 0; i < grid.size(); ++i) EXPECT_NEAR(r.y[i], expected[i], 1e-12) << i;
  // A line comes back as it was over the common range, and nothing outside it.
  std::vector<double> line(grid.size());
  for (std::size_t i = 0; i < grid.size(); ++i) line[i] = 3 + 2 * grid[i];
  const Resampled part = throughAxis(grid, line, std::vector<double>{2.2, 4.9, 7.6});
  EXPECT_EQ(part.first, 3);
  EXPECT_EQ(part.last, 7);
  for (int i = 3; i <= 7; ++i) EXPECT_NEAR(part.y[static_cast<std::size_t>(i)], line[static_cast<std::size_t>(i)], 1e-12) << i;
  EXPECT_EQ(part.y[2], 0);
}

TEST(SpectrumPreparation, TheResponseMultiplierRecoversAKnownTilt) {
  // Bands on 400 .. 1900 cm^-1 seen through a response 1 + 0.25 u (u from -1 to 1 over the
  // points used), with white noise: the multiplier is that line over its mean on the points used.
  std::vector<double> x, reference, signal;
  std::vector<unsigned char> use;
  std::mt19937_64 random(3);
  std::normal_distribution<double> noise(0, 0.002);
  for (int i = 0; i < 751; ++i) {
    x.push_back(400 + 2.0 * i);
    double m = 0;
    for (double c : {600.0, 1004.0, 1450.0, 1660.0}) m += 0.1 / (1 + std::pow((x.back() - c) / 6, 2));
    reference.push_back(m);
    use.push_back(std::abs(x.back() - 1200) > 20);  // a masked stretch takes no part
  }
  double mean = 0, used = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double u = (x[i] - 1150) / 750;
    signal.push_back(3 * reference[i] * (1 + 0.25 * u) + noise(random));
    if (use[i]) mean += 1 + 0.25 * u, used += 1;
  }
  mean /= used;
  const std::vector<double> p = responseMultiplier(signal, reference, x, use, 1);
  for (std::size_t i : {0u, 200u, 375u, 600u, 750u})
    EXPECT_NEAR(p[i], (1 + 0.25 * (x[i] - 1150) / 750) / mean, 0.01) << x[i];
  // A degree of 0 is a scale alone, which a unit-length vector does not see.
  for (double v : responseMultiplier(signal, reference, x, use, 0)) EXPECT_NEAR(v, 1, 1e-12);
  // A response steeper than the bounds allow is held within them.
  for (std::size_t i = 0; i < x.size(); ++i) signal[i] = reference[i] * (1 + 3 * (x[i] - 1150) / 750 + 3.2);
  const std::vector<double> steep = responseMultiplier(signal, reference, x, use, 1);
  EXPECT_DOUBLE_EQ(steep.front(), kResponseBounds[0]);
  EXPECT_DOUBLE_EQ(steep.back(), kResponseBounds[1]);
  // Nothing to fit against: 1 everywhere.
  for (double v : responseMultiplier(signal, std::vector<double>(x.size(), 0.0), x, use, 1)) EXPECT_EQ(v, 1);
}

TEST(SpectrumPreparation, TheDifferenceNoiseOfWhiteNoiseIsItsDeviation) {
  std::mt19937_64 random(11);
  std::normal_distribution<double> noise(0, 40);
  std::vector<double> y(20000);
  for (std::size_t i = 0; i < y.size(); ++i) y[i] = 0.01 * static_cast<double>(i) + noise(random);
  EXPECT_NEAR(differenceNoise(y), 40, 1.5);
}

TEST(SpectrumPreparation, TheNoiseGrowsWithTheCountsAsShotNoiseDoes) {
  // Read noise of 10 counts and shot noise of variance 2 m: a floor rising from 200 to 20000
  // counts. The deviation at each point is sqrt(100 + 2 m), within the error of estimating it
  // from blocks of 64 points (some tenth); a constant estimate would miss by up to eight times.
  std::mt19937_64 random(13);
  std::normal_distribution<double> gauss(0, 1);
  const int n = 1500;
  std::vector<double> level(n), y(n);
  for (int i = 0; i < n; ++i) {
    level[i] = 200 + 19800.0 * i * i / (double(n) * n);
    y[i] = level[i] + std::sqrt(100 + 2 * level[i]) * gauss(random);
  }
  const LocalNoise noise = localNoise(y, level);
  for (int i : {50, 400, 800, 1200, 1450}) {
    const double expected = std::sqrt(100 + 2 * level[i]);
    EXPECT_NEAR(noise.deviation[i], expected, 0.2 * expected) << i;
  }
  EXPECT_LT(noise.correlation, 0.1);
  // The same white noise interpolated half way between neighbours: they correlate by 1/2 (the
  // mean of two independent values shares one of them with the next), and the deviation of the
  // values is 1/sqrt(2) of the noise's.
  std::vector<double> white(4001), between(4000), flat(4000, 1000.0);
  for (double& v : white) v = 1000 + 40 * gauss(random);
  for (std::size_t i = 0; i < between.size(); ++i) between[i] = (white[i] + white[i + 1]) / 2;
  const LocalNoise spread = localNoise(between, flat);
  EXPECT_NEAR(spread.correlation, 0.5, 0.1);
  EXPECT_NEAR(spread.deviation[2000], 40 / std::sqrt(2.0), 3);
}

TEST(SpectrumPreparation, TheBaselineFollowsANarrowStrongHumpAndLeavesTheBands) {
  // Bands of 4 and 12 points on a Gaussian hump of sigma 100 points at ten times their height.
  const int n = 1200;
  std::vector<double> x(n), bands(n), y(n);
  std::mt19937_64 random(5);
  std::normal_distribution<double> noise(0, 20);
  for (int i = 0; i < n; ++i) {
    x[i] = 100 + 2.0 * i;
    const double a = (i - 300) / 2.0, b = (i - 800) / 6.0, h = (i - 550) / 100.0;
    bands[i] = 1000 / (1 + a * a) + 700 / (1 + b * b);
    y[i] = bands[i] + 10000 * std::exp(-0.5 * h * h) + 500 + noise(random);
  }
  const PreparedSpectrum p = prepareSpectrum(x, y, ComparisonGrid::on(x));
  ASSERT_TRUE(p.covered());
  double off = 0;
  int count = 0;
  for (int i = 100; i < n - 100; ++i)
    if (std::abs(i - 300) > 20 && std::abs(i - 800) > 40) off = std::max(off, std::abs(p.signal[i])), ++count;
  EXPECT_LT(off, 100);  // the hump is gone where there is no band ...
  // ... and the bands stand on nothing, as the smoothing alone leaves them, but for their wings
  // below a twentieth of the strongest band, which the baseline takes for background whatever
  // the noise: some tenth of each band's height.
  std::vector<double> smoothed(bands.size());
  ASSERT_TRUE(WhittakerSystem(n, PreparationOptions().noiseSmoothness)
                  .solve(std::vector<double>(bands.size(), 1.0), bands, smoothed));
  for (int i : {296, 300, 304}) EXPECT_NEAR(p.signal[i], smoothed[i], 150) << i;
  for (int i : {790, 800, 810}) EXPECT_NEAR(p.signal[i], smoothed[i], 105) << i;
  EXPECT_NEAR(p.noise, 20, 2);
}

}  // namespace
