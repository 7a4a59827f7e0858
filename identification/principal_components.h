#pragma once
// Principal component analysis: a reduction of preprocessed spectra to the coordinates along the
// directions in which the training spectra vary most, so that a classifier compares a few dozen
// numbers instead of 1404.
//
// Given rows x_1 .. x_N (each of d values) with mean m, the components are the leading
// eigenvectors v_1, v_2, ... of the covariance sum_n (x_n - m)(x_n - m)'; the projection of x is
// (v_1 . (x - m), v_2 . (x - m), ...). When N < d they are found from the N x N Gram matrix G of
// the centred rows (G u = s u gives v = X' u / |X' u|), which gives the same leading directions.

#include <cstddef>
#include <span>
#include <vector>

#include "identification/byte_io.h"

namespace identification {

class PrincipalComponents {
 public:
  // Fits on `rows` (row-major, rows x dims values). At most `components` directions are kept,
  // and none whose variance is nil, so fewer remain for rows that span fewer dimensions. Returns
  // false when there are no rows.
  bool fit(std::span<const float> rows, std::size_t rowCount, std::size_t dims, std::size_t components);

  std::size_t dims() const { return mean_.size(); }
  std::size_t components() const { return componentCount_; }
  // The mean of the rows fitted on (dims() values).
  const std::vector<double>& mean() const { return mean_; }
  // The coordinates of `x` (dims() values) along the components: components() values.
  std::vector<double> project(std::span<const double> x) const;
  std::vector<double> project(std::span<const float> x) const;
  // Component k (dims() values, unit length).
  std::span<const double> axis(std::size_t k) const { return {axes_.data() + k * dims(), dims()}; }

  // The binary form the library cache keeps: dims, components, the mean, the axes. read() takes
  // components of exactly `dims` values, at most `maxComponents` of them, and returns false (and
  // leaves this object empty) for anything else.
  void write(ByteWriter& out) const;
  bool read(ByteReader& in, std::size_t dims, std::size_t maxComponents);

 private:
  std::vector<double> mean_;
  std::vector<double> axes_;  // componentCount_ rows of dims() values
  std::size_t componentCount_ = 0;
};

}  // namespace identification
