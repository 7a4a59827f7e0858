// The open-set identification without a window: the Platt sigmoid, the SVM's independence of the
// C library's random state, the balanced training rows, Pearson's r, the mixture gain and flag, and the
// rejection threshold and correlation search on a small library of synthetic spectra, each
// against values worked out here (by hand, or by a different route).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include "identification/correlation_search.h"
#include "identification/library_space.h"
#include "identification/open_set_library.h"
#include "identification/platt_scaling.h"
#include "identification/svm_classifier.h"

namespace {

using namespace identification;

TEST(PlattSigmoid, MinimisesTheCrossEntropyAgainstTheRegularisedTargets) {
  const std::vector<double> f = {-3, -2, -1.5, -0.5, 0.2, 0.4, 1, 2.5, 3, -0.1};
  const bool positive[] = {false, false, false, true, false, true, true, true, true, false};
  const Sigmoid s = fitPlattSigmoid(f, std::span<const bool>(positive, f.size()));
  // At the minimum the objective does not fall along any small step: checked by evaluating it.
  auto objective = [&](double a, double b) {
    double sum = 0;
    for (std::size_t i = 0; i < f.size(); ++i) {
      const double t = positive[i] ? 6.0 / 7.0 : 1.0 / 7.0;  // (5 + 1) / (5 + 2), 1 / (5 + 2)
      const double p = 1 / (1 + std::exp(a * f[i] + b));
      sum -= t * std::log(p) + (1 - t) * std::log(1 - p);
    }
    return sum;
  };
  const double at = objective(s.a, s.b);
  for (double da : {-1e-3, 1e-3})
    for (double db : {-1e-3, 1e-3}) EXPECT_GE(objective(s.a + da, s.b + db), at - 1e-9);
  EXPECT_LT(s.a, 0);  // larger decision values, more likely positive
  EXPECT_NEAR(s.probability(0), 1 / (1 + std::exp(s.b)), 1e-12);
  // One side only: the prior, log((N- + 1) / (N+ + 1)).
  const bool none[] = {false, false, false};
  EXPECT_NEAR(fitPlattSigmoid(std::vector<double>{1, 2, 3}, std::span<const bool>(none, 3)).b, std::log(4.0), 1e-12);
}

// Three classes of points in the plane, of 40, 40 and 4 samples.
void clusters(std::vector<std::vector<double>>* x, std::vector<int>* y) {
  std::mt19937_64 random(9);
  std::normal_distribution<double> noise(0, 0.4);
  const double centres[3][2] = {{0, 0}, {3, 0}, {0, 3}};
  for (int c = 0; c < 3; ++c)
    for (int n = 0; n < (c == 2 ? 4 : 40); ++n) {
      x->push_back({centres[c][0] + noise(random), centres[c][1] + noise(random)});
      y->push_back(c);
    }
}

TEST(SvmClassifier, TheSameSamplesGiveTheSameModelWhateverTheRandomState) {
  std::vector<std::vector<double>> x;
  std::vector<int> y;
  clusters(&x, &y);
  std::vector<std::vector<double>> answers;
  for (unsigned seed : {1u, 77u, 12345u}) {
    std::srand(seed);
    SvmClassifier svm;
    const celvane::Status trained = svm.train(x, y, 3);
    ASSERT_TRUE(trained.ok()) << trained.message();
    for (const auto& probe : std::vector<std::vector<double>>{{0.2, 0.1}, {1.5, 1.5}, {0.1, 2.8}}) {
      const std::vector<double> p = svm.probabilities(probe);
      answers.push_back(p);
    }
  }
  for (std::size_t i = 3; i < answers.size(); ++i) EXPECT_EQ(answers[i], answers[i % 3]) << i;
  // The small class still wins near its centre.
  EXPECT_GT(answers[2][2], 0.5);
  EXPECT_GT(answers[0][0], 0.5);
}

TEST(Pearson, IsTheCorrelationOverThePointsUsed) {
  const std::vector<double> a = {1, 2, 3, 4, 100}, b = {2, 4, 5, 9, -50};
  const std::vector<unsigned char> use = {1, 1, 1, 1, 0};
  // By hand over the first four: means 2.5 and 5; sums 14.5 / sqrt(5 * 26).
  EXPECT_NEAR(pearson(a, b, use), 11.0 / std::sqrt(5.0 * 26.0), 1e-12);
  EXPECT_EQ(pearson(a, std::vector<double>(5, 3.0), use), 0);
}

TEST(MixtureGain, IsWhatTheSecondClassExplainsOfWhatTheFirstLeaves) {
  const std::vector<double> a = {1, 0, 0}, b = {0, 1, 0};
  double share = 0;
  // x = 0.8 a + 0.2 b + 0.1 e3: the first alone leaves 0.04 + 0.01, the mix 0.01.
  EXPECT_NEAR(mixtureGain(std::vector<double>{0.8, 0.2, 0.1}, a, b, 0, &share), 0.04 / 0.05, 1e-12);
  EXPECT_NEAR(share, 0.2, 1e-12);
  // With noise 0.01 expected, the mix leaves nothing beyond it: all of the rest is explained.
  EXPECT_NEAR(mixtureGain(std::vector<double>{0.8, 0.2, 0.1}, a, b, 0.01, &share), 1.0, 1e-12);
  // A negative part of b is no mixture.
  EXPECT_EQ(mixtureGain(std::vector<double>{0.8, -0.2, 0.1}, a, b, 0, &share), 0);
}

TEST(OwnMisfitCeilings, AreTheLargestResidualOfARowAgainstTheMeanOfItsClassesOtherRows) {
  // Class 0, three unit rows in the plane, each against the others' mean, by hand:
  //   (1, 0) against (1.4, 1.4): 1 - (1.4)^2 / 3.92 = 0.5;
  //   (0.6, 0.8) against (1.8, 0.6): 1 - 1.56^2 / 3.6 = 0.324;
  //   (0.8, 0.6) against (1.6, 0.8): 1 - 1.76^2 / 3.2 = 0.032.
  // Class 1, a single row: nothing to measure it against. Class 2, two opposite rows: the best
  // non-negative multiple of the other is 0, which leaves each whole.
  const std::vector<std::vector<double>> rows = {{1, 0}, {0.6, 0.8}, {0.8, 0.6}, {0, 1}, {1, 0}, {-1, 0}, {}};
  const std::vector<int> labels = {0, 0, 0, 1, 2, 2, 0};
  std::vector<const std::vector<double>*> vectors;
  for (const auto& r : rows) vectors.push_back(&r);
  const std::vector<double> ceilings = ownMisfitCeilings(vectors, labels, 3);
  ASSERT_EQ(ceilings.size(), 3u);
  EXPECT_NEAR(ceilings[0], 0.5, 1e-12);
  EXPECT_EQ(ceilings[1], 0);
  EXPECT_NEAR(ceilings[2], 1, 1e-12);
}

TEST(OpenSetLibraryMixture, NoStoredCellIsFlaggedAsAMixtureOfItsClassAndAnother) {
  // The sixty cells of data/, each identified against the library it is in: a cell lies among
  // its class's own rows, however far towards another class their composition varies.
  std::vector<LibrarySpectrum> stored;
  for (int file = 1; file <= 60; ++file) {
    std::ifstream in("data/rm_signal/" + std::to_string(file) + ".txt", std::ios::binary);
    LibrarySpectrum row;
    row.id = std::to_string(file);
    row.name = "type " + std::to_string((file - 1) % 6 + 1);
    for (double x, y; in >> x >> y;) row.x.push_back(x), row.y.push_back(y);
    ASSERT_EQ(row.x.size(), 1581u) << file;
    stored.push_back(std::move(row));
  }
  std::size_t next = 0;
  OpenSetLibrary library;
  ASSERT_TRUE(library.train([&](LibrarySpectrum* out) { return next < stored.size() && (*out = stored[next++], true); }).ok());
  for (const LibrarySpectrum& cell : stored) {
    SCOPED_TRACE(cell.id);
    const OpenSetVerdict v = library.place(cell.x, cell.y);
    ASSERT_FALSE(v.noMatch());
    const std::vector<double> p = library.probabilities(v);
    std::vector<int> ranked = {0, 1, 2, 3, 4, 5};
    std::sort(ranked.begin(), ranked.end(), [&](int a, int b) { return p[a] > p[b]; });
    EXPECT_EQ(library.classes()[static_cast<std::size_t>(ranked[0])].name, cell.name);
    EXPECT_FALSE(library.looksLikeMixture(v, ranked[0], ranked[1]));
    std::size_t offered = 0;
    const CorrelationResult c = correlationSearch(
        library, cell.x, cell.y,
        [&](LibrarySpectrum* out) { return offered < stored.size() && (*out = stored[offered++], true); }, 5);
    EXPECT_FALSE(c.mixture()) << c.mixtureOf[0] << " and " << c.mixtureOf[1];
  }
}

// A library of two kinds of synthetic spectrum on one axis: bands at different places, each
// row with its own heights, noise and background.
struct Synthetic {
  std::vector<double> x;
  std::vector<double> spectrum(int kind, std::mt19937_64& random, double noise, double shift = 0) const {
    std::normal_distribution<double> gauss(0, 1);
    std::uniform_real_distribution<double> jitter(0.9, 1.1);
    const double centres[3][3] = {{600, 1000, 1450}, {750, 1200, 1650}, {900, 1300, 1500}};
    double heights[3];
    for (double& h : heights) h = 3000 * jitter(random);
    std::vector<double> y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      y[i] = 500 + 0.2 * x[i];
      for (int b = 0; b < 3; ++b) {
        const double d = (x[i] - centres[kind][b] - shift) / 12;
        y[i] += heights[b] / (1 + d * d);
      }
      y[i] += noise * gauss(random);
    }
    return y;
  }
};

class OpenSetLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 500; ++i) synthetic.x.push_back(400 + 3.0 * i);
    std::mt19937_64 random(4);
    for (int n = 0; n < 40; ++n) {
      const int kind = n % 2;
      rows.push_back({std::to_string(n + 1), kind ? "B" : "A", "", "", "", synthetic.x, synthetic.spectrum(kind, random, 20)});
    }
    ASSERT_TRUE(library.train(source()).ok());
  }
  LibrarySource source() {
    auto next = std::make_shared<std::size_t>(0);
    return [this, next](LibrarySpectrum* out) {
      if (*next >= rows.size()) return false;
      *out = rows[(*next)++];
      return true;
    };
  }
  Synthetic synthetic;
  std::vector<LibrarySpectrum> rows;
  OpenSetLibrary library;
};

TEST_F(OpenSetLibraryTest, NamesItsOwnKindsAndRefusesAThirdOneAndNoise) {
  std::mt19937_64 random(99);
  for (int n = 0; n < 10; ++n) {
    const int kind = n % 2;
    const std::vector<double> y = synthetic.spectrum(kind, random, 20, n % 3 - 1.0);
    const OpenSetVerdict v = library.place(synthetic.x, y);
    ASSERT_TRUE(v.compared);
    EXPECT_FALSE(v.noMatch()) << n << " distance " << v.placement.distance << " threshold " << v.placement.threshold;
    const std::vector<double> p = library.probabilities(v);
    EXPECT_GT(p[static_cast<std::size_t>(kind)], 0.5) << n;
    const CorrelationResult c = correlationSearch(library, synthetic.x, y, source(), 3);
    ASSERT_EQ(c.hits.size(), 3u);
    EXPECT_EQ(c.hits.front().record.name, kind ? "B" : "A");
    EXPECT_EQ(c.compared, 40);
  }
  // The third kind's bands lie between the two: farther than the threshold.
  for (int n = 0; n < 5; ++n)
    EXPECT_TRUE(library.place(synthetic.x, synthetic.spectrum(2, random, 20)).noMatch()) << n;
  // A flat background with noise holds nothing to compare.
  std::vector<double> flat(synthetic.x.size());
  std::normal_distribution<double> gauss(0, 20);
  for (std::size_t i = 0; i < flat.size(); ++i) flat[i] = 800 + gauss(random);
  EXPECT_TRUE(library.place(synthetic.x, flat).noMatch());
}

TEST_F(OpenSetLibraryTest, TheThresholdKeepsAboutNinetyNinePercentOfTheLibrarysOwnKind) {
  // New rows of the library's kinds, at the library's noise: at most a few per hundred refused.
  std::mt19937_64 random(123);
  int refused = 0;
  for (int n = 0; n < 100; ++n) refused += library.place(synthetic.x, synthetic.spectrum(n % 2, random, 20)).noMatch();
  EXPECT_LE(refused, 5);
}

TEST_F(OpenSetLibraryTest, ComparesByAbscissaOverTheCommonRange) {
  std::mt19937_64 random(5);
  // The same kind on a denser axis from 500 to 1700, descending: compared within that range.
  std::vector<double> x, y;
  const std::vector<double> fine = [&] {
    Synthetic dense;
    for (int i = 0; i < 1201; ++i) dense.x.push_back(500 + 1.0 * i);
    x = dense.x;
    return dense.spectrum(1, random, 10);
  }();
  y = fine;
  std::reverse(x.begin(), x.end());
  std::reverse(y.begin(), y.end());
  const OpenSetVerdict v = library.place(x, y);
  ASSERT_TRUE(v.compared);
  EXPECT_EQ(library.grid().x[static_cast<std::size_t>(v.first)], 502);  // the first grid point >= 500
  EXPECT_EQ(library.grid().x[static_cast<std::size_t>(v.last)], 1699);
  EXPECT_FALSE(v.noMatch());
  const std::vector<double> p = library.probabilities(v);
  EXPECT_GT(p[1], 0.5);
  // A spectrum mostly beyond the library's range is not compared, and says why.
  std::vector<double> far;
  for (int i = 0; i < 300; ++i) far.push_back(1700 + 3.0 * i);
  const OpenSetVerdict out = library.place(far, std::vector<double>(far.size(), 1000.0));
  EXPECT_FALSE(out.compared);
  EXPECT_NE(out.message.find("less than half"), std::string::npos) << out.message;
}

TEST_F(OpenSetLibraryTest, ASpectrumOnACoarserAxisIsComparedWithTheRowsBroughtThroughThatAxis) {
  // The library's kinds measured with pixels 12 cm^-1 apart (the grid's are 3): their tops lose
  // what the rows keep. Placed by a model of the rows read on that axis and back, each is named
  // and the third kind refused; the second spectrum on the axis finds that model made.
  Synthetic coarse;
  for (int i = 0; i < 125; ++i) coarse.x.push_back(401 + 12.0 * i);
  std::mt19937_64 random(21);
  std::shared_ptr<const OpenSetModel> model;
  for (int n = 0; n < 12; ++n) {
    const int kind = n % 2;
    const std::vector<double> y = coarse.spectrum(kind, random, 20);
    const OpenSetVerdict v = library.place(coarse.x, y);
    ASSERT_TRUE(v.compared && v.model);
    EXPECT_EQ(v.model->through, coarse.x);
    if (model) { EXPECT_EQ(v.model, model) << "trained again for the same axis"; }
    model = v.model;
    EXPECT_FALSE(v.noMatch()) << n << " distance " << v.placement.distance << " of " << v.placement.threshold << ", band excess "
                              << v.placement.bandExcess << " of " << v.placement.bandThreshold;
    const std::vector<double> p = library.probabilities(v);
    EXPECT_GT(p[static_cast<std::size_t>(kind)], 0.5) << n;
    const CorrelationResult c = correlationSearch(library, coarse.x, y, source(), 1);
    ASSERT_EQ(c.hits.size(), 1u);
    EXPECT_EQ(c.hits.front().record.name, kind ? "B" : "A");
  }
  for (int n = 0; n < 5; ++n) EXPECT_TRUE(library.place(coarse.x, coarse.spectrum(2, random, 20)).noMatch()) << n;
  // The grid's own axis keeps the model of the whole grid.
  EXPECT_NE(library.place(synthetic.x, synthetic.spectrum(0, random, 20)).model, model);
}

TEST_F(OpenSetLibraryTest, ANoisierSpectrumOfALibraryKindIsNamedAndABandOfItsOwnIsFound) {
  // Shot-like noise seven times the library's (a peak signal-to-noise ratio of about 20): its
  // own noise is weighed, so it is named.
  std::mt19937_64 random(31);
  int refused = 0;
  for (int n = 0; n < 20; ++n) refused += library.place(synthetic.x, synthetic.spectrum(n % 2, random, 140)).noMatch();
  EXPECT_LE(refused, 1);
  // One band of its own, 12 cm^-1 wide at a tenth of the others' height (fifteen times the
  // noise) between two of kind A's: the matched filter finds it, and without it the spectrum is
  // named.
  for (int n = 0; n < 5; ++n) {
    std::vector<double> y = synthetic.spectrum(0, random, 20);
    const OpenSetVerdict plain = library.place(synthetic.x, y);
    ASSERT_TRUE(plain.compared);
    EXPECT_LE(plain.placement.bandExcess, plain.placement.bandThreshold) << n;
    for (std::size_t i = 0; i < y.size(); ++i) {
      const double d = (synthetic.x[i] - 1230) / 6;
      y[i] += 300 / (1 + d * d);
    }
    const OpenSetVerdict own = library.place(synthetic.x, y);
    EXPECT_GT(own.placement.bandExcess, own.placement.bandThreshold) << n;
    EXPECT_TRUE(own.noMatch()) << n;
  }
}

TEST_F(OpenSetLibraryTest, ASpectrumLackingABandEveryMemberOfItsClassShowsIsRefusedByTheClassCheck) {
  // Kind A's bands at 600 and 1000 without the one at 1450 that every row of A shows at 2700 to
  // 3300 counts (the noise 20): beyond the class check's threshold. Fresh rows of both kinds
  // are within it (it refuses about half a percent of them).
  std::mt19937_64 random(77);
  std::normal_distribution<double> gauss(0, 20);
  for (int n = 0; n < 5; ++n) {
    std::vector<double> y(synthetic.x.size());
    for (std::size_t i = 0; i < y.size(); ++i) {
      y[i] = 500 + 0.2 * synthetic.x[i] + gauss(random);
      for (double centre : {600.0, 1000.0}) {
        const double d = (synthetic.x[i] - centre) / 12;
        y[i] += 3000 / (1 + d * d);
      }
    }
    const OpenSetVerdict v = library.place(synthetic.x, y);
    ASSERT_TRUE(v.compared);
    EXPECT_GT(v.placement.classExcess, v.placement.classThreshold) << n;
    EXPECT_TRUE(v.noMatch()) << n;
  }
  int beyond = 0;
  for (int n = 0; n < 20; ++n) {
    const OpenSetVerdict v = library.place(synthetic.x, synthetic.spectrum(n % 2, random, 20));
    ASSERT_TRUE(v.placement.placed);
    EXPECT_GT(v.placement.classThreshold, 0);
    beyond += v.placement.classExcess > v.placement.classThreshold;
  }
  EXPECT_LE(beyond, 1);
}

TEST(ExtremeQuantile, IsTheGumbelLawsQuantileOfASampleDrawnFromIt) {
  // The Gumbel law of location 2 and scale 0.5, sampled at evenly spread probabilities: its
  // 99.5th percentile is 2 - 0.5 ln(-ln 0.995) = 4.6479. Of 60 values (too few to hold it) the
  // law fitted to them gives it within 1 %; the line through the largest two would give 4.78.
  const double expected = 2 - 0.5 * std::log(-std::log(0.995));
  for (int n : {60, 2000}) {
    std::vector<double> sample;
    for (int i = 0; i < n; ++i) sample.push_back(2 - 0.5 * std::log(-std::log((i + 0.5) / n)));
    std::shuffle(sample.begin(), sample.end(), std::mt19937_64(3));
    EXPECT_NEAR(extremeQuantile(sample), expected, 0.05) << n;
  }
  // Of many values, a tail heavier than the Gumbel law's is the sample's own: 1000 values of
  // which the largest ten are 20, the 99.5th percentile by the plotting position is 20.
  std::vector<double> heavy(990, 1.0);
  heavy.insert(heavy.end(), 10, 20.0);
  EXPECT_NEAR(extremeQuantile(heavy), 20, 1e-9);
}

TEST(OpenSetLibraryShift, ASpectrumShiftedTowardsTheEndOfTheAxisIsAlignedAndKept) {
  // Two kinds that share a strong band 25 cm^-1 below the top of the axis, whose wing reaches
  // the last points: a calibration drift of 3.5 to 4 cm^-1 upwards moves it towards the end.
  std::vector<double> x;
  for (int i = 0; i < 500; ++i) x.push_back(400 + 3.0 * i);  // up to 1897
  auto spectrum = [&](int kind, std::mt19937_64& random, double shift) {
    std::normal_distribution<double> gauss(0, 20);
    std::uniform_real_distribution<double> jitter(0.9, 1.1);
    const double centres[2][3] = {{600, 1000, 1872}, {750, 1200, 1872}};
    std::vector<double> y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) y[i] = 500 + 0.2 * x[i] + gauss(random);
    for (double c : centres[kind]) {
      const double h = 3000 * jitter(random);
      for (std::size_t i = 0; i < x.size(); ++i) {
        const double d = (x[i] - c - shift) / 6;
        y[i] += h / (1 + d * d);
      }
    }
    return y;
  };
  std::mt19937_64 random(8);
  std::vector<LibrarySpectrum> rows;
  for (int n = 0; n < 40; ++n) rows.push_back({std::to_string(n + 1), n % 2 ? "B" : "A", "", "", "", x, spectrum(n % 2, random, 0)});
  std::size_t next = 0;
  OpenSetLibrary library;
  ASSERT_TRUE(library.train([&](LibrarySpectrum* out) { return next < rows.size() && (*out = rows[next++], true); }).ok());
  std::uniform_real_distribution<double> drift(3.5, 4.0);
  // The rule keeps 99.5 % of the library's own spectra by thresholds taken from forty rows, so one
  // of ten may fall just beyond; a step cut into the band at the top of the axis refuses them all.
  int refused = 0;
  for (int n = 0; n < 10; ++n) {
    const double shift = drift(random);
    const OpenSetVerdict v = library.place(x, spectrum(n % 2, random, shift));
    ASSERT_TRUE(v.compared);
    EXPECT_NEAR(v.placement.shift, shift, 0.5) << n;
    refused += v.noMatch();
  }
  EXPECT_LE(refused, 1);
}

TEST(LibrarySpaceResponse, ASpectrumSeenThroughATiltedResponseIsPlacedWithinTheRuleOnceCorrected) {
  // Two kinds of six bands each over 400 .. 1897 cm^-1, their heights varying by a few percent
  // from row to row; fresh rows seen through a response rising or falling by 30 % across the
  // axis (bands and background alike), then the detector's noise. The space that corrects the
  // response keeps them about as it keeps the library's own; the same space without the
  // correction refuses most of them.
  std::vector<double> x;
  for (int i = 0; i < 500; ++i) x.push_back(400 + 3.0 * i);
  const double centres[2][6] = {{520, 780, 1004, 1250, 1450, 1780}, {600, 850, 1100, 1320, 1560, 1700}};
  std::mt19937_64 random(17);
  std::normal_distribution<double> noise(0, 20);
  std::uniform_real_distribution<double> jitter(0.97, 1.03);
  auto spectrum = [&](int kind, double tilt) {
    std::vector<double> y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) y[i] = 500 + 0.2 * x[i];
    for (double c : centres[kind]) {
      const double h = 3000 * jitter(random);
      for (std::size_t i = 0; i < x.size(); ++i) y[i] += h / (1 + std::pow((x[i] - c) / 8, 2));
    }
    for (std::size_t i = 0; i < x.size(); ++i) y[i] = y[i] * (1 + tilt * (x[i] - 1150) / 750) + noise(random);
    return y;
  };
  SpaceRows rows;
  rows.classes = 2;
  for (int n = 0; n < 40; ++n) {
    const std::vector<double> y = spectrum(n % 2, 0);
    rows.intensities.emplace_back(y.begin(), y.end());
    rows.labels.push_back(n % 2);
  }
  const ComparisonGrid grid = ComparisonGrid::on(x);
  PreparationOptions uncorrected;
  uncorrected.responseDegree = 0;
  LibrarySpace corrected, plain;
  ASSERT_TRUE(corrected.build(grid, rows, 0, grid.points() - 1));
  ASSERT_TRUE(plain.build(grid, rows, 0, grid.points() - 1, uncorrected));
  int refused = 0, refusedUncorrected = 0;
  for (int n = 0; n < 20; ++n) {
    const std::vector<double> y = spectrum(n % 2, n % 4 < 2 ? 0.3 : -0.3);
    refused += corrected.place(x, y).outside();
    refusedUncorrected += plain.place(x, y).outside();
  }
  EXPECT_LE(refused, 1);
  EXPECT_GE(refusedUncorrected, 10);
}

TEST(ShotNoise, AddsNoiseUntilTheStrongestBandStandsAtTheAskedRatio) {
  // A clean spectrum of one band on a rising floor. Over many draws the deviation added at the
  // band's top is `level` times the band's prepared height, and shot noise's: at a point of a
  // quarter of the top's counts, half of it.
  std::vector<double> x, y;
  for (int i = 0; i < 1000; ++i) {
    x.push_back(400 + 2.0 * i);
    const double d = (x.back() - 1200) / 10;
    y.push_back(1000 + 2.0 * i + 5000 / (1 + d * d));
  }
  const PreparedSpectrum clean = prepareSpectrum(x, y, ComparisonGrid::on(x));
  ASSERT_GE(clean.peakAt, 0);
  const auto top = static_cast<std::size_t>(clean.peakAt);
  std::size_t quarter = 0;
  while (y[quarter] < y[top] / 4) ++quarter;
  for (double level : {0.05, 0.2}) {
    double atTop = 0, atQuarter = 0;
    constexpr int kDraws = 400;
    for (int seed = 1; seed <= kDraws; ++seed) {
      const std::vector<double> noisy = withShotNoise(y, clean, level, static_cast<std::uint64_t>(seed));
      atTop += std::pow(noisy[top] - y[top], 2), atQuarter += std::pow(noisy[quarter] - y[quarter], 2);
    }
    EXPECT_NEAR(std::sqrt(atTop / kDraws), level * clean.peak, 0.1 * level * clean.peak) << level;
    EXPECT_NEAR(std::sqrt(atQuarter / atTop), std::sqrt(y[quarter] / y[top]), 0.1) << level;
    EXPECT_EQ(withShotNoise(y, clean, level, 17), withShotNoise(y, clean, level, 17)) << "the same seed, the same noise";
  }
  // Asked for less noise than the spectrum holds: left as it is.
  PreparedSpectrum noisier = clean;
  noisier.noise = 0.1 * clean.peak;
  EXPECT_EQ(withShotNoise(y, noisier, 0.05, 4), y);
}

TEST(OpenSetLibraryTraining, KeepsABoundedEvenlySpreadShareOfALargeClassAndAllOfASmallOne) {
  std::vector<double> x;
  for (int i = 0; i < 200; ++i) x.push_back(400 + 5.0 * i);
  std::mt19937_64 random(8);
  std::normal_distribution<double> gauss(0, 5);
  int offered = 0;
  const int large = 1000, small = 3;
  OpenSetLibrary library;
  const celvane::Status s = library.train([&](LibrarySpectrum* out) {
    if (offered >= large + small) return false;
    const bool isSmall = offered % 300 == 7 && offered / 300 < small;
    std::vector<double> y(x.size());
    for (std::size_t i = 0; i < y.size(); ++i) {
      const double d = (x[i] - (isSmall ? 900 : 700)) / 15;
      y[i] = 300 + 2000 / (1 + d * d) + gauss(random);
    }
    *out = {std::to_string(offered), isSmall ? "small" : "large", "", "", "", x, y};
    ++offered;
    return true;
  });
  ASSERT_TRUE(s.ok()) << s.message();
  ASSERT_EQ(library.classes().size(), 2u);
  const auto& large0 = library.classes()[0];
  EXPECT_EQ(large0.name, "large");
  EXPECT_EQ(large0.rows, static_cast<std::size_t>(offered - small));
  // Every 8th row once 200 are exceeded twice over: 1000 / 8 rounded up.
  EXPECT_EQ(large0.trained, 125u);
  EXPECT_EQ(library.classes()[1].trained, 3u);
  EXPECT_NE(library.trainingNote().find("\"small\" has only 3"), std::string::npos) << library.trainingNote();
  // The rows kept of the large class spread over the table: the last kept is near its end.
  int lastKept = 0;
  for (std::size_t i = 0; i < library.rows().size(); ++i)
    if (library.rowLabels()[i] == 0) lastKept = std::max(lastKept, std::atoi(library.rows()[i].id.c_str()));
  EXPECT_GT(lastKept, 950);
}

}  // namespace

TEST(OpenSetLibraryTraining, BoundedTrainingNamesFreshSpectraAsTrainingOnEveryRowDoes) {
  // Sixty rows of each of two kinds: trained on fifteen of each (every fourth) and on all.
  Synthetic synthetic;
  for (int i = 0; i < 500; ++i) synthetic.x.push_back(400 + 3.0 * i);
  std::mt19937_64 random(61);
  std::vector<LibrarySpectrum> rows;
  for (int n = 0; n < 120; ++n)
    rows.push_back({std::to_string(n + 1), n % 2 ? "B" : "A", "", "", "", synthetic.x, synthetic.spectrum(n % 2, random, 20)});
  auto source = [&rows] {
    auto next = std::make_shared<std::size_t>(0);
    return LibrarySource([&rows, next](LibrarySpectrum* out) {
      if (*next >= rows.size()) return false;
      *out = rows[(*next)++];
      return true;
    });
  };
  OpenSetLibrary bounded, every;
  ASSERT_TRUE(bounded.train(source(), 15).ok());
  ASSERT_TRUE(every.train(source(), rows.size()).ok());
  ASSERT_EQ(bounded.rows().size(), 30u);
  ASSERT_EQ(every.rows().size(), 120u);
  // Fresh spectra of both kinds, shifted a little, and of the third kind the library lacks.
  auto named = [](const OpenSetLibrary& library, const std::vector<double>& x, const std::vector<double>& y) {
    const OpenSetVerdict v = library.place(x, y);
    if (v.noMatch()) return -1;
    const std::vector<double> p = library.probabilities(v);
    return static_cast<int>(std::max_element(p.begin(), p.end()) - p.begin());
  };
  for (int n = 0; n < 24; ++n) {
    const int kind = n % 3;
    const std::vector<double> y = synthetic.spectrum(kind, random, 20, n % 5 - 2.0);
    const int expected = kind == 2 ? -1 : kind;
    EXPECT_EQ(named(every, synthetic.x, y), expected) << n;
    EXPECT_EQ(named(bounded, synthetic.x, y), expected) << n;
  }
}
