#include "identification/svm_classifier.h"

#include <libsvm/svm.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "identification/platt_scaling.h"

namespace identification {

namespace {

// libsvm reports its progress on stdout unless told otherwise; the batch command's stdout is its
// CSV output.
void silenceLibsvm() {
  static std::once_flag once;
  std::call_once(once, [] { svm_set_print_string_function([](const char*) {}); });
}

// A sample as libsvm's sparse nodes (1-based indices, ended by index -1). Zeros are kept: they
// cost little at a few dozen features and keep every sample the same shape.
void appendNodes(std::span<const double> sample, std::vector<svm_node>* nodes) {
  for (std::size_t i = 0; i < sample.size(); ++i) nodes->push_back({static_cast<int>(i + 1), sample[i]});
  nodes->push_back({-1, 0});
}

double spreadGamma(const std::vector<std::vector<double>>& samples) {
  const std::size_t dims = samples.front().size();
  std::vector<double> centroid(dims, 0.0);
  for (const auto& s : samples)
    for (std::size_t i = 0; i < dims; ++i) centroid[i] += s[i];
  for (double& c : centroid) c /= static_cast<double>(samples.size());
  double sum = 0;
  for (const auto& s : samples)
    for (std::size_t i = 0; i < dims; ++i) sum += (s[i] - centroid[i]) * (s[i] - centroid[i]);
  const double meanSquared = sum / static_cast<double>(samples.size());
  return meanSquared > 0 ? 1 / (2 * meanSquared) : 1.0;
}

}  // namespace

SvmClassifier::SvmClassifier(SvmOptions options) : options_(options) { silenceLibsvm(); }

SvmClassifier::~SvmClassifier() { clear(); }

void SvmClassifier::clear() {
  if (model_) svm_free_and_destroy_model(&model_);
  model_ = nullptr;
  classes_ = 0;
  nodes_.clear();
}

bool SvmClassifier::train(const std::vector<std::vector<double>>& samples, const std::vector<int>& labels,
                          int classes, std::string* error) {
  clear();
  if (samples.empty() || samples.size() != labels.size() || classes < 1) {
    *error = "no training samples";
    return false;
  }
  const std::size_t dims = samples.front().size();
  for (const auto& s : samples)
    if (s.size() != dims) {
      *error = "training samples of different lengths";
      return false;
    }

  nodes_.reserve(samples.size() * (dims + 1));
  for (const auto& s : samples) appendNodes(s, &nodes_);
  std::vector<svm_node*> rows(samples.size());
  std::vector<double> targets(samples.size());
  for (std::size_t n = 0; n < samples.size(); ++n) {
    rows[n] = nodes_.data() + n * (dims + 1);
    targets[n] = labels[n];
  }
  svm_problem problem{};
  problem.l = static_cast<int>(samples.size());
  problem.y = targets.data();
  problem.x = rows.data();

  svm_parameter parameter{};
  parameter.svm_type = C_SVC;
  parameter.kernel_type = RBF;
  parameter.gamma = options_.gamma > 0 ? options_.gamma : spreadGamma(samples);
  parameter.C = options_.cost;
  parameter.cache_size = options_.cacheMiB;
  parameter.eps = 1e-3;
  parameter.shrinking = 1;
  // The probabilities are calibrated below on folds of our own: libsvm draws its folds from
  // rand(), whose state any code of the process may change, so the same library would not
  // always give the same model.
  parameter.probability = 0;
  // A class of few rows weighs as much as a large one: C_k = C n / (K n_k) (the "balanced"
  // weighting of G. King and L. Zeng, 2001).
  std::vector<int> members(static_cast<std::size_t>(classes), 0);
  for (int label : labels) ++members[static_cast<std::size_t>(label)];
  weightLabels_.clear();
  weights_.clear();
  for (int k = 0; k < classes; ++k)
    if (members[static_cast<std::size_t>(k)] > 0) {
      weightLabels_.push_back(k);
      weights_.push_back(static_cast<double>(samples.size()) /
                         (static_cast<double>(classes) * members[static_cast<std::size_t>(k)]));
    }
  parameter.nr_weight = static_cast<int>(weights_.size());
  parameter.weight_label = weightLabels_.data();
  parameter.weight = weights_.data();
  if (const char* refused = svm_check_parameter(&problem, &parameter)) {
    *error = refused;
    nodes_.clear();
    return false;
  }
  model_ = svm_train(&problem, &parameter);
  classes_ = classes;
  calibrate(problem, parameter);
  return true;
}

void SvmClassifier::calibrate(const svm_problem& problem, const svm_parameter& parameter) {
  // For each pair of the model's classes (in libsvm's order, whose decision value is positive
  // for the first), the decision values of rows held out of kCalibrationFolds folds, dealt in
  // turn within each class, and Platt's sigmoid fitted to them.
  const int count = svm_get_nr_class(model_);
  const int pairs = count * (count - 1) / 2;
  auto* a = static_cast<double*>(std::malloc(sizeof(double) * static_cast<std::size_t>(std::max(pairs, 1))));
  auto* b = static_cast<double*>(std::malloc(sizeof(double) * static_cast<std::size_t>(std::max(pairs, 1))));
  int pair = 0;
  for (int p = 0; p < count; ++p)
    for (int q = p + 1; q < count; ++q, ++pair) {
      const double first = model_->label[p], second = model_->label[q];
      std::vector<int> rows;
      for (int i = 0; i < problem.l; ++i)
        if (problem.y[i] == first || problem.y[i] == second) rows.push_back(i);
      std::vector<int> fold(rows.size());
      int seenFirst = 0, seenSecond = 0;
      for (std::size_t r = 0; r < rows.size(); ++r)
        fold[r] = (problem.y[rows[r]] == first ? seenFirst++ : seenSecond++) % kCalibrationFolds;
      std::vector<double> decisions;
      std::vector<char> positive;
      for (int f = 0; f < kCalibrationFolds; ++f) {
        std::vector<double> y;
        std::vector<svm_node*> x;
        bool hasFirst = false, hasSecond = false;
        for (std::size_t r = 0; r < rows.size(); ++r)
          if (fold[r] != f) {
            const double label = problem.y[rows[r]];
            y.push_back(label);
            x.push_back(problem.x[rows[r]]);
            (label == first ? hasFirst : hasSecond) = true;
          }
        if (!hasFirst || !hasSecond) continue;
        svm_problem sub{static_cast<int>(y.size()), y.data(), x.data()};
        // Only the pair's own weights: libsvm warns on stderr of a weight for a class it lacks.
        svm_parameter pairParameter = parameter;
        int pairLabels[2] = {static_cast<int>(first), static_cast<int>(second)};
        double pairWeights[2] = {1, 1};
        for (std::size_t w = 0; w < weightLabels_.size(); ++w) {
          if (weightLabels_[w] == pairLabels[0]) pairWeights[0] = weights_[w];
          if (weightLabels_[w] == pairLabels[1]) pairWeights[1] = weights_[w];
        }
        pairParameter.nr_weight = 2;
        pairParameter.weight_label = pairLabels;
        pairParameter.weight = pairWeights;
        svm_model* model = svm_train(&sub, &pairParameter);
        const double sign = model->label[0] == first ? 1 : -1;
        for (std::size_t r = 0; r < rows.size(); ++r)
          if (fold[r] == f) {
            double value = 0;
            svm_predict_values(model, problem.x[rows[r]], &value);
            decisions.push_back(sign * value);
            positive.push_back(problem.y[rows[r]] == first);
          }
        svm_free_and_destroy_model(&model);
      }
      const std::unique_ptr<bool[]> sides(new bool[std::max<std::size_t>(positive.size(), 1)]);
      for (std::size_t i = 0; i < positive.size(); ++i) sides[i] = positive[i] != 0;
      const Sigmoid sigmoid = fitPlattSigmoid(decisions, std::span<const bool>(sides.get(), positive.size()));
      a[pair] = sigmoid.a;
      b[pair] = sigmoid.b;
    }
  model_->probA = a;
  model_->probB = b;
  model_->param.probability = 1;
}

std::vector<double> SvmClassifier::probabilities(std::span<const double> sample) const {
  if (!model_) return {};
  std::vector<svm_node> nodes;
  nodes.reserve(sample.size() + 1);
  appendNodes(sample, &nodes);
  const int count = svm_get_nr_class(model_);
  std::vector<int> modelLabels(static_cast<std::size_t>(count));
  svm_get_labels(model_, modelLabels.data());
  std::vector<double> estimates(static_cast<std::size_t>(count));
  svm_predict_probability(model_, nodes.data(), estimates.data());
  // libsvm orders classes as it met them in training; hand them back by label.
  std::vector<double> byLabel(static_cast<std::size_t>(classes_), 0.0);
  for (int k = 0; k < count; ++k)
    if (modelLabels[static_cast<std::size_t>(k)] >= 0 && modelLabels[static_cast<std::size_t>(k)] < classes_)
      byLabel[static_cast<std::size_t>(modelLabels[static_cast<std::size_t>(k)])] = estimates[static_cast<std::size_t>(k)];
  return byLabel;
}

bool SvmClassifier::save(const std::string& path) const {
  return model_ && svm_save_model(path.c_str(), model_) == 0;
}

bool SvmClassifier::load(const std::string& path) {
  clear();
  svm_model* loaded = svm_load_model(path.c_str());
  if (!loaded) return false;
  if (svm_check_probability_model(loaded) == 0 || svm_get_svm_type(loaded) != C_SVC) {
    svm_free_and_destroy_model(&loaded);
    return false;
  }
  model_ = loaded;
  std::vector<int> labels(static_cast<std::size_t>(svm_get_nr_class(loaded)));
  svm_get_labels(loaded, labels.data());
  classes_ = labels.empty() ? 0 : *std::max_element(labels.begin(), labels.end()) + 1;
  return true;
}

}  // namespace identification
