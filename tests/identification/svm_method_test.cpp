// The pieces of the "SVM" method without a window: the preprocessing functions, the principal
// components and the classifier, each against values worked out here from their definitions.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "identification/preprocessing.h"
#include "identification/principal_components.h"
#include "identification/svm_classifier.h"

namespace {

using namespace identification;

constexpr int kN = kComparedPoints;

double maxAbsDifference(const std::vector<double>& a, const std::vector<double>& b) {
  double m = 0;
  for (std::size_t i = 0; i < a.size(); ++i) m = std::max(m, std::abs(a[i] - b[i]));
  return m;
}

// A few narrow bands (Lorentzians, widths in points) on nothing.
std::vector<double> bands() {
  std::vector<double> y(kN, 0.0);
  const double centres[] = {200, 500, 520, 900, 1300};
  const double heights[] = {800, 1500, 600, 2000, 900};
  for (int b = 0; b < 5; ++b)
    for (int i = 0; i < kN; ++i) {
      const double d = (i - centres[b]) / 4.0;
      y[static_cast<std::size_t>(i)] += heights[b] / (1 + d * d);
    }
  return y;
}

TEST(Preprocessing, SmoothingAndBaselineLeaveAStraightLineAsItIs) {
  // The second differences of a line are zero, so the line itself minimises both criteria.
  for (auto [offset, slope] : {std::pair{0.0, 0.0}, {500.0, 0.0}, {100.0, 2.5}, {3000.0, -1.75}}) {
    std::vector<double> line(kN);
    for (int i = 0; i < kN; ++i) line[static_cast<std::size_t>(i)] = offset + slope * i;
    EXPECT_LT(maxAbsDifference(whittakerSmooth(line, 30), line), 1e-6 * (1 + std::abs(offset)));
    EXPECT_LT(maxAbsDifference(alsBaseline(line), line), 1e-6 * (1 + std::abs(offset)));
  }
}

TEST(Preprocessing, TheBaselineFollowsACurvedBackgroundUnderNarrowBands) {
  const std::vector<double> peaks = bands();
  std::vector<double> background(kN), measured(kN);
  for (int i = 0; i < kN; ++i) {
    const double t = i / double(kN - 1);
    background[static_cast<std::size_t>(i)] = 1000 + 3000 * std::exp(-3 * t) + 500 * t * t;
    measured[static_cast<std::size_t>(i)] = background[static_cast<std::size_t>(i)] + peaks[static_cast<std::size_t>(i)];
  }
  const std::vector<double> baseline = alsBaseline(measured);
  // Off the bands the baseline lies on the background within a few counts of 4000 ...
  for (int i : {50, 350, 700, 1100, 1400}) EXPECT_NEAR(baseline[static_cast<std::size_t>(i)], background[static_cast<std::size_t>(i)], 40) << i;
  // ... and under a band it stays low, so the band keeps most of its height.
  EXPECT_GT(measured[900] - baseline[900], 0.9 * peaks[900]);
  EXPECT_GT(measured[200] - baseline[200], 0.9 * peaks[200]);
}

TEST(Preprocessing, UnitLengthDividesByTheEuclideanNormAndLeavesZerosAndNonNumbers) {
  std::vector<double> v = {3, 0, -4};
  normaliseToUnitLength(v);
  EXPECT_LT(maxAbsDifference(v, {0.6, 0, -0.8}), 1e-15);
  std::vector<double> zeros(4, 0.0);
  normaliseToUnitLength(zeros);
  EXPECT_EQ(zeros, std::vector<double>(4, 0.0));
  std::vector<double> bad = {1, NAN, 2};
  normaliseToUnitLength(bad);
  EXPECT_EQ(bad[0], 1);
  EXPECT_EQ(bad[2], 2);
}

TEST(Preprocessing, TheChainTakesOffIntensityFactorsAndSmoothBackgrounds) {
  std::vector<double> base = bands();
  for (double& v : base) v += 200;
  const std::vector<double> reference = preprocessSpectrum(base.data());
  double norm = 0;
  for (double v : reference) norm += v * v;
  EXPECT_NEAR(norm, 1, 1e-9);
  struct Case {
    const char* name;
    double factor, slope, curve;
  };
  for (const Case& c : {Case{"half", 0.5, 0, 0}, Case{"double", 2, 0, 0}, Case{"sloping background", 1, 2.0, 0},
                        Case{"curved background", 1, 0, 3000}, Case{"all", 2, -1.0, 2000}}) {
    std::vector<double> y(kN);
    for (int i = 0; i < kN; ++i) {
      const double t = i / double(kN - 1);
      y[static_cast<std::size_t>(i)] = c.factor * base[static_cast<std::size_t>(i)] + c.slope * i + c.curve * 4 * (t - 0.5) * (t - 0.5);
    }
    EXPECT_LT(maxAbsDifference(preprocessSpectrum(y.data()), reference), 0.01) << c.name;
  }
}

TEST(PrincipalComponents, FindTheDirectionTheRowsVaryAlongAndProjectOntoIt) {
  // Rows m + t u with t = -2 .. 2: one component, u itself (up to sign), coordinates t.
  const std::size_t dims = 5;
  const std::vector<double> m = {1, 2, 3, 4, 5}, u = {0.6, 0, 0.8, 0, 0};
  std::vector<float> rows;
  for (int t = -2; t <= 2; ++t)
    for (std::size_t i = 0; i < dims; ++i) rows.push_back(static_cast<float>(m[i] + t * u[i]));
  PrincipalComponents pca;
  ASSERT_TRUE(pca.fit(rows, 5, dims, 3));
  EXPECT_EQ(pca.components(), 1u) << "the other directions carry no variance";
  const std::vector<double> x = {1 + 1.5 * 0.6, 2, 3 + 1.5 * 0.8, 4, 5};
  const std::vector<double> p = pca.project(std::span<const double>(x));
  ASSERT_EQ(p.size(), 1u);
  EXPECT_NEAR(std::abs(p[0]), 1.5, 1e-5);
  EXPECT_FALSE(pca.fit({}, 0, dims, 3));
}

class SvmClassifierTest : public ::testing::Test {
 protected:
  // Three clusters around (0, 0), (4, 0) and (0, 4).
  void SetUp() override {
    std::mt19937_64 random(3);
    std::normal_distribution<double> spread(0, 0.5);
    const double centres[3][2] = {{0, 0}, {4, 0}, {0, 4}};
    for (int label = 0; label < 3; ++label)
      for (int k = 0; k < 20; ++k) {
        samples.push_back({centres[label][0] + spread(random), centres[label][1] + spread(random)});
        labels.push_back(label);
      }
  }
  std::vector<std::vector<double>> samples;
  std::vector<int> labels;
};

TEST_F(SvmClassifierTest, NamesEachClusterWithAHighProbabilityAndKeepsItThroughItsBinaryForm) {
  SvmClassifier svm;
  const celvane::Status trained = svm.train(samples, labels, 3);
  ASSERT_TRUE(trained.ok()) << trained.message();
  EXPECT_EQ(svm.classes(), 3);
  const std::vector<std::vector<double>> centres = {{0, 0}, {4, 0}, {0, 4}};
  for (int label = 0; label < 3; ++label) {
    const std::vector<double> p = svm.probabilities(centres[static_cast<std::size_t>(label)]);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_NEAR(p[0] + p[1] + p[2], 1, 1e-9);
    EXPECT_GT(p[static_cast<std::size_t>(label)], 0.8) << label;
  }

  ByteWriter out;
  svm.write(out);
  EXPECT_LE(out.bytes().size(), svm.maxWrittenBytes({60, 2, 3}));
  SvmClassifier loaded;
  ByteReader in(out.bytes());
  const celvane::Status read = loaded.read(in, {60, 2, 3});
  ASSERT_TRUE(read.ok()) << read.message();
  EXPECT_EQ(in.left(), 0u);
  // The binary form keeps every double as it is.
  for (const auto& point : {std::vector<double>{1, 1}, std::vector<double>{3.5, 0.2}})
    EXPECT_EQ(loaded.probabilities(point), svm.probabilities(point));

  // A model of another shape than the caller expects is refused: other features, fewer classes,
  // more support vectors (three classes have three at least) than samples.
  for (const ModelBounds& other : {ModelBounds{60, 3, 3}, ModelBounds{60, 2, 2}, ModelBounds{2, 2, 3}}) {
    ByteReader again(out.bytes());
    EXPECT_FALSE(loaded.read(again, other).ok()) << other.samples << " " << other.features << " " << other.classes;
    EXPECT_FALSE(loaded.trained());
  }
}

TEST_F(SvmClassifierTest, RefusesSamplesItCannotTrainOn) {
  SvmClassifier svm;
  EXPECT_FALSE(svm.train({}, {}, 2).ok());
  samples[3].push_back(1);
  const celvane::Status refused = svm.train(samples, labels, 3);
  EXPECT_EQ(refused.message(), "training samples of different lengths");
  EXPECT_FALSE(svm.trained());
  EXPECT_TRUE(svm.probabilities(std::vector<double>{0, 0}).empty());
}

}  // namespace
