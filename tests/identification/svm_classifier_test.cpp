// The pieces of the "SVM" method without a window: the principal components and the
// classifier, each against values worked out here from their definitions.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "identification/principal_components.h"
#include "identification/svm_classifier.h"

namespace {

using namespace identification;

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
