/*
 * Smooths a series with least-squares polynomials: savitzkyGolayWeights gives one weight per
 * window point for a chosen offset, and savitzkyGolay applies the weights as dot products. Inner
 * points share one set of weights, while the half window at either end needs a set for each point.
 */
#include "acquisition/savitzky_golay.h"

#include <cmath>

namespace acquisition {

std::vector<double> savitzkyGolayWeights(int window, int order, int at) {
  const int half = (window - 1) / 2;
  const int m = order + 1;
  // The normal equations' matrix G = A^T A (m x m), inverted by Gauss-Jordan elimination with
  // partial pivoting; m is small (3 for the quadratic filter).
  std::vector<std::vector<double>> g(m, std::vector<double>(2 * m, 0.0));
  for (int r = 0; r < m; ++r) {
    // G[r][c] is the sum of k^(r+c) over the window: for window 5 and order 2 the rows are 5 0 10,
    // 0 10 0 and 10 0 34.
    for (int c = 0; c < m; ++c)
      for (int k = -half; k <= half; ++k) g[r][c] += std::pow(k, r + c);
    g[r][m + r] = 1.0;
  }
  for (int col = 0; col < m; ++col) {
    int pivot = col;
    for (int r = col + 1; r < m; ++r)
      if (std::abs(g[r][col]) > std::abs(g[pivot][col])) pivot = r;
    std::swap(g[col], g[pivot]);
    const double d = g[col][col];
    for (double& v : g[col]) v /= d;
    for (int r = 0; r < m; ++r) {
      if (r == col) continue;
      const double f = g[r][col];
      for (int c = 0; c < 2 * m; ++c) g[r][c] -= f * g[col][c];
    }
  }
  // Row vector p = (1, at, at^2, ...) times G^-1, then times A^T.
  std::vector<double> p(m, 0.0);
  for (int c = 0; c < m; ++c)
    for (int r = 0; r < m; ++r) p[c] += std::pow(at, r) * g[r][m + c];
  std::vector<double> w(window, 0.0);
  for (int k = -half; k <= half; ++k)
    for (int j = 0; j < m; ++j) w[k + half] += p[j] * std::pow(k, j);
  return w;
}

std::vector<double> savitzkyGolay(const std::vector<double>& y, int window, int order) {
  const int n = static_cast<int>(y.size());
  // An order below the window size keeps G invertible; an even window has no centre point.
  if (window < 1 || window % 2 == 0 || order < 0 || order >= window || n < window) return y;
  const int half = (window - 1) / 2;
  std::vector<double> out(y.size());
  // For window 5 and order 2: -3, 12, 17, 12, -3, each divided by 35.
  const std::vector<double> centre = savitzkyGolayWeights(window, order, 0);
  for (int i = half; i < n - half; ++i) {
    double s = 0.0;
    for (int k = 0; k < window; ++k) s += centre[k] * y[i - half + k];
    out[i] = s;
  }
  // With window 5, e = 0 evaluates at offsets -2 and +2, e = 1 at -1 and +1.
  for (int e = 0; e < half; ++e) {
    const std::vector<double> first = savitzkyGolayWeights(window, order, e - half);
    const std::vector<double> last = savitzkyGolayWeights(window, order, half - e);
    double a = 0.0, b = 0.0;
    for (int k = 0; k < window; ++k) {
      a += first[k] * y[k];
      b += last[k] * y[n - window + k];
    }
    out[e] = a;
    out[n - 1 - e] = b;
  }
  return out;
}

}  // namespace acquisition
