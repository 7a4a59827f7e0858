// How often each identification method names the right cell type for spectra measured the way a
// real measurement differs from the stored one. Each of the sixty cell signals of data/ is
// perturbed (Poisson noise at several count levels, linear and curved backgrounds up to 4000
// counts, intensity x0.5 to x2, axis shifts up to +-2 cm^-1, and all of these together) and
// identified against a library of the other fifty-nine, its own spectrum left out. The slide's
// background signal (data/base.txt), against the whole library, should come out as "no match".
//
// Not a timed benchmark: it prints the fraction named right per perturbation and method.
//   identification_accuracy [PROJECT_FOLDER]

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "identification/nearest_spectrum.h"
#include "identification/open_set_library.h"
#include "identification/svm_method.h"
#include "formats/spectrum_text.h"

namespace {

namespace fs = std::filesystem;
using identification::kComparedPoints;

constexpr int kFiles = 60;
constexpr int kTypes = 6;
constexpr int kFilePoints = 1581;

struct Signal {
  std::vector<double> x, y;  // kFilePoints each
  std::string text;
};

Signal readSignal(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  Signal s{std::vector<double>(kFilePoints), std::vector<double>(kFilePoints), bytes.str()};
  readSpectrumText(s.text, s.x.data(), s.y.data(), kFilePoints);
  return s;
}

std::string typeName(int file) { return "type " + std::to_string((file - 1) % kTypes + 1); }

using Perturbation = std::function<std::vector<double>(const Signal&, std::mt19937_64&)>;

std::vector<double> poisson(std::vector<double> y, double medianCounts, std::mt19937_64& random) {
  std::vector<double> sorted(y.begin(), y.begin() + kComparedPoints);
  std::nth_element(sorted.begin(), sorted.begin() + kComparedPoints / 2, sorted.end());
  const double scale = medianCounts / std::max(sorted[kComparedPoints / 2], 1.0);
  for (double& v : y) v = static_cast<double>(std::poisson_distribution<long>(std::max(v * scale, 0.0))(random));
  return y;
}

// A background of `height` counts at its highest, shaped by `shape` over 0..1 along the points.
std::vector<double> withBackground(std::vector<double> y, double height, double (*shape)(double)) {
  for (int i = 0; i < kFilePoints; ++i) y[static_cast<std::size_t>(i)] += height * shape(i / double(kComparedPoints - 1));
  return y;
}
double rising(double t) { return t; }
double falling(double t) { return 1 - t; }
double bowl(double t) { return 4 * (t - 0.5) * (t - 0.5); }
double fluorescence(double t) { return std::exp(-3 * t); }
double hump(double t) { return std::exp(-(t - 0.4) * (t - 0.4) / 0.08); }

// The signal with its bands moved by `shift` cm^-1 on the same axis (linear interpolation).
std::vector<double> shifted(const Signal& s, double shift) {
  std::vector<double> y(kFilePoints);
  for (int i = 0; i < kFilePoints; ++i) {
    const double at = s.x[static_cast<std::size_t>(i)] - shift;
    const auto upper = std::lower_bound(s.x.begin(), s.x.end(), at);
    if (upper == s.x.begin()) { y[static_cast<std::size_t>(i)] = s.y.front(); continue; }
    if (upper == s.x.end()) { y[static_cast<std::size_t>(i)] = s.y.back(); continue; }
    const std::size_t k = static_cast<std::size_t>(upper - s.x.begin());
    const double t = (at - s.x[k - 1]) / (s.x[k] - s.x[k - 1]);
    y[static_cast<std::size_t>(i)] = s.y[k - 1] + t * (s.y[k] - s.y[k - 1]);
  }
  return y;
}

std::vector<double> scaled(std::vector<double> y, double factor) {
  for (double& v : y) v *= factor;
  return y;
}

struct Case {
  std::string name;
  Perturbation perturb;
};

std::vector<Case> cases() {
  std::vector<Case> list = {{"unchanged", [](const Signal& s, auto&) { return s.y; }}};
  for (double counts : {100.0, 1000.0, 10000.0})
    list.push_back({"Poisson noise, median " + std::to_string(int(counts)) + " counts",
                    [counts](const Signal& s, auto& r) { return poisson(s.y, counts, r); }});
  const std::pair<const char*, double (*)(double)> shapes[] = {
      {"rising line", rising}, {"falling line", falling}, {"bowl", bowl}, {"fluorescence decay", fluorescence}, {"hump", hump}};
  for (const auto& [label, shape] : shapes)
    for (double height : {1000.0, 4000.0})
      list.push_back({std::string("background ") + label + " " + std::to_string(int(height)),
                      [shape, height](const Signal& s, auto&) { return withBackground(s.y, height, shape); }});
  for (double factor : {0.5, 0.75, 1.5, 2.0})
    list.push_back({"intensity x" + std::to_string(factor).substr(0, 4),
                    [factor](const Signal& s, auto&) { return scaled(s.y, factor); }});
  for (double shift : {-2.0, -1.0, 1.0, 2.0})
    list.push_back({"axis shift " + std::to_string(shift).substr(0, 4) + " cm-1",
                    [shift](const Signal& s, auto&) { return shifted(s, shift); }});
  list.push_back({"all together", [](const Signal& s, std::mt19937_64& r) {
                    std::uniform_real_distribution<double> shift(-2, 2), factor(0.5, 2), height(0, 4000);
                    std::uniform_int_distribution<int> pick(0, 4), counts(0, 2);
                    double (*const shapes[])(double) = {rising, falling, bowl, fluorescence, hump};
                    const double levels[] = {300, 1000, 10000};
                    Signal moved = s;
                    moved.y = shifted(s, shift(r));
                    std::vector<double> y = withBackground(scaled(moved.y, factor(r)), height(r), shapes[pick(r)]);
                    return poisson(y, levels[counts(r)], r);
                  }});
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path project = argc > 1 ? fs::path(argv[1]) : fs::path(__FILE__).parent_path().parent_path();
  std::vector<Signal> signals;
  for (int file = 1; file <= kFiles; ++file) signals.push_back(readSignal(project / "data/rm_signal" / (std::to_string(file) + ".txt")));
  const Signal background = readSignal(project / "data/base.txt");
  const double threshold = identification::minimumProbabilitySetting();

  // The library of the signals but `left` (-1: all of them).
  auto libraryWithout = [&](int left) {
    auto library = std::make_unique<identification::OpenSetLibrary>();
    int next = 0;
    library->train([&](identification::LibrarySpectrum* row) {
      if (next == left) ++next;
      if (next >= kFiles) return false;
      const Signal& s = signals[static_cast<std::size_t>(next)];
      *row = {std::to_string(next + 1), typeName(next + 1), "", "", "", s.x, s.y};
      ++next;
      return true;
    });
    return library;
  };
  // The best class of `y` on the signals' axis, and whether the SVM names it ("no match" aside).
  auto classify = [&](const identification::OpenSetLibrary& library, const std::vector<double>& y, bool* named) {
    const identification::OpenSetVerdict verdict = library.place(signals.front().x, y);
    const std::vector<double> p = library.probabilities(verdict);
    *named = false;
    if (p.empty()) return std::string("-");
    const std::size_t best = static_cast<std::size_t>(std::max_element(p.begin(), p.end()) - p.begin());
    *named = !verdict.noMatch() && p[best] >= threshold;
    return library.classes()[best].name;
  };
  // One library per left-out spectrum, trained on the other fifty-nine.
  std::vector<std::unique_ptr<identification::OpenSetLibrary>> models;
  for (int left = 0; left < kFiles; ++left) models.push_back(libraryWithout(left));

  std::printf("%-36s %10s %10s %12s\n", "perturbation", "Euclidean", "SVM", "SVM top-1");
  std::mt19937_64 random(20261218);
  bool goalMet = true;
  for (const Case& c : cases()) {
    int euclideanRight = 0, svmRight = 0, svmTop = 0;
    for (int left = 0; left < kFiles; ++left) {
      const std::vector<double> test = c.perturb(signals[static_cast<std::size_t>(left)], random);
      identification::NearestSpectrum nearest;
      for (int other = 0; other < kFiles; ++other)
        if (other != left) nearest.offer(other, identification::euclideanDistance(test.data(), signals[static_cast<std::size_t>(other)].y.data()));
      euclideanRight += typeName(nearest.bestIndex() + 1) == typeName(left + 1);
      bool named = false;
      const bool top = classify(*models[static_cast<std::size_t>(left)], test, &named) == typeName(left + 1);
      svmTop += top;
      svmRight += top && named;
    }
    const double svm = svmRight / double(kFiles);
    goalMet = goalMet && svm >= 0.95;
    std::printf("%-36s %10.3f %10.3f %12.3f\n", c.name.c_str(), euclideanRight / double(kFiles), svm, svmTop / double(kFiles));
  }

  // The slide background against the whole library.
  const auto whole = libraryWithout(-1);
  int noMatch = 0;
  constexpr int kBackgroundTrials = 20;
  for (int trial = 0; trial < kBackgroundTrials; ++trial) {
    const std::vector<double> test = trial == 0 ? background.y : poisson(background.y, 1000, random);
    bool named = false;
    const std::string best = classify(*whole, test, &named);
    noMatch += !named;
    if (trial == 0) std::printf("slide background: best class %s, %s\n", best.c_str(), named ? "named" : "no match");
  }
  std::printf("slide background named \"no match\": %d of %d (threshold %.2f)\n", noMatch, kBackgroundTrials, threshold);
  goalMet = goalMet && noMatch == kBackgroundTrials;
  std::printf("goal (SVM >= 0.95 everywhere, background no match): %s\n", goalMet ? "met" : "NOT met");
  return goalMet ? 0 : 1;
}
