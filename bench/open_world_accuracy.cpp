// The open-world accuracy of the methods that compare by abscissa ("SVM", "Correlation"), beside
// "Euclidean Distance": test spectra drawn fresh from the specimen's model with the benchmark's own
// seeds (open_world_cases.h), never the library's rows, identified against a library; per method
// and condition the share of library types named right, the share of unknown kinds rejected as
// "no match", and a confusion matrix of the hardest condition.
//
// Every test spectrum reaches the methods as a file does: written as spectrum text (the goal
// condition as comma-separated points with LF line ends, descending) and read back through the
// one reader of spectrum files (formats/spectrum_file.h); files that are no spectrum must be
// refused by it.
//
// Not a timed benchmark: it prints its tables.
//   open_world_accuracy [PROJECT_FOLDER] [--drawn ROWS]
//       [--held-out | --unseen | --blind | --blind-kinds | --against-every-row] [--why]
// The library is the sixty cell signals of data/, or with --drawn ROWS as many cells drawn
// from the model with seeds of their own (the detector's noise included). --held-out measures
// instead the kinds of open_world_held_out.h, which the rule was not developed on, and a library
// of unequal class sizes; --unseen the second set of such cases, open_world_unseen.h; --blind the
// third set of library cells measured in ways no other set contains (open_world_blind.h), and
// --blind-kinds the third set of kinds the library lacks (open_world_blind_kinds.h); --unseen and
// --blind-kinds with that library and with the unequal one. --why says, under each row of
// library cells, why the cells "SVM" did not name right were lost.
// --against-every-row compares the library trained on its bounded set with the library trained
// on every row (a library larger than the bound: --drawn 1800).

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "bench/open_world_blind.h"
#include "bench/open_world_blind_kinds.h"
#include "bench/open_world_cases.h"
#include "bench/open_world_held_out.h"
#include "bench/open_world_unseen.h"
#include "formats/spectrum_file.h"
#include "formats/spectrum_text.h"
#include "identification/correlation_search.h"
#include "identification/nearest_spectrum.h"
#include "identification/open_set_library.h"
#include "identification/open_set_result.h"
#include "identification/svm_method.h"

namespace {

namespace fs = std::filesystem;
using namespace identification;
using namespace openworld;

constexpr int kPerType = 10;  // test cells of each type per condition
constexpr int kPerUnknown = 40;

std::string typeName(int t) { return datagen::kTypes[static_cast<std::size_t>(t)].name; }

// With `sizes`, class t gets sizes[t] rows (drawn), cycling through the types.
std::vector<LibrarySpectrum> library(const fs::path& project, int drawn, const std::vector<int>& sizes = {}) {
  std::vector<LibrarySpectrum> rows;
  if (!sizes.empty()) {
    Draw draw(0x5EED5u);
    std::vector<int> left = sizes;
    for (int n = 0, t = 0; std::any_of(left.begin(), left.end(), [](int k) { return k > 0; }); t = (t + 1) % datagen::kCellTypes) {
      if (left[static_cast<std::size_t>(t)]-- <= 0) continue;
      const Spectrum s = measure(cellParts(datagen::kTypes[static_cast<std::size_t>(t)], draw.uniform(-1, 1), draw), {}, draw);
      rows.push_back({std::to_string(++n), typeName(t), "", "", "", s.x, s.y});
    }
    return rows;
  }
  if (drawn > 0) {
    Draw draw(0x11B2A27ull);
    for (int n = 0; n < drawn; ++n) {
      const int t = n % datagen::kCellTypes;
      const Spectrum s = measure(cellParts(datagen::kTypes[static_cast<std::size_t>(t)], draw.uniform(-1, 1), draw), {}, draw);
      rows.push_back({std::to_string(n + 1), typeName(t), "", "", "", s.x, s.y});
    }
    return rows;
  }
  for (int file = 1; file <= 60; ++file) {
    std::ifstream in(project / "data/rm_signal" / (std::to_string(file) + ".txt"), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    LibrarySpectrum row{std::to_string(file), typeName((file - 1) % datagen::kCellTypes), "", "", bytes.str(), {}, {}};
    row.x.resize(datagen::kPoints);
    row.y.resize(datagen::kPoints);
    readSpectrumText(row.raman, row.x.data(), row.y.data(), datagen::kPoints);
    rows.push_back(std::move(row));
  }
  return rows;
}

LibrarySource sourceOf(const std::vector<LibrarySpectrum>& rows) {
  auto next = std::make_shared<std::size_t>(0);
  return [&rows, next](LibrarySpectrum* out) {
    if (*next >= rows.size()) return false;
    *out = rows[(*next)++];
    return true;
  };
}

// How a test spectrum is written as a file.
enum class FileForm { kTabCrLf, kCommaLf };

const fs::path& scratchFile() {
  static const fs::path path = fs::temp_directory_path() / ("open_world_accuracy_" + std::to_string(::getpid()) + ".txt");
  return path;
}

void writeFile(const std::string& bytes) {
  std::ofstream out(scratchFile(), std::ios::binary | std::ios::trunc);
  out << bytes;
}

celvane::Expected<celvane::LoadedSpectrum> readBack() {
  celvane::SpectrumLoadOptions options = celvane::SpectrumLoadOptions::batchCommand();
  return celvane::loadSpectrum(scratchFile().string(), options);
}

// The spectrum through a file of `form` and the reader; empty when the reader refused it.
Spectrum throughTheReader(const Spectrum& s, FileForm form) {
  std::string text;
  char line[64];
  for (std::size_t i = 0; i < s.x.size(); ++i) {
    if (form == FileForm::kCommaLf) std::snprintf(line, sizeof line, "%.2f,%.1f\n", s.x[i], s.y[i]);
    else std::snprintf(line, sizeof line, "%.2f\t%.1f\r\n", s.x[i], s.y[i]);
    text += line;
  }
  writeFile(text);
  celvane::Expected<celvane::LoadedSpectrum> loaded = readBack();
  if (!loaded) return {};
  return {std::move(loaded->x), std::move(loaded->y)};
}

// A mixture flag is not a name: a pure cell flagged so is not named right, and an unknown so
// flagged is not refused. The answer then is the flag's row, "possible mixture of A and B".

struct Answer {
  std::string svm, correlation, euclidean;  // the name given, "" for "no match", or the mixture flag
  // Why "SVM" gave no name: the rule's distance, its band excess, both, not placed (noisier
  // than calibrated, or too little signal), or under the probability threshold; "" if named.
  const char* refusal = "";
  bool refused = false;  // "no match" by the open-set rule (both methods)
};

// With --why, each row of library cells is followed by why the cells "SVM" did not name right
// were lost: refused by which statistic of the rule, or named as which type.
bool showWhy = false;

struct Losses {
  std::map<std::string, int> count;
  void add(const Answer& a, const std::string& truth) {
    if (a.svm == truth) return;
    ++count[a.svm.empty() ? std::string("refused: ") + a.refusal : "named " + a.svm];
  }
  void print() const {
    if (!showWhy || count.empty()) return;
    std::printf("    lost:");
    for (const auto& [why, n] : count) std::printf(" %s %d;", why.c_str(), n);
    std::printf("\n");
  }
};

Answer identify(const OpenSetLibrary& lib, const std::vector<LibrarySpectrum>& rows, const Spectrum& s) {
  Answer a;
  a.refused = true;
  if (s.x.empty()) return a;  // refused by the reader: named by none
  const OpenSetVerdict v = lib.place(s.x, s.y);
  const Placement& where = v.placement;
  a.refused = v.noMatch();
  if (!v.noMatch()) {
    // As the method answers: the most probable class, unless even it is under the threshold.
    const std::vector<double> p = lib.probabilities(v);
    std::vector<int> ranked(p.size());
    std::iota(ranked.begin(), ranked.end(), 0);
    std::sort(ranked.begin(), ranked.end(), [&](int i, int j) { return p[i] > p[j]; });
    if (!ranked.empty() && p[ranked[0]] >= minimumProbabilitySetting())
      a.svm = ranked.size() > 1 && lib.looksLikeMixture(v, ranked[0], ranked[1])
                  ? mixtureRowName(lib.classes()[static_cast<std::size_t>(ranked[0])].name,
                                   lib.classes()[static_cast<std::size_t>(ranked[1])].name)
                  : lib.classes()[static_cast<std::size_t>(ranked[0])].name;
    else a.refusal = "probability";
  } else if (!v.compared || !where.placed) {
    a.refusal = "not placed";
  } else {
    const bool far = where.distance > where.threshold, band = where.bandExcess > where.bandThreshold;
    a.refusal = far && band ? "distance and band excess" : far ? "distance" : "band excess";
  }
  const CorrelationResult c = correlationSearch(lib, s.x, s.y, sourceOf(rows), 5);
  if (!c.verdict.noMatch() && !c.hits.empty()) a.correlation = c.mixture() ? mixtureRowName(c.mixtureOf[0], c.mixtureOf[1]) : c.hits.front().record.name;
  // The Part's rule: the first 1404 intensities, index by index.
  std::vector<double> test(kComparedPoints, 0.0);
  std::copy_n(s.y.begin(), std::min<std::size_t>(s.y.size(), kComparedPoints), test.begin());
  NearestSpectrum nearest;
  for (std::size_t r = 0; r < rows.size(); ++r) nearest.offer(static_cast<int>(r), euclideanDistance(test.data(), rows[r].y.data()));
  a.euclidean = rows[static_cast<std::size_t>(nearest.bestIndex())].name;
  return a;
}

struct Condition {
  const char* name;
  Measurement m;
  FileForm form = FileForm::kTabCrLf;
};

std::vector<Condition> conditions() {
  using F = Measurement::Fluorescence;
  using A = Measurement::Axis;
  std::vector<Condition> list;
  auto add = [&](const char* name, auto set, FileForm form = FileForm::kTabCrLf) {
    Measurement m;
    set(m);
    list.push_back({name, m, form});
  };
  add("as measured (model noise)", [](Measurement&) {});
  add("axis shift up to +-4 cm-1", [](Measurement& m) { m.maxShift = 4; });
  add("peak SNR 10", [](Measurement& m) { m.peakSnr = 10; });
  add("peak SNR 5", [](Measurement& m) { m.peakSnr = 5; });
  add("1-3 cosmic rays (2-20x band)", [](Measurement& m) { m.minRays = 1, m.maxRays = 3; });
  add("hump sigma 200 at 10x, SNR 20", [](Measurement& m) { m.fluorescence = F::kHump, m.peakSnr = 20; });
  add("exponential at 40x, SNR 20", [](Measurement& m) { m.fluorescence = F::kExponential, m.peakSnr = 20; });
  add("1024 points 400-1800 cm-1", [](Measurement& m) { m.axis = A::kFingerprint; });
  add("2000 points 150-3000, descending", [](Measurement& m) { m.axis = A::kEvenWide, m.descending = true; });
  add("goal: all at once, as commas and LF", [](Measurement& m) {
    m.maxShift = 4, m.peakSnr = 10, m.minRays = 1, m.maxRays = 3, m.axis = A::kEvenWide, m.descending = true;
  }, FileForm::kCommaLf);
  if (showWhy) {
    // After it (so that its cells stay the same): the goal condition's ingredients together in
    // part, to tell which of them its losses come from.
    add("shift and SNR 10", [](Measurement& m) { m.maxShift = 4, m.peakSnr = 10; });
    add("shift, 2000 points descending", [](Measurement& m) { m.maxShift = 4, m.axis = A::kEvenWide, m.descending = true; });
    add("SNR 10, 2000 points descending", [](Measurement& m) { m.peakSnr = 10, m.axis = A::kEvenWide, m.descending = true; });
    add("rays, 2000 points descending", [](Measurement& m) {
      m.minRays = 1, m.maxRays = 3, m.axis = A::kEvenWide, m.descending = true;
    });
    add("shift, SNR 10, rays (own axis)", [](Measurement& m) { m.maxShift = 4, m.peakSnr = 10, m.minRays = 1, m.maxRays = 3; });
  }
  return list;
}

// Files that are no spectrum: each must be refused by the reader. Returns how many were.
int refusedNonSpectra(const fs::path& project, int* total) {
  std::string tooFew, backAndForth, oneColumn;
  for (int i = 0; i < 10; ++i) tooFew += std::to_string(400 + i) + "\t" + std::to_string(1000 + i) + "\r\n";
  for (int i = 0; i < 40; ++i) backAndForth += std::to_string(400 + (i % 7) * 3) + "\t1000\r\n";
  for (int i = 0; i < 40; ++i) oneColumn += std::to_string(1000 + i) + "\n";
  std::ifstream readme(project / "README.md", std::ios::binary);
  std::ostringstream readmeBytes;
  readmeBytes << readme.rdbuf();
  const std::vector<std::string> files = {"", "hello\n", readmeBytes.str(), oneColumn, tooFew, backAndForth,
                                          "##TITLE=x\n##JCAMP-DX=4.24\n##END=\n", "400\tnan\n401\t1\n"};
  int refused = 0;
  for (const std::string& bytes : files) {
    writeFile(bytes);
    refused += !readBack().ok();
  }
  *total = static_cast<int>(files.size());
  return refused;
}

// Kinds the library lacks, at the model's noise and at a peak SNR of 10: the share "no match".
// `partsOf(kind, shift, draw)` draws one cell of a kind, `nameOf(kind)` names it.
template <typename Kinds, typename PartsOf, typename NameOf>
void refusedKinds(const char* title, const Kinds& kinds, PartsOf partsOf, NameOf nameOf, const OpenSetLibrary& lib,
                  const std::vector<LibrarySpectrum>& rows, Draw& draw) {
  std::printf("%-40s %9s %12s   (share \"no match\")\n", title, "SVM", "Correlation");
  for (const auto k : kinds)
    for (double snr : {0.0, 10.0}) {
      int svm = 0, correlation = 0;
      for (int n = 0; n < kPerUnknown; ++n) {
        Measurement m;
        m.peakSnr = snr;
        const Answer a = identify(lib, rows, throughTheReader(measure(partsOf(k, draw.uniform(-2, 2), draw), m, draw), FileForm::kTabCrLf));
        svm += a.svm.empty();
        correlation += a.correlation.empty();
      }
      const std::string label = std::string(nameOf(k)) + (snr > 0 ? ", SNR 10" : "");
      std::printf("%-40s %9.3f %12.3f\n", label.c_str(), svm / double(kPerUnknown), correlation / double(kPerUnknown));
    }
}

// Library cells of every type, kPerType of each, drawn by `spectrumOf(type, draw)`: the share
// named right by each method and the share the open-set rule refuses.
template <typename SpectrumOf>
void libraryCells(const char* name, const OpenSetLibrary& lib, const std::vector<LibrarySpectrum>& rows, Draw& draw,
                  SpectrumOf spectrumOf) {
  int svm = 0, correlation = 0, refused = 0;
  Losses losses;
  const int types = datagen::kCellTypes, total = kPerType * types;
  for (int n = 0; n < total; ++n) {
    const int t = n % types;
    const Answer a = identify(lib, rows, spectrumOf(t, draw));
    svm += a.svm == typeName(t);
    correlation += a.correlation == typeName(t);
    refused += a.refused;
    losses.add(a, typeName(t));
  }
  std::printf("%-40s %9.3f %12.3f %10.3f\n", name, svm / double(total), correlation / double(total), refused / double(total));
  losses.print();
}

void libraryCellsTitle(const char* title) {
  std::printf("%-40s %9s %12s %10s   (share named right; refused by the rule)\n", title, "SVM", "Correlation", "refused");
}

// A library of unequal class sizes, drawn from the model.
std::vector<LibrarySpectrum> unequalLibrary(const fs::path& project) { return library(project, 0, {40, 25, 12, 6, 4, 3}); }

void heldOutKinds(const OpenSetLibrary& lib, const std::vector<LibrarySpectrum>& rows, Draw& draw) {
  refusedKinds("held-out kinds the library lacks", kHeldOutKinds,
               [](HeldOutKind k, double shift, Draw& d) { return heldOutParts(k, shift, d); },
               [](HeldOutKind k) { return heldOutName(k); }, lib, rows, draw);
}

int heldOut(const fs::path& project, int drawn) {
  const std::vector<LibrarySpectrum> rows = library(project, drawn);
  OpenSetLibrary lib;
  if (celvane::Status s = lib.train(sourceOf(rows)); !s.ok()) return std::fprintf(stderr, "%s\n", s.message().c_str()), 1;
  std::printf("library: %zu rows (%s)\n\n", rows.size(), drawn ? "drawn from the model" : "data/");
  Draw draw(0xD1FFE7E17ull);
  heldOutKinds(lib, rows, draw);
  const std::vector<LibrarySpectrum> unequal = unequalLibrary(project);
  OpenSetLibrary small;
  if (celvane::Status s = small.train(sourceOf(unequal)); !s.ok()) return std::fprintf(stderr, "%s\n", s.message().c_str()), 1;
  std::printf("\nlibrary of unequal classes: %s\n", small.trainingNote().c_str());
  libraryCellsTitle("library types");
  for (const Condition& c : conditions()) {
    if (c.m.peakSnr != 10 && c.m.maxShift == 0 && c.m.maxRays == 0) continue;
    libraryCells(c.name, small, unequal, draw, [&](int t, Draw& d) {
      Parts p = cellParts(datagen::kTypes[static_cast<std::size_t>(t)], d.uniform(-c.m.maxShift, c.m.maxShift), d);
      addFluorescence(p, c.m.fluorescence, d);
      return throughTheReader(measure(p, c.m, d), c.form);
    });
  }
  std::printf("\n");
  heldOutKinds(small, unequal, draw);
  return 0;
}

// The library's training rows on its grid, as the methods search them.
std::vector<LibrarySpectrum> trainingRows(const OpenSetLibrary& lib) {
  std::vector<LibrarySpectrum> rows = lib.rows();
  for (LibrarySpectrum& r : rows) r.x = lib.grid().x;
  return rows;
}

// The library trained on its bounded set (at most kTrainingRowsPerClass of a class) and on
// every row: per condition, the share of the test cells that both name alike, and the share
// each names right (or, for the kinds it lacks, rejects).
int againstEveryRow(const fs::path& project, int drawn) {
  const std::vector<LibrarySpectrum> rows = library(project, drawn);
  OpenSetLibrary bounded, every;
  if (celvane::Status s = bounded.train(sourceOf(rows)); !s.ok()) return std::fprintf(stderr, "%s\n", s.message().c_str()), 1;
  if (celvane::Status s = every.train(sourceOf(rows), rows.size()); !s.ok())
    return std::fprintf(stderr, "%s\n", s.message().c_str()), 1;
  std::printf("library: %zu rows; bounded: %zu training rows, every row: %zu\n\n", rows.size(), bounded.rows().size(),
              every.rows().size());
  const std::vector<LibrarySpectrum> boundedRows = trainingRows(bounded), everyRows = trainingRows(every);
  std::printf("%-40s %9s %12s %17s %17s\n", "condition", "SVM same", "Corr. same", "SVM right b / e",
              "Corr. right b / e");
  Draw draw(20261219);
  auto row = [&](const char* name, int cases, auto spectrumAndTruth) {
    int svm = 0, correlation = 0, svmRight[2] = {0, 0}, correlationRight[2] = {0, 0};
    for (int n = 0; n < cases; ++n) {
      std::string truth;
      const Spectrum s = spectrumAndTruth(n, &truth);
      const Answer a = identify(bounded, boundedRows, s), b = identify(every, everyRows, s);
      svm += a.svm == b.svm, correlation += a.correlation == b.correlation;
      svmRight[0] += a.svm == truth, svmRight[1] += b.svm == truth;
      correlationRight[0] += a.correlation == truth, correlationRight[1] += b.correlation == truth;
    }
    const double total = cases;
    std::printf("%-40s %9.3f %12.3f %8.3f / %.3f %8.3f / %.3f\n", name, svm / total, correlation / total,
                svmRight[0] / total, svmRight[1] / total, correlationRight[0] / total, correlationRight[1] / total);
  };
  const int types = datagen::kCellTypes;
  for (const Condition& c : conditions())
    row(c.name, kPerType * types, [&](int n, std::string* truth) {
      const int t = n % types;
      *truth = typeName(t);
      Parts p = cellParts(datagen::kTypes[static_cast<std::size_t>(t)], draw.uniform(-c.m.maxShift, c.m.maxShift), draw);
      addFluorescence(p, c.m.fluorescence, draw);
      return throughTheReader(measure(p, c.m, draw), c.form);
    });
  for (Unknown u : {Unknown::kPolystyreneBead, Unknown::kBandlessDebris, Unknown::kCellWithBandsOfItsOwn,
                    Unknown::kRandomBands, Unknown::kNovelComposition})
    row(unknownName(u), kPerUnknown, [&](int, std::string* truth) {
      truth->clear();  // "no match"
      return throughTheReader(measure(unknownParts(u, draw.uniform(-2, 2), draw), {}, draw), FileForm::kTabCrLf);
    });
  fs::remove(scratchFile());
  return 0;
}

// Library cells measured in ways no condition holds (share named right) and kinds the library
// lacks (share "no match"), as measured and at a peak SNR of 10, with the library of `drawn`
// rows (or data/) and with the library of unequal classes. `measured(m, t, draw)` measures a
// cell of type t in way m, `partsOf(kind, shift, draw)` draws a kind.
template <typename Measurements, typename Measured, typename Kinds, typename PartsOf, typename NameOf>
int anotherSet(const fs::path& project, int drawn, const char* what, const Measurements& measurements, Measured measured,
               const Kinds& kinds, PartsOf partsOf, NameOf nameOf) {
  const std::vector<LibrarySpectrum> rows = library(project, drawn), unequal = unequalLibrary(project);
  const char* names[] = {drawn ? "drawn from the model" : "data/", "unequal classes"};
  int which = 0;
  for (const std::vector<LibrarySpectrum>* set : {&rows, &unequal}) {
    OpenSetLibrary lib;
    if (celvane::Status s = lib.train(sourceOf(*set)); !s.ok()) return std::fprintf(stderr, "%s\n", s.message().c_str()), 1;
    std::printf("library: %zu rows (%s)\n\n", set->size(), names[which++]);
    Draw draw(0x5EC0DD5E7ull);
    libraryCellsTitle("library types, measured otherwise");
    for (const auto m : measurements)
      libraryCells(nameOf(m), lib, *set, draw,
                   [&](int t, Draw& d) { return throughTheReader(measured(m, t, d), FileForm::kTabCrLf); });
    std::printf("\n");
    refusedKinds(what, kinds, partsOf, nameOf, lib, *set, draw);
    std::printf("\n");
  }
  return 0;
}

int unseen(const fs::path& project, int drawn) {
  return anotherSet(
      project, drawn, "unseen kinds the library lacks", kUnseenMeasurements,
      [](UnseenMeasurement m, int t, Draw& d) { return measureUnseen(m, t, d); }, kUnseenKinds,
      [](UnseenKind k, double shift, Draw& d) { return unseenParts(k, shift, d); },
      [](auto k) { return unseenName(k); });
}

// The third set held out for the naming: library cells measured in ways no other set contains
// (share named right). Run once, at the end of a round of changes, so that it stays blind.
int blind(const fs::path& project, int drawn) {
  const std::vector<LibrarySpectrum> rows = library(project, drawn);
  OpenSetLibrary lib;
  if (celvane::Status s = lib.train(sourceOf(rows)); !s.ok()) return std::fprintf(stderr, "%s\n", s.message().c_str()), 1;
  std::printf("library: %zu rows (%s)\n\n", rows.size(), drawn ? "drawn from the model" : "data/");
  Draw draw(0xB11DCE115ull);
  libraryCellsTitle("library types, blind measurements");
  for (const BlindMeasurement m : kBlindMeasurements)
    libraryCells(blindName(m), lib, rows, draw,
                 [&](int t, Draw& d) { return throughTheReader(measureBlind(m, t, d), FileForm::kTabCrLf); });
  return 0;
}

int blindKinds(const fs::path& project, int drawn) {
  return anotherSet(
      project, drawn, "blind kinds the library lacks", kBlindSurroundings,
      [](BlindSurrounding m, int t, Draw& d) { return measureSurrounded(m, t, d); }, kBlindKinds,
      [](BlindKind k, double shift, Draw& d) { return blindParts(k, shift, d); }, [](auto k) { return blindName(k); });
}

// Cells that are a mix of two library types (30 to 70 % of the first, the rest of the second):
// the share each method flags as a mixture of the two, and the share it names as one of them.
void mixtures(const OpenSetLibrary& lib, const std::vector<LibrarySpectrum>& rows, Draw& draw) {
  std::printf("\n%-40s %9s %12s   (share flagged \"possible mixture\" of the two / named one of them)\n",
              "mixtures of two library types", "SVM", "Correlation");
  const int types = datagen::kCellTypes;
  for (double snr : {0.0, 10.0}) {
    int svm = 0, correlation = 0, svmOne = 0, correlationOne = 0;
    for (int n = 0; n < kPerType * types; ++n) {
      const int a = n % types, b = (a + 1 + n / types % (types - 1)) % types;
      const double share = draw.uniform(0.3, 0.7);
      const Parts pa = cellParts(datagen::kTypes[static_cast<std::size_t>(a)], 0, draw);
      const Parts pb = cellParts(datagen::kTypes[static_cast<std::size_t>(b)], 0, draw);
      Parts mix = pa;
      for (std::size_t i = 0; i < mix.bands.size(); ++i) {
        mix.bands[i] = share * pa.bands[i] + (1 - share) * pb.bands[i];
        mix.floor[i] = share * pa.floor[i] + (1 - share) * pb.floor[i];
      }
      Measurement m;
      m.peakSnr = snr;
      const Answer answer = identify(lib, rows, throughTheReader(measure(mix, m, draw), FileForm::kTabCrLf));
      auto flagged = [&](const std::string& s) {
        return s == mixtureRowName(typeName(a), typeName(b)) || s == mixtureRowName(typeName(b), typeName(a));
      };
      auto one = [&](const std::string& s) { return s == typeName(a) || s == typeName(b); };
      svm += flagged(answer.svm), correlation += flagged(answer.correlation);
      svmOne += one(answer.svm), correlationOne += one(answer.correlation);
    }
    const double total = kPerType * types;
    const std::string label = snr > 0 ? "30-70 % of two types, SNR 10" : "30-70 % of two types";
    std::printf("%-40s %4.3f/%4.3f %6.3f/%4.3f\n", label.c_str(), svm / total, svmOne / total, correlation / total,
                correlationOne / total);
  }
}

}  // namespace

int main(int argc, char** argv) {
  fs::path project = fs::path(__FILE__).parent_path().parent_path();
  int drawn = 0;
  bool held = false, second = false, third = false, thirdKinds = false, everyRow = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--drawn") == 0 && i + 1 < argc) drawn = std::atoi(argv[++i]);
    else if (std::strcmp(argv[i], "--held-out") == 0) held = true;
    else if (std::strcmp(argv[i], "--unseen") == 0) second = true;
    else if (std::strcmp(argv[i], "--blind") == 0) third = true;
    else if (std::strcmp(argv[i], "--blind-kinds") == 0) thirdKinds = true;
    else if (std::strcmp(argv[i], "--why") == 0) showWhy = true;
    else if (std::strcmp(argv[i], "--against-every-row") == 0) everyRow = true;
    else project = argv[i];
  }
  if (everyRow) return againstEveryRow(project, drawn);
  if (held || second || third || thirdKinds) {
    const int status = held     ? heldOut(project, drawn)
                       : second ? unseen(project, drawn)
                       : third  ? blind(project, drawn)
                                : blindKinds(project, drawn);
    fs::remove(scratchFile());
    return status;
  }
  const std::vector<LibrarySpectrum> rows = library(project, drawn);
  OpenSetLibrary lib;
  if (celvane::Status s = lib.train(sourceOf(rows)); !s.ok()) {
    std::fprintf(stderr, "%s\n", s.message().c_str());
    return 1;
  }
  std::printf("library: %zu rows (%s), %s\n\n", rows.size(), drawn ? "drawn from the model" : "data/", lib.trainingNote().c_str());
  std::printf("%-40s %9s %12s %10s %10s   (share named right; refused by the rule)\n", "library types", "SVM", "Correlation",
              "Euclidean", "refused");
  const int types = datagen::kCellTypes;
  std::vector<std::vector<int>> confusionSvm(types, std::vector<int>(types + 2)), confusionCorrelation = confusionSvm;
  Draw main(20261219), ingredients(0x1A6BED1E47ull);
  bool goal = true, pastGoal = false;
  for (const Condition& c : conditions()) {
    int svm = 0, correlation = 0, euclidean = 0, refused = 0;
    Losses losses;
    const bool last = std::strncmp(c.name, "goal", 4) == 0;
    // The rows --why adds after the goal condition draw their own cells, so that the cells of
    // every other row and section are those of a run without it.
    Draw& draw = pastGoal ? ingredients : main;
    pastGoal = pastGoal || last;
    for (int n = 0; n < kPerType * types; ++n) {
      const int t = n % types;
      Parts p = cellParts(datagen::kTypes[static_cast<std::size_t>(t)], draw.uniform(-c.m.maxShift, c.m.maxShift), draw);
      addFluorescence(p, c.m.fluorescence, draw);
      const Answer a = identify(lib, rows, throughTheReader(measure(p, c.m, draw), c.form));
      svm += a.svm == typeName(t);
      correlation += a.correlation == typeName(t);
      euclidean += a.euclidean == typeName(t);
      losses.add(a, typeName(t));
      refused += a.refused;
      if (last) {
        auto column = [&](const std::string& name) {
          for (int k = 0; k < types; ++k)
            if (typeName(k) == name) return k;
          return name.empty() ? types : types + 1;
        };
        ++confusionSvm[static_cast<std::size_t>(t)][static_cast<std::size_t>(column(a.svm))];
        ++confusionCorrelation[static_cast<std::size_t>(t)][static_cast<std::size_t>(column(a.correlation))];
      }
    }
    const double total = kPerType * types;
    std::printf("%-40s %9.3f %12.3f %10.3f %10.3f\n", c.name, svm / total, correlation / total, euclidean / total,
                refused / total);
    losses.print();
    if (last) goal = goal && svm / total >= 0.95 && correlation / total >= 0.95;
  }
  Draw& draw = main;
  std::printf("\n%-40s %9s %12s   (share \"no match\")\n", "kinds the library lacks", "SVM", "Correlation");
  for (Unknown u : {Unknown::kPolystyreneBead, Unknown::kBandlessDebris, Unknown::kCellWithBandsOfItsOwn,
                    Unknown::kRandomBands, Unknown::kNovelComposition})
    for (double snr : {0.0, 10.0}) {
      int svm = 0, correlation = 0;
      for (int n = 0; n < kPerUnknown; ++n) {
        Measurement m;
        m.peakSnr = snr;
        const Answer a =
            identify(lib, rows, throughTheReader(measure(unknownParts(u, draw.uniform(-2, 2), draw), m, draw), FileForm::kTabCrLf));
        svm += a.svm.empty();
        correlation += a.correlation.empty();
      }
      const std::string label = std::string(unknownName(u)) + (snr > 0 ? ", SNR 10" : "");
      std::printf("%-40s %9.3f %12.3f\n", label.c_str(), svm / double(kPerUnknown), correlation / double(kPerUnknown));
    }
  mixtures(lib, rows, draw);
  auto matrix = [&](const char* method, const std::vector<std::vector<int>>& m) {
    std::printf("\nconfusion, %s, goal condition (rows: true type 1-6, columns: named 1-6, no match, mixture)\n", method);
    for (int t = 0; t < types; ++t) {
      std::printf("  type %d:", t + 1);
      for (int k = 0; k <= types + 1; ++k) std::printf(" %3d", m[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)]);
      std::printf("\n");
    }
  };
  matrix("SVM", confusionSvm);
  matrix("Correlation", confusionCorrelation);
  int files = 0;
  const int refused = refusedNonSpectra(project, &files);
  std::printf("\nfiles that are no spectrum refused by the reader: %d of %d\n", refused, files);
  goal = goal && refused == files;
  fs::remove(scratchFile());
  std::printf("\ngoal (>= 0.95 named right by both on the goal condition, every non-spectrum refused): %s\n",
              goal ? "met" : "NOT met");
  return 0;
}
