#pragma once
// Platt's sigmoid for turning a binary classifier's decision values into probabilities
// (J. Platt, 1999), fitted by the Newton method with backtracking of H.-T. Lin, C.-J. Lin and
// R. C. Weng ("A note on Platt's probabilistic outputs for support vector machines", Machine
// Learning 68, 2007): P(positive | f) = 1 / (1 + exp(A f + B)), with A and B minimising the
// cross-entropy against the regularised targets (N+ + 1) / (N+ + 2) for positives and
// 1 / (N- + 2) for negatives.

#include <span>

namespace identification {

struct Sigmoid {
  double a = 0, b = 0;
  double probability(double decision) const;
};

// Fits the sigmoid to `decisions` and whether each came from a positive sample. Without any
// sample, or with samples of one side only, A stays 0 and B follows the prior.
Sigmoid fitPlattSigmoid(std::span<const double> decisions, std::span<const bool> positive);

}  // namespace identification
