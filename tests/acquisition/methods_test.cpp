// The instrument's two numerical methods: Savitzky-Golay smoothing and the detector model.

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "acquisition/detector_model.h"
#include "acquisition/savitzky_golay.h"

namespace {

using acquisition::DetectorParameters;
using acquisition::DetectorSeed;

// The numerators of each row add up to its norm, for example -3 + 12 + 17 + 12 - 3 = 35, so the
// weights sum to 1 and a constant level is kept.
TEST(SavitzkyGolay, WeightsAreThoseOfThePublishedTables) {
  // Quadratic smoothing weights (normalisation 35 for 5 points, 21 for 7) as tabulated by
  // Savitzky and Golay.
  const struct {
    int window;
    std::vector<double> numerators;
    double norm;
  } cases[] = {
      {5, {-3, 12, 17, 12, -3}, 35},
      {7, {-2, 3, 6, 7, 6, 3, -2}, 21},
  };
  for (const auto& c : cases) {
    const std::vector<double> w = acquisition::savitzkyGolayWeights(c.window, 2, 0);
    ASSERT_EQ(w.size(), c.numerators.size());
    for (std::size_t k = 0; k < w.size(); ++k) EXPECT_NEAR(w[k], c.numerators[k] / c.norm, 1e-12) << c.window << " " << k;
  }
}

// A least-squares quadratic fits quadratic data exactly, so smoothing must return the input. The
// first two and last two points are the hard ones, since a centred window of 5 doesn't fit there.
TEST(SavitzkyGolay, AQuadraticComesThroughUnchangedEndsIncluded) {
  std::vector<double> y;
  for (int i = 0; i < 20; ++i) y.push_back(3.0 - 0.5 * i + 0.25 * i * i);
  const std::vector<double> s = acquisition::savitzkyGolay(y, 5);
  ASSERT_EQ(s.size(), y.size());
  for (std::size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(s[i], y[i], 1e-9) << i;
}

TEST(SavitzkyGolay, AnImpulseSpreadsIntoTheWeights) {
  std::vector<double> y(11, 0.0);
  // A height of 35 cancels the normalisation, leaving the bare numerators. With a window of 5 the
  // impulse at index 5 reaches indices 3 to 7 and nothing else.
  y[5] = 35.0;
  const std::vector<double> s = acquisition::savitzkyGolay(y, 5);
  const std::vector<double> expected = {0, 0, 0, -3, 12, 17, 12, -3, 0, 0, 0};
  for (std::size_t i = 0; i < y.size(); ++i) EXPECT_NEAR(s[i], expected[i], 1e-9) << i;
}

TEST(SavitzkyGolay, UnusableWindowsLeaveTheSpectrumAlone) {
  const std::vector<double> y = {1, 5, 2, 8, 3, 9};
  // The windows 4, 2 and 0 are even, -1 is negative and 7 is longer than the six samples. The
  // comparison is exact because the values must come back untouched, not merely close.
  for (int window : {4, 2, 0, -1, 7}) EXPECT_EQ(acquisition::savitzkyGolay(y, window), y) << window;
}

struct Signal {
  std::vector<double> x, y;
};

Signal flatSignal(double level, int n = 400) {
  Signal s;
  for (int i = 0; i < n; ++i) {
    s.x.push_back(100.0 + 2.0 * i);
    s.y.push_back(level);
  }
  return s;
}

double mean(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0) / v.size(); }
// Sample variance, divided by n - 1; it needs at least two values, as a single one gives 0 / 0.
double variance(const std::vector<double>& v) {
  const double m = mean(v);
  double s = 0;
  for (double a : v) s += (a - m) * (a - m);
  return s / (v.size() - 1);
}

// Switches off spikes, axis shift, read noise and cell factors, which leaves the shot noise. Tests
// then turn on the one effect they measure.
DetectorParameters quiet() {
  DetectorParameters p;
  p.cosmicRaysPerSecond = 0;
  p.maxAxisShift = 0;
  p.readNoiseCounts = 0;
  p.cellFactorSpread = 0;
  return p;
}

TEST(DetectorModel, TheSameSeedsGiveTheSameSpectrumAndAnotherAcquisitionAnother) {
  const Signal s = flatSignal(2000);
  const DetectorParameters p;
  const DetectorSeed seed{7, 99, 12, 3};
  EXPECT_EQ(acquisition::detectorModel(s.x, s.y, p, seed), acquisition::detectorModel(s.x, s.y, p, seed));
  DetectorSeed next = seed;
  // Changing the acquisition number alone must be enough to draw different noise for the same
  // slide and cell.
  next.acquisition = 4;
  EXPECT_NE(acquisition::detectorModel(s.x, s.y, p, seed), acquisition::detectorModel(s.x, s.y, p, next));
}

TEST(DetectorModel, ShotNoiseFallsWithTheIntegrationTimeWhileTheLevelStays) {
  // Poisson counts: a level of L per reference second over t seconds has variance L t, which
  // is L / t after dividing by t.
  const double level = 1000;
  const Signal s = flatSignal(level, 4000);
  for (double t : {0.5, 1.0, 4.0}) {
    DetectorParameters p = quiet();
    p.exposureS = t;
    const std::vector<double> y = acquisition::detectorModel(s.x, s.y, p, {1, 2, -1, 0});
    // The tolerance is four standard errors of the mean: at t = 1 that is 4 * sqrt(1000 / 4000) =
    // 2 counts. The variance should be 2000 at 0.5 s and 250 at 4 s.
    EXPECT_NEAR(mean(y), level, 4 * std::sqrt(level / t / y.size())) << t;
    EXPECT_NEAR(variance(y), level / t, 0.1 * level / t) << t;
  }
}

TEST(DetectorModel, ReadNoiseAddsItsVarianceEvenWithoutLight) {
  DetectorParameters p = quiet();
  p.readNoiseCounts = 10;
  const Signal s = flatSignal(0, 4000);
  const std::vector<double> y = acquisition::detectorModel(s.x, s.y, p, {1, 2, -1, 0});
  EXPECT_NEAR(mean(y), 0, 1.0);
  // A level of 0 has no shot noise, so the read noise of 10 counts accounts for the whole
  // variance, 10 * 10 = 100.
  EXPECT_NEAR(variance(y), 100, 10);
}

TEST(DetectorModel, ValuesAreHundredthsSoTheSpectrumTextKeepsThem) {
  const Signal s = flatSignal(1234.567);
  for (double v : acquisition::detectorModel(s.x, s.y, DetectorParameters{}, {3, 4, 5, 6}))
    EXPECT_NEAR(v * 100, std::round(v * 100), 1e-6) << v;
}

TEST(DetectorModel, ACellKeepsItsIntensityFactorAndASlideItsShift) {
  const DetectorParameters p;
  const double f = acquisition::cellIntensityFactor(p, 1, 50, 8);
  EXPECT_EQ(f, acquisition::cellIntensityFactor(p, 1, 50, 8));
  EXPECT_NE(f, acquisition::cellIntensityFactor(p, 1, 50, 9));
  // Cell -1 stands for no cell and gets a factor of exactly 1, which is why the noise tests pass
  // -1 in their seeds.
  EXPECT_EQ(acquisition::cellIntensityFactor(p, 1, 50, -1), 1.0);
  std::vector<double> factors, shifts;
  for (int cell = 0; cell < 500; ++cell) factors.push_back(acquisition::cellIntensityFactor(p, 1, 50, cell));
  EXPECT_NEAR(mean(factors), 1.0, 0.01);
  EXPECT_NEAR(std::sqrt(variance(factors)), p.cellFactorSpread, 0.01);
  for (int slide = 0; slide < 200; ++slide) {
    const double d = acquisition::slideAxisShift(p, 1, slide);
    EXPECT_LE(std::abs(d), p.maxAxisShift);
    shifts.push_back(d);
  }
  EXPECT_GT(variance(shifts), 0.2);  // uniform over [-1, 1] has variance 1/3

  // The factor scales a quiet acquisition of that cell.
  DetectorParameters scaled = quiet();
  // quiet() set the spread to 0, which would make the factor 1, so it is raised again here. The
  // expected factor below must be computed from these same parameters, not from p.
  scaled.cellFactorSpread = 0.05;
  // At 1e6 counts shot noise is about 0.1 % per point, and averaging 200 points brings it well
  // under the 1e-3 tolerance.
  const Signal s = flatSignal(1e6, 200);
  const double measured = mean(acquisition::detectorModel(s.x, s.y, scaled, {1, 50, 8, 0}));
  EXPECT_NEAR(measured / 1e6, acquisition::cellIntensityFactor(scaled, 1, 50, 8), 1e-3);
}

TEST(DetectorModel, TheAxisShiftReadsTheSignalAtTheShiftedWavenumber) {
  // A ramp y = x read d cm^-1 further along gives x + d at every inner point.
  DetectorParameters p = quiet();
  p.maxAxisShift = 1.0;
  Signal s;
  for (int i = 0; i < 300; ++i) {
    s.x.push_back(500.0 + 1.5 * i);
    s.y.push_back(1e5 + 100.0 * s.x.back());
  }
  // Poisson noise of a 1.5e5-count level is about 400: average over many acquisitions.
  const double d = acquisition::slideAxisShift(p, 1, 77);
  std::vector<double> sum(s.x.size(), 0.0);
  for (int a = 0; a < 400; ++a) {
    // The slide number 77 stays fixed so that the shift is the same in each pass, while the
    // acquisition number changes so that the noise averages out.
    const std::vector<double> y = acquisition::detectorModel(s.x, s.y, p, {1, 77, -1, static_cast<std::uint64_t>(a)});
    for (std::size_t i = 0; i < y.size(); ++i) sum[i] += y[i] / 400;
  }
  double offset = 0;
  // The ramp rises 100 counts per cm^-1, so dividing by 100 turns a count difference into a shift,
  // and 280 is the number of points averaged. Ten points at each end are left out because a
  // shifted read there can run off the axis.
  for (std::size_t i = 10; i < 290; ++i) offset += (sum[i] - s.y[i]) / 100.0 / 280;
  EXPECT_NEAR(offset, d, 0.1);
}

TEST(DetectorModel, CosmicRaysAddSpikesNowAndThen) {
  DetectorParameters p = quiet();
  p.cosmicRaysPerSecond = 3;
  p.exposureS = 1;
  const Signal s = flatSignal(100, 1000);
  int spiked = 0, spikes = 0;
  for (std::uint64_t a = 0; a < 50; ++a) {
    const std::vector<double> y = acquisition::detectorModel(s.x, s.y, p, {1, 2, -1, a});
    int here = 0;
    // A pixel counts as spiked when it exceeds the flat level of 100 by half the smallest spike
    // height, far above the shot noise of about 10 counts.
    for (double v : y) here += v > 100 + p.spikeMinCounts / 2 ? 1 : 0;
    spiked += here > 0;
    spikes += here;
  }
  // About 50 * (1 - 0.05) = 47 of the acquisitions should have a hit, so 40 leaves room for
  // chance.
  EXPECT_GT(spiked, 40);  // P(no hit) = e^-3
  EXPECT_GT(spikes, 50 * 3);  // each hit lifts its pixel and usually the next above half its height
}

}  // namespace
