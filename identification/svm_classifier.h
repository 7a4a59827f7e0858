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

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "formats/status.h"
#include "identification/byte_io.h"

namespace identification {

// What a model read back may hold at most: the library it was trained on bounds it.
struct ModelBounds {
  std::uint64_t samples = 0;   // training samples
  std::uint64_t features = 0;  // values per sample: a model of another length is refused
  std::uint64_t classes = 0;
};

struct SvmOptions {
  double cost = 30;  // C: penalty of a training sample on the wrong side of its margin
  // gamma of the kernel; 0 takes 1 / (2 s^2), s^2 being the training samples' mean squared
  // distance from their centroid, so that the kernel's reach follows the spread of the data.
  double gamma = 0;
  double cacheMiB = 200;  // libsvm's kernel cache
};

class SvmClassifier final {
 public:
  explicit SvmClassifier(SvmOptions options = {});
  ~SvmClassifier();
  SvmClassifier(const SvmClassifier&) = delete;
  SvmClassifier& operator=(const SvmClassifier&) = delete;

  // Trains on `samples` (each of the same length) with `labels` in 0 .. classes-1, every class
  // holding at least one sample. Replaces any model held before. A failure (no samples, lengths
  // differ, libsvm refuses) says why and leaves no model. Samples of one `groups` value (when
  // given, one per sample: copies of one measurement) stay in one fold of the probability
  // calibration, so that no copy is judged by a model trained on its own original.
  celvane::Status train(const std::vector<std::vector<double>>& samples, const std::vector<int>& labels, int classes,
                        const std::vector<std::size_t>& groups = {});
  // Whether a model is held (trained or read), and the number of its classes (0 without one).
  bool trained() const { return model_ != nullptr; }
  int classes() const;
  // The probability of each class for `sample`, indexed by label, summing to 1; empty when no
  // model is held or the model gives no finite probabilities for it.
  std::vector<double> probabilities(std::span<const double> sample) const;

  // The form written: the tag kFormat, gamma, the class count, the model's classes and features,
  // each class's label and support-vector count, the support vectors (dense, features values
  // each), the (classes - 1) coefficient rows, then rho, A and B of each pair of classes.
  void write(ByteWriter& out) const;
  // Reads a model written by write() from `in`. Everything is checked before use: a model that
  // breaks `bounds` or does not hang together is refused (and no model held), never handed to
  // libsvm.
  celvane::Status read(ByteReader& in, const ModelBounds& bounds);
  // The most bytes write() can take for a model within `bounds`, so that a reader can refuse a
  // larger file without reading it. Saturates rather than overflows.
  static std::uint64_t maxWrittenBytes(const ModelBounds& bounds);

  static constexpr const char* kFormat = "libsvm c-svc rbf 1\n";

  // Folds of the probability calibration.
  static constexpr int kCalibrationFolds = 5;

 private:
  struct Model;
  SvmOptions options_;
  std::unique_ptr<Model> model_;
};

}  // namespace identification
