#include "identification/svm_classifier.h"

#include <libsvm/svm.h>

#include <algorithm>
#include <cmath>
#include <mutex>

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
  parameter.probability = 1;
  if (const char* refused = svm_check_parameter(&problem, &parameter)) {
    *error = refused;
    nodes_.clear();
    return false;
  }
  model_ = svm_train(&problem, &parameter);
  classes_ = classes;
  return true;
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
