#pragma once
// A classifier of feature vectors: trained on labelled samples, it gives the probability of each
// class for a new sample, and can be saved and loaded. The window, the batch command and the
// tests use this interface; what library does the work stays behind it.

#include <span>
#include <string>
#include <vector>

namespace identification {

class Classifier {
 public:
  virtual ~Classifier() = default;

  // Trains on `samples` (each of the same length) with `labels` in 0 .. classes-1, every class
  // holding at least one sample. Replaces any model held before. Returns false with `*error` set
  // when training is impossible (no samples, lengths differ, the library refuses).
  virtual bool train(const std::vector<std::vector<double>>& samples, const std::vector<int>& labels,
                     int classes, std::string* error) = 0;
  // Whether a model is held (trained or loaded).
  virtual bool trained() const = 0;
  // The probability of each class for `sample`, indexed by label, summing to 1; empty when no
  // model is held.
  virtual std::vector<double> probabilities(std::span<const double> sample) const = 0;

  // Writes the model to the file `path`; false when it cannot be written or none is held.
  virtual bool save(const std::string& path) const = 0;
  // Reads a model written by save(); false (and no model held) when the file is missing or not
  // such a model.
  virtual bool load(const std::string& path) = 0;
};

}  // namespace identification
