#include "identification/banded_whittaker.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

// LAPACK (Fortran calling convention, with the hidden length of each character argument).
extern "C" {
void dpbtrf_(const char* uplo, const int* n, const int* kd, double* ab, const int* ldab, int* info, std::size_t);
void dpbtrs_(const char* uplo, const int* n, const int* kd, const int* nrhs, const double* ab, const int* ldab,
             double* b, const int* ldb, int* info, std::size_t);
}

namespace identification {

namespace {

constexpr int kBands = 2;             // sub-diagonals of D'D
constexpr int kRows = kBands + 1;     // rows of the band storage
// Entry (i, j), i >= j, of the lower band storage: ab[(i - j) + j * kRows].
std::size_t at(int i, int j) { return static_cast<std::size_t>(i - j + j * kRows); }

}  // namespace

WhittakerSystem::WhittakerSystem(int points, double lambda)
    : points_(std::max(points, 0)), penalty_(static_cast<std::size_t>(points_) * kRows, 0.0),
      factor_(penalty_.size()) {
  // Row r of D is (1, -2, 1) at columns r, r+1, r+2; D'D adds its outer product per row.
  constexpr double kRow[3] = {1, -2, 1};
  for (int r = 0; r + 2 < points_; ++r)
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b <= a; ++b) penalty_[at(r + a, r + b)] += lambda * kRow[a] * kRow[b];
}

bool WhittakerSystem::solve(std::span<const double> w, std::span<const double> y, std::span<double> z) {
  const int n = points_;
  if (static_cast<int>(w.size()) != n || static_cast<int>(y.size()) != n || static_cast<int>(z.size()) != n) return false;
  if (n == 0) return true;
  std::copy(penalty_.begin(), penalty_.end(), factor_.begin());
  std::vector<double> rhs(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    factor_[at(i, i)] += w[k];
    rhs[k] = w[k] * y[k];
    if (!std::isfinite(rhs[k])) return false;
  }
  const char lower = 'L';
  const int bands = kBands, rows = kRows, one = 1;
  int info = 0;
  dpbtrf_(&lower, &n, &bands, factor_.data(), &rows, &info, 1);
  if (info != 0) return false;
  dpbtrs_(&lower, &n, &bands, &one, factor_.data(), &rows, rhs.data(), &n, &info, 1);
  if (info != 0) return false;
  std::copy(rhs.begin(), rhs.end(), z.begin());
  return true;
}

}  // namespace identification
