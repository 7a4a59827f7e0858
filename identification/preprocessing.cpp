#include "identification/preprocessing.h"

#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>
#include <cmath>

namespace identification {

namespace {

using SparseMatrix = Eigen::SparseMatrix<double>;

// lambda D'D for n points: a symmetric pentadiagonal matrix. Row i of D is
// (.., 1, -2, 1, ..) at columns i, i+1, i+2, for i = 0 .. n-3.
SparseMatrix smoothnessPenalty(int n, double lambda) {
  std::vector<Eigen::Triplet<double>> entries;
  entries.reserve(static_cast<std::size_t>(n) * 9);
  constexpr double kRow[3] = {1, -2, 1};
  for (int i = 0; i + 2 < n; ++i)
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) entries.emplace_back(i + a, i + b, lambda * kRow[a] * kRow[b]);
  SparseMatrix penalty(n, n);
  penalty.setFromTriplets(entries.begin(), entries.end());
  return penalty;
}

// The Whittaker smoother over fixed weights: solves (W + lambda D'D) z = W y.
struct PenalisedSolver {
  PenalisedSolver(int n, double lambda) : penalty(smoothnessPenalty(n, lambda)), system(penalty) {
    // Every diagonal entry of D'D is non-zero, so adding the weights keeps the pattern and the
    // symbolic analysis is done once.
    solver.analyzePattern(system);
  }
  bool solve(const Eigen::VectorXd& weights, const Eigen::Map<const Eigen::VectorXd>& y, Eigen::VectorXd* z) {
    system = penalty;
    for (Eigen::Index i = 0; i < weights.size(); ++i) system.coeffRef(i, i) += weights[i];
    solver.factorize(system);
    if (solver.info() != Eigen::Success) return false;
    *z = solver.solve(weights.cwiseProduct(y));
    return solver.info() == Eigen::Success;
  }

  SparseMatrix penalty, system;
  Eigen::SimplicialLDLT<SparseMatrix, Eigen::Lower, Eigen::NaturalOrdering<int>> solver;
};

}  // namespace

std::vector<double> whittakerSmooth(std::span<const double> y, double smoothness) {
  const int n = static_cast<int>(y.size());
  std::vector<double> smooth(y.begin(), y.end());
  if (n < 3 || !(smoothness > 0)) return smooth;
  PenalisedSolver penalised(n, smoothness);
  const Eigen::Map<const Eigen::VectorXd> observed(y.data(), n);
  Eigen::VectorXd z(n);
  if (penalised.solve(Eigen::VectorXd::Ones(n), observed, &z)) std::copy(z.data(), z.data() + n, smooth.begin());
  return smooth;
}

std::vector<double> alsBaseline(std::span<const double> y, const BaselineOptions& options) {
  const int n = static_cast<int>(y.size());
  std::vector<double> baseline(y.begin(), y.end());
  if (n < 3) return baseline;

  PenalisedSolver penalised(n, options.smoothness);
  const Eigen::Map<const Eigen::VectorXd> observed(y.data(), n);
  Eigen::VectorXd weights = Eigen::VectorXd::Ones(n);
  Eigen::VectorXd z(n);
  for (int round = 0; round < std::max(1, options.iterations); ++round) {
    if (!penalised.solve(weights, observed, &z)) return baseline;
    for (int i = 0; i < n; ++i) weights[i] = observed[i] > z[i] ? options.asymmetry : 1 - options.asymmetry;
  }
  std::copy(z.data(), z.data() + n, baseline.begin());
  return baseline;
}

void normaliseToUnitLength(std::span<double> x) {
  double sum = 0;
  for (double v : x) sum += v * v;
  if (!(sum > 0) || !std::isfinite(sum)) return;
  const double scale = 1 / std::sqrt(sum);
  for (double& v : x) v *= scale;
}

std::vector<double> preprocessSpectrum(const double* intensities, const BaselineOptions& options) {
  std::vector<double> y = whittakerSmooth(std::span<const double>(intensities, kComparedPoints), options.noiseSmoothness);
  const std::vector<double> baseline = alsBaseline(y, options);
  for (std::size_t i = 0; i < y.size(); ++i) y[i] -= baseline[i];
  normaliseToUnitLength(y);
  return y;
}

}  // namespace identification
