#include "identification/svm_classifier.h"

#include <libsvm/svm.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>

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


// The class weights C_k = C n / (K n_k) of the classes present (the "balanced" weighting of G. King
// and L. Zeng, 2001): a class of few rows weighs as much as a large one.
struct ClassWeights {
  std::vector<int> labels;
  std::vector<double> weights;

  double of(int label) const {
    for (std::size_t w = 0; w < labels.size(); ++w)
      if (labels[w] == label) return weights[w];
    return 1;
  }
};

ClassWeights balancedWeights(const std::vector<int>& labels, int classes) {
  std::vector<int> members(static_cast<std::size_t>(classes), 0);
  for (int label : labels) ++members[static_cast<std::size_t>(label)];
  ClassWeights result;
  for (int k = 0; k < classes; ++k)
    if (members[static_cast<std::size_t>(k)] > 0) {
      result.labels.push_back(k);
      result.weights.push_back(static_cast<double>(labels.size()) /
                               (static_cast<double>(classes) * members[static_cast<std::size_t>(k)]));
    }
  return result;
}

// Each sample's fold: the groups of each class dealt in turn, in the order they are first met.
std::vector<int> foldsOf(const std::vector<int>& labels, const std::vector<std::size_t>& groups, int folds) {
  std::vector<int> fold(labels.size());
  std::map<std::pair<int, std::size_t>, int> dealt;
  std::map<int, int> seen;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const auto key = std::make_pair(labels[i], groups.empty() ? i : groups[i]);
    auto at = dealt.find(key);
    if (at == dealt.end()) at = dealt.emplace(key, seen[labels[i]]++ % folds).first;
    fold[i] = at->second;
  }
  return fold;
}

// Platt's sigmoid of each pair of the trained model's classes (in libsvm's order, whose decision
// value is positive for the first), fitted on the decision values of rows held out of
// kCalibrationFolds folds (`sampleFold`) dealt in turn within each class. libsvm would draw these folds from
// rand(), whose state any code of the process may change, so the same library would not always
// give the same model.
void calibratePairs(const svm_model& trained, const svm_problem& problem, const svm_parameter& parameter,
                    const ClassWeights& weights, int folds, const std::vector<int>& sampleFold, std::vector<double>* probA,
                    std::vector<double>* probB) {
  const int count = trained.nr_class;
  for (int p = 0; p < count; ++p)
    for (int q = p + 1; q < count; ++q) {
      const double first = trained.label[p], second = trained.label[q];
      std::vector<int> rows;
      for (int i = 0; i < problem.l; ++i)
        if (problem.y[i] == first || problem.y[i] == second) rows.push_back(i);
      std::vector<int> fold(rows.size());
      for (std::size_t r = 0; r < rows.size(); ++r) fold[r] = sampleFold[static_cast<std::size_t>(rows[r])];
      // Only the pair's own weights: libsvm warns on stderr of a weight for a class it lacks.
      int pairLabels[2] = {static_cast<int>(first), static_cast<int>(second)};
      double pairWeights[2] = {weights.of(pairLabels[0]), weights.of(pairLabels[1])};
      svm_parameter pairParameter = parameter;
      pairParameter.nr_weight = 2;
      pairParameter.weight_label = pairLabels;
      pairParameter.weight = pairWeights;
      std::vector<double> decisions;
      std::vector<char> positive;
      for (int f = 0; f < folds; ++f) {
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
      probA->push_back(sigmoid.a);
      probB->push_back(sigmoid.b);
    }
}

celvane::Status malformed(const char* what) {
  return celvane::Status::error(std::string("The SVM model is malformed: ") + what);
}

}  // namespace

// The model in arrays of our own and libsvm's view of them.
struct SvmClassifier::Model {
  double gamma = 0;
  int classes = 0;                 // labels run from 0 to classes - 1
  std::size_t features = 0;
  std::size_t vectorCount = 0;     // l
  std::vector<int> labels;         // of the model's classes, in libsvm's order
  std::vector<int> perClass;       // support vectors of each of them
  std::vector<double> vectors;     // vectorCount rows of `features` values
  std::vector<double> coefficients;  // (labels.size() - 1) rows of vectorCount values
  std::vector<double> rho, probA, probB;  // one per pair of classes

  std::vector<svm_node> nodes;
  std::vector<svm_node*> vectorRows;
  std::vector<double*> coefficientRows;
  svm_model view{};

  std::size_t pairs() const { return labels.size() * (labels.size() - 1) / 2; }

  // Points the view at the arrays. libsvm only reads through it and never frees it.
  void buildView() {
    nodes.resize(vectorCount * (features + 1));
    vectorRows.resize(vectorCount);
    for (std::size_t i = 0; i < vectorCount; ++i) {
      svm_node* row = nodes.data() + i * (features + 1);
      for (std::size_t j = 0; j < features; ++j) row[j] = {static_cast<int>(j + 1), vectors[i * features + j]};
      row[features] = {-1, 0};
      vectorRows[i] = row;
    }
    coefficientRows.resize(labels.size() - 1);
    for (std::size_t j = 0; j + 1 < labels.size(); ++j) coefficientRows[j] = coefficients.data() + j * vectorCount;
    view = {};
    view.param.svm_type = C_SVC;
    view.param.kernel_type = RBF;
    view.param.gamma = gamma;
    view.nr_class = static_cast<int>(labels.size());
    view.l = static_cast<int>(vectorCount);
    view.SV = vectorRows.data();
    view.sv_coef = coefficientRows.data();
    view.rho = rho.data();
    view.probA = probA.data();
    view.probB = probB.data();
    view.label = labels.data();
    view.nSV = perClass.data();
    view.free_sv = 0;
  }
};

SvmClassifier::SvmClassifier(SvmOptions options) : options_(options) { silenceLibsvm(); }

SvmClassifier::~SvmClassifier() = default;

int SvmClassifier::classes() const { return model_ ? model_->classes : 0; }

celvane::Status SvmClassifier::train(const std::vector<std::vector<double>>& samples, const std::vector<int>& labels,
                                     int classes, const std::vector<std::size_t>& groups) {
  model_.reset();
  if (samples.empty() || samples.size() != labels.size() || classes < 1 || (!groups.empty() && groups.size() != samples.size()))
    return celvane::Status::error("no training samples");
  const std::size_t dims = samples.front().size();
  for (const auto& s : samples)
    if (s.size() != dims) return celvane::Status::error("training samples of different lengths");

  std::vector<svm_node> nodes;
  nodes.reserve(samples.size() * (dims + 1));
  for (const auto& s : samples) appendNodes(s, &nodes);
  std::vector<svm_node*> rows(samples.size());
  std::vector<double> targets(samples.size());
  for (std::size_t n = 0; n < samples.size(); ++n) {
    rows[n] = nodes.data() + n * (dims + 1);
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
  parameter.probability = 0;  // calibrated below on folds of our own
  ClassWeights weights = balancedWeights(labels, classes);
  parameter.nr_weight = static_cast<int>(weights.weights.size());
  parameter.weight_label = weights.labels.data();
  parameter.weight = weights.weights.data();
  if (const char* refused = svm_check_parameter(&problem, &parameter)) return celvane::Status::error(refused);
  svm_model* trained = svm_train(&problem, &parameter);

  // The trained model points into the training nodes; its numbers are copied out before both go.
  auto model = std::make_unique<Model>();
  model->gamma = parameter.gamma;
  model->classes = classes;
  model->features = dims;
  model->vectorCount = static_cast<std::size_t>(trained->l);
  const auto k = static_cast<std::size_t>(trained->nr_class);
  model->labels.assign(trained->label, trained->label + k);
  model->perClass.assign(trained->nSV, trained->nSV + k);
  model->vectors.assign(model->vectorCount * dims, 0.0);
  for (std::size_t i = 0; i < model->vectorCount; ++i)
    for (const svm_node* p = trained->SV[i]; p->index != -1; ++p)
      if (p->index >= 1 && static_cast<std::size_t>(p->index) <= dims)
        model->vectors[i * dims + static_cast<std::size_t>(p->index - 1)] = p->value;
  for (std::size_t j = 0; j + 1 < k; ++j)
    model->coefficients.insert(model->coefficients.end(), trained->sv_coef[j], trained->sv_coef[j] + model->vectorCount);
  const std::size_t pairs = k * (k - 1) / 2;
  model->rho.assign(trained->rho, trained->rho + pairs);
  calibratePairs(*trained, problem, parameter, weights, kCalibrationFolds, foldsOf(labels, groups, kCalibrationFolds),
                 &model->probA, &model->probB);
  svm_free_and_destroy_model(&trained);
  model->buildView();
  model_ = std::move(model);
  return {};
}

std::vector<double> SvmClassifier::probabilities(std::span<const double> sample) const {
  if (!model_) return {};
  std::vector<svm_node> nodes;
  nodes.reserve(sample.size() + 1);
  appendNodes(sample, &nodes);
  const std::size_t k = model_->labels.size();
  std::vector<double> estimates(k, 0.0);
  svm_predict_probability(&model_->view, nodes.data(), estimates.data());
  // libsvm orders classes as it met them in training; hand them back by label.
  std::vector<double> byLabel(static_cast<std::size_t>(model_->classes), 0.0);
  for (std::size_t c = 0; c < k; ++c) {
    if (!std::isfinite(estimates[c])) return {};
    byLabel[static_cast<std::size_t>(model_->labels[c])] = estimates[c];
  }
  return byLabel;
}

void SvmClassifier::write(ByteWriter& out) const {
  if (!model_) return;
  const Model& m = *model_;
  out.literal(kFormat);
  out.number(m.gamma);
  out.word(static_cast<std::uint64_t>(m.classes));
  out.word(m.labels.size());
  out.word(m.features);
  out.word(m.vectorCount);
  for (int label : m.labels) out.word(static_cast<std::uint64_t>(label));
  for (int count : m.perClass) out.word(static_cast<std::uint64_t>(count));
  out.numbers(m.vectors);
  out.numbers(m.coefficients);
  out.numbers(m.rho);
  out.numbers(m.probA);
  out.numbers(m.probB);
}

std::uint64_t SvmClassifier::maxWrittenBytes(const ModelBounds& b) {
  const std::uint64_t k = b.classes, l = b.samples;
  const std::uint64_t pairs = saturatingProduct(k, k > 0 ? k - 1 : 0) / 2;
  return saturatingSum({std::strlen(kFormat), 5 * sizeof(std::uint64_t), saturatingProduct(2 * sizeof(std::uint64_t), k),
                        saturatingProduct(saturatingProduct(l, b.features), sizeof(double)),
                        saturatingProduct(saturatingProduct(k > 0 ? k - 1 : 0, l), sizeof(double)),
                        saturatingProduct(3 * sizeof(double), pairs)});
}

celvane::Status SvmClassifier::read(ByteReader& in, const ModelBounds& bounds) {
  model_.reset();
  auto m = std::make_unique<Model>();
  std::uint64_t classes = 0, features = 0;
  std::size_t k = 0, l = 0;
  if (!in.literal(kFormat)) return malformed("not a model of this classifier");
  if (!in.number(&m->gamma) || !(m->gamma > 0)) return malformed("gamma");
  // A class takes a label and a count (two words) further on.
  if (!in.word(&classes, std::min<std::uint64_t>(bounds.classes, INT_MAX)) || classes < 2)
    return malformed("the class count");
  if (!in.count(&k, classes, 2 * sizeof(std::uint64_t)) || k < 2) return malformed("the model's classes");
  if (!in.word(&features) || features != bounds.features || features == 0) return malformed("the feature count");
  // A support vector takes its features and a coefficient per other class.
  if (!in.count(&l, std::min<std::uint64_t>(bounds.samples, INT_MAX), static_cast<std::size_t>(features + k - 1) * sizeof(double)) ||
      l == 0)
    return malformed("the support-vector count");
  m->classes = static_cast<int>(classes);
  m->features = static_cast<std::size_t>(features);
  m->vectorCount = l;

  for (std::size_t c = 0; c < k; ++c) {
    std::uint64_t label = 0;
    if (!in.word(&label, classes - 1)) return malformed("a label");
    m->labels.push_back(static_cast<int>(label));
  }
  std::vector<int> sorted = m->labels;
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return malformed("a label twice");
  std::uint64_t total = 0;
  for (std::size_t c = 0; c < k; ++c) {
    std::uint64_t count = 0;
    if (!in.word(&count, l)) return malformed("a class's support vectors");
    total += count;
    m->perClass.push_back(static_cast<int>(count));
  }
  if (total != l) return malformed("the support vectors of the classes do not add up");
  // l (features + k - 1) doubles fit in the bytes left (checked with the count), so neither
  // product overflows.
  if (!in.numbers(l * m->features, &m->vectors) || !in.numbers((k - 1) * l, &m->coefficients))
    return malformed("the support vectors");
  const std::size_t pairs = m->pairs();
  if (!in.numbers(pairs, &m->rho) || !in.numbers(pairs, &m->probA) || !in.numbers(pairs, &m->probB))
    return malformed("the decision values");
  m->buildView();
  model_ = std::move(m);
  return {};
}

}  // namespace identification
