#pragma once
// Penalised least squares with a second-difference penalty, the system behind the Whittaker
// smoother and the asymmetric least squares baselines (P. H. C. Eilers, "A Perfect Smoother",
// Analytical Chemistry 75, 2003): the z that minimises
//   sum_i w_i (y_i - z_i)^2 + lambda * sum_i (z_i - 2 z_{i+1} + z_{i+2})^2,
// i.e. the solution of (W + lambda D'D) z = W y. The matrix is symmetric, positive definite for
// two or more weighted points, and pentadiagonal, so it is factored as L D L' with L unit lower
// triangular of two sub-diagonals: some 20 operations per point, no square roots, no call per
// column (a general banded Cholesky spends most of its time in the calls it makes per column).
// A solve with the weights of the previous one reuses its factors (a smoothing of unit weights,
// a baseline's reweighting once its weights have settled).

#include <span>
#include <vector>

namespace identification {

class WhittakerSystem {
 public:
  // The system for `points` points and smoothness `lambda` (> 0).
  WhittakerSystem(int points, double lambda);

  int points() const { return points_; }
  // Writes z into `z` for the weights `w` (each >= 0) and the data `y`, all of points() values.
  // False, and `z` untouched, when the system is not positive definite (fewer than two points
  // of positive weight) or a value is not finite.
  bool solve(std::span<const double> w, std::span<const double> y, std::span<double> z);

 private:
  bool factor(std::span<const double> w);

  int points_;
  double lambda_;
  std::vector<double> diagonal_, offDiagonal_;  // of lambda D'D: (i, i) and (i, i-1)
  std::vector<double> weights_;                 // of the factors held, empty before the first
  std::vector<double> pivot_, inverse_;         // D and 1 / D
  std::vector<double> first_, second_;          // L's sub-diagonals: row i holds L(i, i-1), L(i, i-2)
  std::vector<double> work_;
};

}  // namespace identification
