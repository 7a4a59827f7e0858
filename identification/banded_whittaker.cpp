#include "identification/banded_whittaker.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace identification {

WhittakerSystem::WhittakerSystem(int points, double lambda)
    : points_(std::max(points, 0)), lambda_(lambda), diagonal_(static_cast<std::size_t>(points_), 0.0),
      offDiagonal_(diagonal_.size(), 0.0), pivot_(diagonal_.size()), inverse_(diagonal_.size()),
      first_(diagonal_.size()), second_(diagonal_.size()), work_(diagonal_.size()) {
  // Row r of D is (1, -2, 1) at columns r .. r+2; D'D adds its outer product per row. Its second
  // off-diagonal, (i, i-2), is lambda wherever there is a row r = i-2: everywhere.
  constexpr double kRow[3] = {1, -2, 1};
  for (int r = 0; r + 2 < points_; ++r)
    for (int a = 0; a < 3; ++a) {
      const auto i = static_cast<std::size_t>(r + a);
      diagonal_[i] += lambda * kRow[a] * kRow[a];
      if (a > 0) offDiagonal_[i] += lambda * kRow[a] * kRow[a - 1];
    }
}

bool WhittakerSystem::factor(std::span<const double> w) {
  const std::size_t n = static_cast<std::size_t>(points_);
  weights_.clear();
  for (std::size_t i = 0; i < n; ++i) {
    const double own = diagonal_[i] + w[i];
    double d = own, l1 = 0, l2 = 0;
    if (i >= 2) {
      l2 = lambda_ * inverse_[i - 2];
      d -= l2 * lambda_;
    }
    if (i >= 1) {
      l1 = (offDiagonal_[i] - (i >= 2 ? l2 * first_[i - 1] * pivot_[i - 2] : 0.0)) * inverse_[i - 1];
      d -= l1 * l1 * pivot_[i - 1];
    }
    // A pivot that vanishes against its row's own size: not positive definite.
    if (!(d > 1e-13 * own) || !std::isfinite(d)) return false;
    pivot_[i] = d, inverse_[i] = 1 / d, first_[i] = l1, second_[i] = l2;
  }
  weights_.assign(w.begin(), w.end());
  return true;
}

bool WhittakerSystem::solve(std::span<const double> w, std::span<const double> y, std::span<double> z) {
  const std::size_t n = static_cast<std::size_t>(points_);
  if (w.size() != n || y.size() != n || z.size() != n) return false;
  if (n == 0) return true;
  for (std::size_t i = 0; i < n; ++i) {
    work_[i] = w[i] * y[i];
    if (!std::isfinite(work_[i])) return false;
  }
  if (!std::equal(w.begin(), w.end(), weights_.begin(), weights_.end()) && !factor(w)) return false;
  // L u = W y, then D L' z = u.
  if (n >= 2) work_[1] -= first_[1] * work_[0];
  for (std::size_t i = 2; i < n; ++i) work_[i] -= first_[i] * work_[i - 1] + second_[i] * work_[i - 2];
  work_[n - 1] *= inverse_[n - 1];
  if (n >= 2) work_[n - 2] = work_[n - 2] * inverse_[n - 2] - first_[n - 1] * work_[n - 1];
  for (std::size_t i = n - 2; i-- > 0;)
    work_[i] = work_[i] * inverse_[i] - first_[i + 1] * work_[i + 1] - second_[i + 2] * work_[i + 2];
  std::copy(work_.begin(), work_.end(), z.begin());
  return true;
}

}  // namespace identification
