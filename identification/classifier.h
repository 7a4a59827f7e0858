#pragma once
// A classifier of feature vectors: trained on labelled samples, it gives the probability of each
// class for a new sample, and its model can be kept in a cache and read back. The model cache,
// the methods and the tests use this interface; what library does the work stays behind it.

#include <cstdint>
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

class Classifier {
 public:
  virtual ~Classifier() = default;

  // Trains on `samples` (each of the same length) with `labels` in 0 .. classes-1, every class
  // holding at least one sample. Replaces any model held before. A failure (no samples, lengths
  // differ, the library refuses) says why and leaves no model.
  virtual celvane::Status train(const std::vector<std::vector<double>>& samples, const std::vector<int>& labels,
                                int classes) = 0;
  // Whether a model is held (trained or read).
  virtual bool trained() const = 0;
  // The number of classes of the model held; 0 without one.
  virtual int classes() const = 0;
  // The probability of each class for `sample`, indexed by label, summing to 1; empty when no
  // model is held or the model gives no finite probabilities for it.
  virtual std::vector<double> probabilities(std::span<const double> sample) const = 0;

  // Appends the model held to `out` in a form of the classifier's own that read() takes back.
  virtual void write(ByteWriter& out) const = 0;
  // Reads a model written by write() from `in`. Everything is checked before use: a model that
  // breaks `bounds` or does not hang together is refused (and no model held), never handed to
  // the library behind the classifier.
  virtual celvane::Status read(ByteReader& in, const ModelBounds& bounds) = 0;
  // The most bytes write() can take for a model within `bounds`, so that a reader can refuse a
  // larger file without reading it. Saturates rather than overflows.
  virtual std::uint64_t maxWrittenBytes(const ModelBounds& bounds) const = 0;
};

}  // namespace identification
