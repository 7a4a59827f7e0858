#pragma once
// A spectrum library as the methods that compare by abscissa ("SVM", "Correlation") know it: the
// grid of its stored spectra, a bounded, class-balanced set of training rows chosen
// deterministically over the table, the space they span with its rejection threshold
// (library_space.h), and an SVM over the space's scores (svm_classifier.h). A test spectrum that
// covers only part of the grid is compared within that part, by a space and an SVM built for it
// from the same training rows (once per part, then kept).
//
// The grid is the axis of the first training row of 16 points or more (the table's first row,
// which is always chosen, unless its text is no spectrum); stored spectra on another axis are
// interpolated onto it, and one that does not cover it is left out.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "formats/status.h"
#include "identification/byte_io.h"
#include "identification/library_space.h"
#include "identification/svm_classifier.h"
#include "identification/training_rows.h"

namespace identification {

// The SVM of a class of fewer training rows learns from noisy copies of them as well (shot noise
// to these levels, 1 / peak signal-to-noise ratio, one copy at each), up to kTrainingRowsPerClass
// samples: a spectrum measured noisier than the library is then still among its class's samples
// rather than between all classes, where the probabilities of a model of clean rows leave it.
inline constexpr double kCopyLevels[] = {0.05, 0.1, 0.2};

// One stored spectrum with the fields a result shows.
struct LibrarySpectrum {
  std::string id, name, image, rpath;
  std::string raman;  // the stored text, for showing it (not kept for training rows)
  std::vector<double> x, y;
  // A training row's vector as the library's space of the whole grid sees it (prepared, unit
  // length), made once when the library is trained; empty for other spectra.
  std::vector<double> vector;
  // The row's rowid where the data source has one, "" elsewhere: while the library is current it
  // finds the row's text again without a search by ID (the ID column has no index).
  std::string rowId;
};
// Offers the next stored spectrum, or returns false after the last.
using LibrarySource = std::function<bool(LibrarySpectrum*)>;

// The rows a library is trained on (training_rows.h) and the classes of the table.
struct TrainingSet {
  std::vector<TrainingClass> classes;
  // The chosen rows in table order, each with its points (x, y) or, where x is empty, its stored
  // text (raman) to be read one point a line.
  std::vector<LibrarySpectrum> rows;
  std::vector<int> labels;  // of each row, an index into classes
};

// The sizes of a library's binary form, written ahead of it so that a reader can bound the
// whole before reading it: the grid's points, the classes, the training rows, the components of
// the space, and the bytes of every text (class names and the rows' ID, Image, Rpath and rowid).
struct OpenSetShape {
  std::uint64_t gridPoints = 0, classes = 0, trainingRows = 0, components = 0, textBytes = 0;
  bool operator==(const OpenSetShape&) const = default;
};

// How a test spectrum stands against the library.
struct OpenSetVerdict {
  bool compared = false;     // false: too little common range, the message says so
  std::string message;
  Placement placement;       // in the space of the compared range
  int first = 0, last = -1;  // the compared range, grid points
  bool noMatch() const { return !compared || placement.outside(); }
};

class OpenSetLibrary {
 public:
  struct ClassInfo {
    std::string name;
    std::size_t rows = 0;     // in the library
    std::size_t trained = 0;  // of them among the training rows
  };

  // Trains on the chosen rows of `set`, reading their texts and bringing them onto the grid on
  // every core. A chosen row that is no spectrum on the grid is left out (skipped()), not
  // replaced; a class left with no row is no class. Fails, with the message for the user, on a
  // library of fewer than two classes or with a class of one usable row, or whose spectra do not
  // differ.
  celvane::Status train(TrainingSet set);
  // The same for a library offered whole: every stored spectrum `source` offers is read, and
  // at most `perClass` of each class chosen from them.
  celvane::Status train(const LibrarySource& source, std::size_t perClass = kTrainingRowsPerClass);
  void clear();
  bool trained() const { return full_ != nullptr; }

  const ComparisonGrid& grid() const { return grid_; }
  const std::vector<ClassInfo>& classes() const { return classes_; }
  int skipped() const { return skipped_; }  // chosen rows left out (no spectrum, other range, not finite)

  // Places the test spectrum (x, y) in the space of its common range with the grid.
  OpenSetVerdict place(std::span<const double> x, std::span<const double> y) const;
  // The SVM's probability of each class (by class index) for a placed spectrum; empty when the
  // verdict was not compared.
  std::vector<double> probabilities(const OpenSetVerdict& verdict) const;
  // The training row of class c nearest the placed spectrum by its scores: its index into
  // rows(), or -1.
  int nearestRow(const OpenSetVerdict& verdict, int c) const;
  const std::vector<LibrarySpectrum>& rows() const { return rows_; }
  const std::vector<int>& rowLabels() const { return labels_; }
  // The space a verdict was placed in.
  const LibrarySpace& spaceOf(const OpenSetVerdict& verdict) const;
  // The mixture flag for a placed spectrum whose two best classes (by index) are a and b: the
  // two are close, a non-negative mix of their class means explains the spectrum markedly
  // better, and a alone explains it worse than it explains its own rows (mixtureGain,
  // kMixtureShare, kMixtureGain, ownMisfitCeilings). Never for a "no match" verdict.
  bool looksLikeMixture(const OpenSetVerdict& verdict, int a, int b) const;

  // The binary form a library cache keeps (the grid, the classes, the training rows on the grid
  // and the model of the whole grid; the models of parts of it are built again as needed), and
  // its shape.
  OpenSetShape shape() const;
  void write(ByteWriter& out) const;
  // Reads what write() wrote for a library of `shape`, each class of at most `libraryRows`
  // rows. False, and not trained, on short or inconsistent bytes or a form of another shape.
  bool read(ByteReader& in, const OpenSetShape& shape, std::uint64_t libraryRows);
  // The most bytes write() takes for a library of `shape`.
  static std::uint64_t maxWrittenBytes(const OpenSetShape& shape);

  // The line that says how the model was trained: "trained on 200 of 1000 rows of "A", ...";
  // classes of fewer than five rows are named with their size.
  std::string trainingNote() const;

 private:
  struct RangeModel {
    LibrarySpace space;
    SvmClassifier svm;
    std::vector<std::vector<double>> scores;  // of each training row
    std::vector<double> ownMisfit;            // of each class: ownMisfitCeilings of its rows
  };
  std::unique_ptr<RangeModel> buildRange(int first, int last) const;
  // Appends, for the SVM of `model`, the scores of noisy copies of the training rows of classes
  // short of rows (labelled as their row, grouped with it).
  void addNoisyCopies(const RangeModel& model, std::vector<std::vector<double>>* features, std::vector<int>* labels,
                      std::vector<std::size_t>* groups) const;
  const RangeModel& rangeFor(int first, int last) const;
  // ownMisfitCeilings of the training rows' vectors on the whole grid: the whole grid's model
  // takes them from the vectors a cache keeps, so a library read from its cache flags as the
  // one trained.
  std::vector<double> ownMisfitOfRows() const;

  ComparisonGrid grid_;
  std::vector<ClassInfo> classes_;
  std::vector<LibrarySpectrum> rows_;  // the training rows, on the grid
  std::vector<int> labels_;
  int skipped_ = 0;
  std::unique_ptr<RangeModel> full_;
  mutable std::mutex partsMutex_;
  mutable std::map<std::pair<int, int>, std::unique_ptr<RangeModel>> parts_;
};

// The share of the better single class's residual that a non-negative mix of two class means
// explains besides, for the mixture flag: 1 - R2 / R1 with R1 = |x - a mA|^2 and R2 =
// |x - a mA - b mB|^2 at their best a, b >= 0, both less the noise the spectrum's own noise
// leaves (`noise`); 0 when the mix gains nothing. `share` gets b |mB| / (a |mA| + b |mB|);
// `unexplained`, when given, R1 less the noise.
double mixtureGain(std::span<const double> x, std::span<const double> meanA, std::span<const double> meanB,
                   double noise, double* share, double* unexplained = nullptr);

// What the rows of each class leave outside their class's mean, R1 = |v - a m|^2 at the best
// a >= 0 with m the mean of the class's other rows (one left out, as a new cell of the class
// stands to the class): per class its 99th percentile by the plotting position q (n + 1), the
// largest value where a class has fewer than 99 rows; 0 for a class of fewer than two rows.
// `vectors` are unit-length row vectors (an empty one is left out), `labels` their classes.
std::vector<double> ownMisfitCeilings(const std::vector<const std::vector<double>*>& vectors,
                                      const std::vector<int>& labels, int classes);

// The mixture flag: the two classes are close (the second holds at least kMixtureShare of the
// mix), the mix explains markedly more (at least kMixtureGain of what the first alone leaves),
// and the first alone leaves more than its own rows do (ownMisfitCeilings): the cells of a
// class differ among themselves, and where they differ towards another class that is no mix.
inline constexpr double kMixtureShare = 0.2;
inline constexpr double kMixtureGain = 0.5;

}  // namespace identification
