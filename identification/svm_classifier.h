#pragma once
// A multi-class support vector machine over libsvm: C-support vector classification with the
// radial basis function kernel K(a, b) = exp(-gamma |a - b|^2), classes decided one against one,
// and class probabilities by pairwise coupling (T.-F. Wu, C.-J. Lin and R. C. Weng, 2004) of
// Platt-scaled decision values (platt_scaling.h) fitted on held-out folds dealt deterministically,
// so that the same samples always give the same model. Classes are weighted against their sizes.
//
// The trained model is kept in arrays of our own, which libsvm's prediction reads through a view:
// a model written to a cache is read back from our binary form with every count and value
// checked, and never goes through libsvm's model-file parser.

#include <memory>

#include "identification/classifier.h"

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

  celvane::Status train(const std::vector<std::vector<double>>& samples, const std::vector<int>& labels,
                        int classes) override;
  bool trained() const override { return model_ != nullptr; }
  int classes() const override;
  std::vector<double> probabilities(std::span<const double> sample) const override;

  // The form written: the tag kFormat, gamma, the class count, the model's classes and features,
  // each class's label and support-vector count, the support vectors (dense, features values
  // each), the (classes - 1) coefficient rows, then rho, A and B of each pair of classes.
  void write(ByteWriter& out) const override;
  celvane::Status read(ByteReader& in, const ModelBounds& bounds) override;
  std::uint64_t maxWrittenBytes(const ModelBounds& bounds) const override;

  static constexpr const char* kFormat = "libsvm c-svc rbf 1\n";

  // Folds of the probability calibration.
  static constexpr int kCalibrationFolds = 5;

 private:
  struct Model;
  SvmOptions options_;
  std::unique_ptr<Model> model_;
};

}  // namespace identification
