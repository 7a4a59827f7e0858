#pragma once
// A multi-class support vector machine over libsvm: C-support vector classification with the
// radial basis function kernel K(a, b) = exp(-gamma |a - b|^2), classes decided one against one,
// and class probabilities by pairwise coupling of Platt-scaled decision values (T.-F. Wu, C.-J.
// Lin and R. C. Weng, 2004), as libsvm computes them with its probability option.

#include <memory>

#include "identification/classifier.h"

struct svm_model;
struct svm_node;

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

 private:
  SvmOptions options_;
  svm_model* model_ = nullptr;
  int classes_ = 0;
  // A trained libsvm model points into the training nodes, so they live as long as it does.
  std::vector<svm_node> nodes_;
};

}  // namespace identification
