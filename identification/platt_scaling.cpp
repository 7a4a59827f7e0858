/*
 * Fits a two-parameter sigmoid to decision values and evaluates it. The fit starts from the class
 * counts alone, then repeats Newton steps, each shortened until the loss falls enough. Both the
 * fit and Sigmoid::probability go through positiveShare, so they agree on the sign: the
 * probability falls as a * decision + b grows.
 */
#include "identification/platt_scaling.h"

#include <cmath>
#include <vector>

namespace identification {

namespace {

// log(1 + exp(-z)) + t z for z = A f + B, written so that exp never overflows.
double loss(double z, double t) { return z >= 0 ? t * z + std::log1p(std::exp(-z)) : (t - 1) * z + std::log1p(std::exp(z)); }
double positiveShare(double z) { return z >= 0 ? std::exp(-z) / (1 + std::exp(-z)) : 1 / (1 + std::exp(z)); }

}  // namespace

double Sigmoid::probability(double decision) const { return positiveShare(a * decision + b); }

Sigmoid fitPlattSigmoid(std::span<const double> decisions, std::span<const bool> positive) {
  const std::size_t n = std::min(decisions.size(), positive.size());
  double positives = 0, negatives = 0;
  for (std::size_t i = 0; i < n; ++i) (positive[i] ? positives : negatives) += 1;
  // With A = 0 every decision gets the smoothed prior: 3 positives and 1 negative give B =
  // log(2/4), a probability of 4/6.
  Sigmoid s{0, std::log((negatives + 1) / (positives + 1))};
  if (positives == 0 || negatives == 0) return s;
  std::vector<double> target(n);
  // Targets stay off 0 and 1, so perfectly separated samples cannot drive A to infinity: 3
  // positives and 1 negative give 4/5 and 1/3.
  for (std::size_t i = 0; i < n; ++i) target[i] = positive[i] ? (positives + 1) / (positives + 2) : 1 / (negatives + 2);
  auto objective = [&](double a, double b) {
    double f = 0;
    for (std::size_t i = 0; i < n; ++i) f += loss(a * decisions[i] + b, target[i]);
    return f;
  };
  constexpr int kIterations = 100;
  constexpr double kMinStep = 1e-10, kRidge = 1e-12, kEnough = 1e-5;
  double value = objective(s.a, s.b);
  for (int iteration = 0; iteration < kIterations; ++iteration) {
    // The ridge on the diagonal guards against a singular Hessian, which equal decisions would
    // give.
    double h11 = kRidge, h22 = kRidge, h21 = 0, g1 = 0, g2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const double p = positiveShare(s.a * decisions[i] + s.b);
      // d1 and d2 are the first and second derivatives of the loss by z.
      const double d1 = target[i] - p, d2 = p * (1 - p);
      h11 += decisions[i] * decisions[i] * d2;
      h22 += d2;
      h21 += decisions[i] * d2;
      g1 += decisions[i] * d1;
      g2 += d1;
    }
    if (std::abs(g1) < kEnough && std::abs(g2) < kEnough) break;
    const double det = h11 * h22 - h21 * h21;
    const double da = -(h22 * g1 - h21 * g2) / det, db = -(-h21 * g1 + h11 * g2) / det;
    const double slope = g1 * da + g2 * db;
    double step = 1;
    while (step >= kMinStep) {
      const double a = s.a + step * da, b = s.b + step * db, next = objective(a, b);
      if (next < value + 1e-4 * step * slope) {
        s = {a, b};
        value = next;
        break;
      }
      step /= 2;
    }
    // No tried step lowered the loss enough, so the last accepted pair stands.
    if (step < kMinStep) break;
  }
  return s;
}

}  // namespace identification
