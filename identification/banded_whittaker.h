#pragma once
// Penalised least squares with a second-difference penalty, the system behind the Whittaker
// smoother and the asymmetric least squares baselines (P. H. C. Eilers, "A Perfect Smoother",
// Analytical Chemistry 75, 2003): the z that minimises
//   sum_i w_i (y_i - z_i)^2 + lambda * sum_i (z_i - 2 z_{i+1} + z_{i+2})^2,
// i.e. the solution of (W + lambda D'D) z = W y. The matrix is symmetric and pentadiagonal, so it
// is solved by LAPACK's banded Cholesky factorisation (dpbtrf, dpbtrs): some 20 operations per
// point, no symbolic analysis, no allocation once the object is made.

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
  int points_;
  std::vector<double> penalty_;  // lambda D'D in LAPACK's lower band storage, 3 rows per column
  std::vector<double> factor_;   // the same storage, overwritten by each factorisation
};

}  // namespace identification
