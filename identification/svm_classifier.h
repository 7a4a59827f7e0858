#pragma once
// A multi-class support vector machine over libsvm: C-support vector classification with the
// radial basis function kernel K(a, b) = exp(-gamma |a - b|^2), classes decided one against one,
// and class probabilities by pairwise coupling (T.-F. Wu, C.-J. Lin and R. C. Weng, 2004) of
// Platt-scaled decision values (platt_scaling.h) fitted on held-out folds dealt deterministically,
// so that the same samples always give the same model. Classes are weighted against their sizes.

#include <memory>

#include "identification/classifier.h"

struct svm_model;
struct svm_node;
struct svm_problem;
struct svm_parameter;

namespace identification {

struct SvmOptions {
  double cost = 30;  // C: penalty of a training sample on the wrong side of its margin
  // gamma of the kernel; 0 takes 1 / (2 s^2), s^2 being the training samples' mean squared
  // distance from their centroid, so that the kernel's reach follows the spread of the data.
  double gamma = 0;
  double cacheMiB = 200;  // libsvm's kernel cache
};

class SvmClassifier final : public Classifier {
 public:
  explicit SvmClassifier(SvmOptions options = {});
  ~SvmClassifier() override;
  SvmClassifier(const SvmClassifier&) = delete;
  SvmClassifier& operator=(const SvmClassifier&) = delete;

  bool train(const std::vector<std::vector<double>>& samples, const std::vector<int>& labels, int classes,
             std::string* error) override;
  bool trained() const override { return model_ != nullptr; }
  std::vector<double> probabilities(std::span<const double> sample) const override;
  bool save(const std::string& path) const override;
  bool load(const std::string& path) override;

  // Forgets the model held.
  void clear();

  // Folds of the probability calibration.
  static constexpr int kCalibrationFolds = 5;

 private:
  // Fits each pair's probability sigmoid on decision values of rows held out of folds.
  void calibrate(const svm_problem& problem, const svm_parameter& parameter);

  SvmOptions options_;
  std::vector<int> weightLabels_;  // the class weights the model was trained with
  std::vector<double> weights_;
  svm_model* model_ = nullptr;
  int classes_ = 0;
  // A trained libsvm model points into the training nodes, so they live as long as it does.
  std::vector<svm_node> nodes_;
};

}  // namespace identification
