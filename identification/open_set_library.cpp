/*
 * Trains a classifier on the stored spectra of a library, places test spectra among them and
 * answers questions about the result. Training brings the chosen rows onto one common grid,
 * numbers the classes that have usable rows and builds a model over the whole grid; reading
 * restores the same state from the bytes that writing produced. Placing a test spectrum finds the
 * stretch of the grid it covers, and the later questions find the model of that stretch again from
 * the first and last point in the verdict. Models of partial stretches are built on first use,
 * from inside const methods, and kept under a mutex. The rows, their labels and the scores of a
 * model are parallel arrays, so one index means the same row in each.
 */
#include "identification/open_set_library.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "formats/number_text.h"
#include "formats/spectrum_text.h"
#include "identification/parallel_for.h"
#include "identification/spectral_axis.h"

namespace identification {

namespace {

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The most samples the SVM of `rows` training rows learns from: each row and its noisy copies.
std::uint64_t svmSamples(std::uint64_t rows) { return saturatingProduct(rows, 1 + std::size(kCopyLevels)); }

// The pointers lead into `vectors`, which must stay alive and unchanged while they are used.
std::vector<const std::vector<double>*> pointersTo(const std::vector<std::vector<double>>& vectors) {
  std::vector<const std::vector<double>*> pointers;
  for (const std::vector<double>& v : vectors) pointers.push_back(&v);
  return pointers;
}

// The ends are found by value, so a descending axis prints low to high as well; `x` must not be
// empty, since both iterators are dereferenced.
std::string range(std::span<const double> x) {
  const auto [low, high] = std::minmax_element(x.begin(), x.end());
  return celvane::fixedText(*low, 0) + "-" + celvane::fixedText(*high, 0) + " cm-1";
}

}  // namespace

// The lock covers parts_ alone. The other members are reset without it, so no query may run at the
// same time, and references got from rangeFor() or spaceOf() end here.
void OpenSetLibrary::clear() {
  grid_ = {};
  classes_.clear();
  rows_.clear();
  labels_.clear();
  skipped_ = 0;
  full_.reset();
  std::lock_guard lock(partsMutex_);
  parts_.clear();
}

// Holds the whole source in memory, because the choice of rows is known only after the last name
// was added; the chosen rows are then moved out by their position in the stream.
celvane::Status OpenSetLibrary::train(const LibrarySource& source, std::size_t perClass) {
  TrainingRowChooser chooser(perClass);
  std::vector<LibrarySpectrum> offered;
  // The row is emptied after each turn, so that no field of a moved-from row carries over into the
  // next one.
  for (LibrarySpectrum row; source(&row); row = {}) {
    chooser.add(row.name);
    offered.push_back(std::move(row));
  }
  TrainingSet set;
  set.classes = chooser.classes();
  for (const ChosenRow& c : chooser.chosen()) {
    set.rows.push_back(std::move(offered[c.row]));
    set.labels.push_back(c.label);
  }
  return train(std::move(set));
}

// Works in a fixed order: parse the texts, fix the grid, resample, number the classes, build the
// full model, then fill each row's vector from it. buildRange() reads grid_, classes_, rows_ and
// labels_, so these must be complete before it is called.
celvane::Status OpenSetLibrary::train(TrainingSet set) {
  clear();
  std::vector<LibrarySpectrum>& chosen = set.rows;
  // Each stored text read, one point a line; a text that is no spectrum leaves the row without
  // points.
  parallelFor(chosen.size(), [&](std::size_t i) {
    LibrarySpectrum& r = chosen[i];
    // Points that came with the row are kept; the text is parsed only when there are none.
    if (r.x.empty() && !r.raman.empty()) {
      if (celvane::Expected<SpectrumPoints> points = readSpectrumPoints(r.raman, SpectrumTextRule::kColumns)) {
        r.x = std::move(points->x);
        r.y = std::move(points->y);
      }
    }
    // Swapping with an empty string gives the text's memory back at once, which matters with many
    // rows held.
    std::string().swap(r.raman);
  });
  // The grid: the axis of the first chosen row of 16 points or more.
  const auto first = std::find_if(chosen.begin(), chosen.end(), [](const LibrarySpectrum& r) { return r.x.size() >= 16; });
  if (first != chosen.end()) {
    std::vector<double> x = first->x;
    // The grid must ascend, and read() refuses one that does not, so an axis stored from high to
    // low is turned round.
    if (x.front() > x.back()) std::reverse(x.begin(), x.end());
    grid_ = ComparisonGrid::on(x);
  }
  // Each row on the grid; one that does not cover it, or not with finite values, is left out.
  std::vector<char> usable(chosen.size(), 0);
  // Tasks write neighbouring flags at the same time. That is sound for char elements, while
  // vector<bool> packs several flags into one word. Without a first row there is no grid, and all
  // flags stay 0.
  if (first != chosen.end())
    parallelFor(chosen.size(), [&](std::size_t i) {
      LibrarySpectrum& r = chosen[i];
      if (r.x.empty()) return;
      // A row must reach both ends of the grid: on a grid of 1000 points, one that covers points 0
      // to 998 is left out.
      Resampled onGrid = resampleOnto(r.x, r.y, grid_.x);
      if (onGrid.first != 0 || onGrid.last != grid_.points() - 1 ||
          !std::all_of(onGrid.y.begin(), onGrid.y.end(), [](double v) { return std::isfinite(v); }))
        return;
      // From here on the row's intensities belong to grid_, so its own axis is released.
      std::vector<double>().swap(r.x);
      r.y = std::move(onGrid.y);
      usable[i] = 1;
    });
  // Counts the rows whose text gave no points together with those that do not cover the grid.
  skipped_ = static_cast<int>(std::count(usable.begin(), usable.end(), 0));
  // The classes in byte order of their names, each with its usable rows in table order.
  std::vector<std::vector<std::size_t>> members(set.classes.size());
  for (std::size_t i = 0; i < chosen.size(); ++i)
    if (usable[i]) members[static_cast<std::size_t>(set.labels[i])].push_back(i);
  std::size_t held = 0;
  for (const auto& m : members) held += !m.empty();
  if (held < 2) {
    std::string names = "none";
    // At most one class has usable rows here, so at most one name replaces "none".
    for (std::size_t c = 0; c < members.size(); ++c)
      if (!members[c].empty()) names = "only " + quoted(set.classes[c].name);
    return celvane::Status::error("The method needs stored spectra of at least two different names; the table holds " +
                                  names + ".");
  }
  for (std::size_t c = 0; c < members.size(); ++c) {
    // A class without usable rows is dropped and the later ones move up: of A, B and C with B
    // empty, A gets label 0 and C label 1. Labels therefore index classes_, not set.classes.
    if (members[c].empty()) continue;
    if (members[c].size() < 2)
      return celvane::Status::error("The method needs at least two stored spectra of each name; " +
                                    quoted(set.classes[c].name) + " has only one.");
    const int label = static_cast<int>(classes_.size());
    classes_.push_back({set.classes[c].name, set.classes[c].rows, members[c].size()});
    for (std::size_t i : members[c]) {
      // Rows are moved class by class, so rows_ ends up grouped by label.
      rows_.push_back(std::move(chosen[i]));
      labels_.push_back(label);
    }
  }
  full_ = buildRange(0, grid_.points() - 1);
  if (!full_) {
    clear();
    return celvane::Status::error("The method could not be trained: the stored spectra do not differ.");
  }
  // As a search prepares a stored spectrum: its intensities in single precision.
  parallelFor(rows_.size(), [&](std::size_t i) {
    const std::vector<float> values(rows_[i].y.begin(), rows_[i].y.end());
    rows_[i].vector = full_->space.vectorOf(values);
  });
  // Replaces the ceilings buildRange() took from its placements by ones from the rows' stored
  // vectors. read() computes them the same way, so a library just trained and one read back agree.
  full_->ownMisfit = ownMisfitOfRows();
  return celvane::Status();
}

// Builds the model for grid points `first` to `last`, both included, from all rows. Returns null
// when the space cannot be built, no row could be placed or the SVM cannot be trained.
std::unique_ptr<OpenSetLibrary::RangeModel> OpenSetLibrary::buildRange(int first, int last) const {
  auto model = std::make_unique<RangeModel>();
  SpaceRows training;
  training.classes = static_cast<int>(classes_.size());
  training.labels = labels_;
  for (const LibrarySpectrum& r : rows_) training.intensities.emplace_back(r.y.begin(), r.y.end());
  if (!model->space.build(grid_, training, first, last)) return nullptr;
  model->scores.resize(rows_.size());
  std::vector<std::vector<double>> vectors(rows_.size());
  parallelFor(rows_.size(), [&](std::size_t i) {
    // Training rows go through the same placement as a test spectrum, so their scores are
    // comparable with its scores. A row that is not placed keeps empty scores, which is how later
    // steps recognise and skip it.
    Placement p = model->space.place(grid_.x, rows_[i].y);
    if (p.placed) model->scores[i] = std::move(p.scores), vectors[i] = std::move(p.vector);
  });
  model->ownMisfit = ownMisfitCeilings(pointersTo(vectors), labels_, static_cast<int>(classes_.size()));
  std::vector<std::vector<double>> features;
  std::vector<int> labels;
  // The group of a sample is the index of the row it comes from; a noisy copy carries the group of
  // its original.
  std::vector<std::size_t> groups;
  for (std::size_t i = 0; i < rows_.size(); ++i)
    if (!model->scores[i].empty()) features.push_back(model->scores[i]), labels.push_back(labels_[i]), groups.push_back(i);
  addNoisyCopies(*model, &features, &labels, &groups);
  if (features.empty() || !model->svm.train(features, labels, static_cast<int>(classes_.size()), groups).ok()) return nullptr;
  return model;
}

void OpenSetLibrary::addNoisyCopies(const RangeModel& model, std::vector<std::vector<double>>* features,
                                    std::vector<int>* labels, std::vector<std::size_t>* groups) const {
  // Each row of a class of fewer than kTrainingRowsPerClass gets up to std::size(kCopyLevels)
  // copies, one at each level in turn, until the class holds that many samples.
  std::vector<std::size_t> room(classes_.size(), 0), rowsOf(classes_.size(), 0);
  // Only placed rows count. Were the limit 50 and the levels 3, a class of 20 such rows would have
  // room for min(20 * 3, 50 - 20) = 30 copies. The inner minimum keeps the unsigned subtraction
  // from wrapping when a class has more rows than the limit.
  for (std::size_t i = 0; i < rows_.size(); ++i) rowsOf[static_cast<std::size_t>(labels_[i])] += !model.scores[i].empty();
  for (std::size_t c = 0; c < room.size(); ++c)
    room[c] = std::min(rowsOf[c] * std::size(kCopyLevels), kTrainingRowsPerClass - std::min(rowsOf[c], kTrainingRowsPerClass));
  std::vector<std::pair<std::size_t, std::size_t>> copies;  // (row, level)
  for (std::size_t level = 0; level < std::size(kCopyLevels); ++level)
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      // With the level in the outer loop, each placed row gets its copy at the first level before
      // one gets a second: 30 copies of 20 rows are 20 at the first level and 10 at the next. The
      // list is settled before the parallel part, so it does not depend on threads.
      const auto c = static_cast<std::size_t>(labels_[i]);
      if (!model.scores[i].empty() && room[c] > 0) --room[c], copies.emplace_back(i, level);
    }
  std::vector<std::vector<double>> scores(copies.size());
  const LibrarySpace& space = model.space;
  parallelFor(copies.size(), [&](std::size_t n) {
    const auto [i, level] = copies[n];
    const std::vector<double>& y = rows_[i].y;
    const PreparedSpectrum base = prepareSpectrum(grid_.x, y, grid_, space.options(), space.first(), space.last());
    // The last argument depends on the row and the level alone, so it is the same at each
    // training, whichever thread makes the copy. Using i + 1 keeps the product from being zero for
    // row 0.
    const Placement p = space.place(grid_.x, withShotNoise(y, base, kCopyLevels[level], (i + 1) * 0x2545F4914F6CDD1Dull + level));
    if (p.placed) scores[n] = p.scores;
  });
  for (std::size_t n = 0; n < copies.size(); ++n)
    if (!scores[n].empty()) {
      // Appended in the order of the list, not in the order the tasks finished; copies that could
      // not be placed are dropped.
      features->push_back(std::move(scores[n]));
      labels->push_back(labels_[copies[n].first]);
      groups->push_back(copies[n].first);
    }
}

// The library must be trained, as full_ is dereferenced. The full range needs no lock; a partial
// one is built while the lock is held, so other threads asking for a partial range wait. The map
// holds pointers, so a returned reference stays valid as more ranges are added, until clear().
const OpenSetLibrary::RangeModel& OpenSetLibrary::rangeFor(int first, int last) const {
  if (first == 0 && last == grid_.points() - 1) return *full_;
  std::lock_guard lock(partsMutex_);
  auto& part = parts_[{first, last}];
  if (!part) part = buildRange(first, last);
  // The empty model is kept in the map, so a range that failed is not built again at each query;
  // place() recognises it by its space not being built.
  if (!part) part = std::make_unique<RangeModel>();  // nothing to compare with in that range
  return *part;
}

// Each early return leaves `compared` unset; past the check for training, `message` gives the
// reason. The training check comes first because the steps after it need the grid and full_.
OpenSetVerdict OpenSetLibrary::place(std::span<const double> x, std::span<const double> y) const {
  OpenSetVerdict v;
  if (!trained()) return v;
  if (commonRangeShare(x, grid_.x) < kMinimumCommonShare) {
    v.message = "The test spectrum (" + range(x) + ") shares less than half of its range with the stored spectra (" +
                range(grid_.x) + "); it is not compared.";
    return v;
  }
  // Resampling here serves to find the covered stretch of the grid, which selects the model.
  const Resampled onGrid = resampleOnto(x, y, grid_.x);
  v.first = onGrid.first;
  v.last = onGrid.last;
  const RangeModel& model = rangeFor(v.first, v.last);
  if (!model.space.built()) {
    v.message = "The stored spectra do not differ within the test spectrum's range (" + range(x) + ").";
    return v;
  }
  v.compared = true;
  // The space is given the spectrum on its own axis, not the resampled values from above.
  v.placement = model.space.place(x, y);
  return v;
}

// The verdict holds grid positions, not a model, so it must come from place() on this library as
// it is trained now.
const LibrarySpace& OpenSetLibrary::spaceOf(const OpenSetVerdict& verdict) const {
  return rangeFor(verdict.first, verdict.last).space;
}

// Empty when the spectrum was not compared or not placed; otherwise the SVM of the verdict's own
// range is asked, since scores of another range's space would not fit it.
std::vector<double> OpenSetLibrary::probabilities(const OpenSetVerdict& verdict) const {
  if (!verdict.compared || !verdict.placement.placed) return {};
  return rangeFor(verdict.first, verdict.last).svm.probabilities(verdict.placement.scores);
}

// Returns the index in rows_ of the row of class `c` nearest in score space, or -1 when there is
// none. Squared distances suffice, as the root would not change their order, and on a tie the
// earlier row stays.
int OpenSetLibrary::nearestRow(const OpenSetVerdict& verdict, int c) const {
  if (!verdict.compared || !verdict.placement.placed) return -1;
  const RangeModel& model = rangeFor(verdict.first, verdict.last);
  const std::vector<double>& t = verdict.placement.scores;
  int best = -1;
  double nearest = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    // The size test also passes over rows that could not be placed in this range, whose scores are
    // empty.
    if (labels_[i] != c || model.scores[i].size() != t.size()) continue;
    double d = 0;
    for (std::size_t j = 0; j < t.size(); ++j) d += (model.scores[i][j] - t[j]) * (model.scores[i][j] - t[j]);
    if (d < nearest) nearest = d, best = static_cast<int>(i);
  }
  return best;
}

// The two classes are not interchangeable: `a` is the class tried alone and `b` the one added to
// it.
bool OpenSetLibrary::looksLikeMixture(const OpenSetVerdict& verdict, int a, int b) const {
  if (verdict.noMatch() || a < 0 || b < 0 || a == b) return false;
  const LibrarySpace& space = spaceOf(verdict);
  if (a >= space.classes() || b >= space.classes() || space.classMean(a).empty() || space.classMean(b).empty())
    return false;
  const Placement& p = verdict.placement;
  const std::vector<double>& ownMisfit = rangeFor(verdict.first, verdict.last).ownMisfit;
  double share = 0, unexplained = 0;
  const double gain = mixtureGain(p.vector, space.classMean(a), space.classMean(b), p.noiseResidual, &share, &unexplained);
  // All three must hold: `b` has a large enough share of the fitted pair, adding it removes enough
  // of what `a` leaves, and `a` alone leaves more than its ceiling, which is taken from how badly
  // rows of `a` fit each other. The last keeps ordinary variation within `a` from passing as a
  // second substance.
  return share >= kMixtureShare && gain >= kMixtureGain && static_cast<std::size_t>(a) < ownMisfit.size() &&
         unexplained > ownMisfit[static_cast<std::size_t>(a)];
}

// Gives for example: trained on 50 of 120 rows of "A", 3 of 3 rows of "B" ("B" has only 3).
std::string OpenSetLibrary::trainingNote() const {
  std::string note = "trained on ";
  for (std::size_t c = 0; c < classes_.size(); ++c) {
    const ClassInfo& k = classes_[c];
    if (c) note += ", ";
    note += std::to_string(k.trained) + " of " + std::to_string(k.rows) + (k.rows == 1 ? " row of " : " rows of ") +
            quoted(k.name);
  }
  std::string few;
  // Judged by the rows the table holds, not by those trained on.
  for (const ClassInfo& k : classes_)
    if (k.rows < 5) few += (few.empty() ? "" : ", ") + quoted(k.name) + " has only " + std::to_string(k.rows);
  if (!few.empty()) note += " (" + few + ")";
  return note;
}

OpenSetShape OpenSetLibrary::shape() const {
  OpenSetShape shape{grid_.x.size(), classes_.size(), rows_.size(), full_ ? full_->space.components() : 0, 0};
  for (const ClassInfo& k : classes_) shape.textBytes += k.name.size();
  // These are the texts write() puts out for a row. Its name is left out because read() takes it
  // from the class. The sum is the budget read() spends on texts, so a text added to write() must
  // be added here too.
  for (const LibrarySpectrum& r : rows_) shape.textBytes += r.id.size() + r.image.size() + r.rpath.size() + r.rowId.size();
  return shape;
}

// Needs a trained library, as full_ is dereferenced. The order must match read() step by step, and
// the counts of points, classes and rows are not written here: the reader gets them through the
// shape. Partial models are left out and built again on demand.
void OpenSetLibrary::write(ByteWriter& out) const {
  out.numbers(grid_.x);
  for (const ClassInfo& k : classes_) {
    out.text(k.name);
    out.word(k.rows);
    out.word(k.trained);
  }
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    out.text(rows_[i].id);
    out.text(rows_[i].image);
    out.text(rows_[i].rpath);
    out.text(rows_[i].rowId);
    out.word(static_cast<std::uint64_t>(labels_[i]));
    out.numbers(rows_[i].y);
    // The length goes first because a row's vector may be empty.
    out.word(rows_[i].vector.size());
    out.numbers(rows_[i].vector);
  }
  out.word(static_cast<std::uint64_t>(skipped_));
  full_->space.write(out);
  full_->svm.write(out);
  for (const std::vector<double>& scores : full_->scores) {
    out.word(scores.size());
    out.numbers(scores);
  }
}

// Restores what write() put out, checking each count against `shape` or `libraryRows` before it is
// used. On any fault the library is cleared and false returned.
bool OpenSetLibrary::read(ByteReader& in, const OpenSetShape& shape, std::uint64_t libraryRows) {
  clear();
  auto fail = [this] { return clear(), false; };
  const std::size_t points = static_cast<std::size_t>(shape.gridPoints);
  const std::size_t k = static_cast<std::size_t>(shape.components);
  if (shape.classes < 2 || shape.trainingRows < shape.classes || points < 16 || k == 0 || k > kSpaceComponents)
    return fail();
  std::vector<double> x;
  if (!in.numbers(points, &x)) return fail();
  // Written as a negated comparison so that a NaN is refused along with equal or descending
  // points.
  for (std::size_t i = 1; i < points; ++i)
    if (!(x[i] > x[i - 1])) return fail();
  grid_ = ComparisonGrid::on(x);
  // All texts share one budget: with 10 bytes declared, a first name of 6 leaves 4 for all the
  // others.
  std::uint64_t textLeft = shape.textBytes, trained = 0;
  auto text = [&](std::string* s) {
    if (!in.text(s, textLeft)) return false;
    textLeft -= s->size();
    return true;
  };
  // Nothing is sized before the bytes left are known to hold it: a class takes three words
  // further on, a training row six words and its intensities.
  if (shape.classes > in.left() / (3 * sizeof(std::uint64_t)) ||
      shape.trainingRows > in.left() / (6 * sizeof(std::uint64_t) + points * sizeof(double)))
    return fail();
  // With 16 points a row takes at least 48 + 128 = 176 bytes, so 1760 bytes left admit at most 10
  // rows. The check above divides the bytes left instead of multiplying the counts, which could
  // overflow.
  classes_.resize(static_cast<std::size_t>(shape.classes));
  for (ClassInfo& c : classes_) {
    if (!text(&c.name) || !in.word(&c.rows, libraryRows) || !in.word(&c.trained, c.rows) || c.trained == 0 ||
        c.rows < 2)
      return fail();
    trained += c.trained;
  }
  if (trained != shape.trainingRows) return fail();
  rows_.resize(static_cast<std::size_t>(shape.trainingRows));
  labels_.resize(rows_.size());
  std::vector<std::size_t> perClass(classes_.size(), 0);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    std::uint64_t label = 0;
    std::uint64_t vectorPoints = 0;
    if (!text(&rows_[i].id) || !text(&rows_[i].image) || !text(&rows_[i].rpath) || !text(&rows_[i].rowId) ||
        !in.word(&label, shape.classes - 1) ||
        !in.numbers(points, &rows_[i].y) || !in.word(&vectorPoints, points) || (vectorPoints != 0 && vectorPoints != points) ||
        !in.numbers(static_cast<std::size_t>(vectorPoints), &rows_[i].vector))
      return fail();
    // The label was bounded by the number of classes as it was read, so it can index classes_ and
    // perClass.
    labels_[i] = static_cast<int>(label);
    rows_[i].name = classes_[label].name;
    ++perClass[label];
  }
  // The total alone would not show rows under the wrong label: classes declared with 3 and 2 rows
  // also add up when the labels say 4 and 1.
  for (std::size_t c = 0; c < classes_.size(); ++c)
    if (perClass[c] != classes_[c].trained) return fail();
  std::uint64_t skipped = 0;
  if (!in.word(&skipped, libraryRows)) return fail();
  skipped_ = static_cast<int>(std::min<std::uint64_t>(skipped, INT_MAX));
  auto model = std::make_unique<RangeModel>();
  // The space must span the whole grid and agree with the shape in classes and components, because
  // labels and scores are used with it by index.
  if (!model->space.read(in, grid_) || model->space.first() != 0 || model->space.last() != grid_.points() - 1 ||
      model->space.classes() != static_cast<int>(shape.classes) || model->space.components() != k ||
      !model->svm.read(in, {svmSamples(shape.trainingRows), k, shape.classes}).ok())
    return fail();
  model->scores.resize(rows_.size());
  for (std::vector<double>& scores : model->scores) {
    // A row has either no scores, when it was not placed, or one for each component.
    std::uint64_t n = 0;
    if (!in.word(&n, k) || (n != 0 && n != k) || !in.numbers(static_cast<std::size_t>(n), &scores)) return fail();
  }
  // Set only after everything was read and checked. The ceilings are not in the file and are
  // computed again from the rows' vectors.
  full_ = std::move(model);
  full_->ownMisfit = ownMisfitOfRows();
  return true;
}

std::vector<double> OpenSetLibrary::ownMisfitOfRows() const {
  std::vector<const std::vector<double>*> vectors;
  for (const LibrarySpectrum& r : rows_) vectors.push_back(&r.vector);
  return ownMisfitCeilings(vectors, labels_, static_cast<int>(classes_.size()));
}

// Adds up write() term by term: grid, three words a class, texts, then for each row six words and
// two sets of grid values, the skipped count, the space, the SVM and the scores with their
// lengths. For 16 points a row takes up to 48 + 256 = 304 bytes besides its texts. A field added
// to write() must be added here, or files it makes could exceed the limit.
std::uint64_t OpenSetLibrary::maxWrittenBytes(const OpenSetShape& shape) {
  constexpr std::uint64_t kWord = sizeof(std::uint64_t), kNumber = sizeof(double);
  const std::uint64_t g = shape.gridPoints, c = shape.classes, r = shape.trainingRows, k = shape.components;
  return saturatingSum({saturatingProduct(g, kNumber), saturatingProduct(c, 3 * kWord), shape.textBytes,
                        saturatingProduct(r, saturatingSum({6 * kWord, saturatingProduct(2 * g, kNumber)})), kWord,
                        LibrarySpace::maxWrittenBytes(g, c, k), SvmClassifier::maxWrittenBytes({svmSamples(r), k, c}),
                        saturatingProduct(r, kWord + saturatingProduct(k, kNumber))});
}

// Tells how much of what class A leaves unexplained in `x` goes away when class B is added, from 0
// to 1. For A = (1,0,0), B = (0,1,0), x = (3,1,1) and noise 0.5, A alone leaves 2 and the pair 1,
// so the gain is (2 - 1) / (2 - 0.5) = 0.67 and B's share 1 / (3 + 1) = 0.25. Both means must be
// at least as long as `x`.
double mixtureGain(std::span<const double> x, std::span<const double> meanA, std::span<const double> meanB,
                   double noise, double* share, double* unexplained) {
  double xa = 0, xb = 0, aa = 0, bb = 0, ab = 0, xx = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    xa += x[i] * meanA[i], xb += x[i] * meanB[i], aa += meanA[i] * meanA[i], bb += meanB[i] * meanB[i];
    ab += meanA[i] * meanB[i], xx += x[i] * x[i];
  }
  *share = 0;
  if (unexplained) *unexplained = 0;
  if (!(aa > 0) || !(bb > 0)) return 0;
  // The least-squares amount of A, held at zero because a substance cannot be present negatively;
  // the next line is the squared residual, expanded into the sums above.
  const double a1 = std::max(xa / aa, 0.0);
  const double single = xx - 2 * a1 * xa + a1 * a1 * aa;
  // Set before the returns below, so the caller has it even when the gain is 0.
  if (unexplained) *unexplained = single - noise;
  const double det = aa * bb - ab * ab;
  // For nearly parallel means the determinant is close to zero and the two amounts could not be
  // told apart. The limit is relative to aa * bb, so the scale of the means does not matter.
  if (!(det > 1e-12 * aa * bb)) return 0;
  const double a = (xa * bb - xb * ab) / det, b = (xb * aa - xa * ab) / det;
  if (a < 0 || b <= 0) return 0;  // the best non-negative mix is the single class
  const double pair = xx - 2 * a * xa - 2 * b * xb + a * a * aa + 2 * a * b * ab + b * b * bb;
  const double left = single - noise;
  // A alone already fits down to the noise, so there is nothing left for B to explain.
  if (!(left > 0)) return 0;
  *share = b * std::sqrt(bb) / (a * std::sqrt(aa) + b * std::sqrt(bb));
  // The pair's residual is not counted below the noise, so fitting noise earns nothing.
  return std::clamp((single - std::max(pair, noise)) / left, 0.0, 1.0);
}

// For each class, a high rank of the misfits its rows show when each is fitted by the sum of the
// others. For rows (1,0) and (0.6,0.8), the first has v.S = 1.6 and |S|^2 = 3.2, so `along` is
// 0.6, `others` 1 and its misfit 1 - 0.36 = 0.64.
std::vector<double> ownMisfitCeilings(const std::vector<const std::vector<double>*>& vectors,
                                      const std::vector<int>& labels, int classes) {
  const auto k = static_cast<std::size_t>(classes);
  std::vector<std::vector<double>> sums(k);
  std::vector<std::size_t> counts(k, 0);
  for (std::size_t i = 0; i < vectors.size(); ++i) {
    const std::vector<double>& v = *vectors[i];
    if (v.empty()) continue;
    std::vector<double>& sum = sums[static_cast<std::size_t>(labels[i])];
    // The first non-empty vector sets the length for its class; one of another length is left out
    // here and again in the second pass, so sums and misfits cover the same rows.
    if (sum.empty()) sum.assign(v.size(), 0.0);
    if (sum.size() != v.size()) continue;
    for (std::size_t j = 0; j < v.size(); ++j) sum[j] += v[j];
    ++counts[static_cast<std::size_t>(labels[i])];
  }
  std::vector<double> sumSquare(k, 0.0);
  for (std::size_t c = 0; c < k; ++c)
    for (double s : sums[c]) sumSquare[c] += s * s;
  // With S the sum of the class's n rows, the others' sum is S - v: R1 = |v|^2 - (v.(S - v))^2 /
  // |S - v|^2, from v.S, |S|^2 and |v|^2 alone.
  std::vector<std::vector<double>> misfits(k);
  for (std::size_t i = 0; i < vectors.size(); ++i) {
    const std::vector<double>& v = *vectors[i];
    const auto c = static_cast<std::size_t>(labels[i]);
    if (v.empty() || counts[c] < 2 || v.size() != sums[c].size()) continue;
    double vs = 0, vv = 0;
    for (std::size_t j = 0; j < v.size(); ++j) vs += v[j] * sums[c][j], vv += v[j] * v[j];
    const double along = vs - vv, others = sumSquare[c] - 2 * vs + vv;
    // When the row does not point along the others at all, no positive multiple of them helps and
    // its whole square remains; the second test avoids dividing by zero.
    misfits[c].push_back(along > 0 && others > 0 ? vv - along * along / others : vv);
  }
  std::vector<double> ceilings(k, 0.0);
  for (std::size_t c = 0; c < k; ++c) {
    std::vector<double>& m = misfits[c];
    // A class without two usable vectors keeps a ceiling of 0.
    if (m.empty()) continue;
    std::sort(m.begin(), m.end());
    // For 200 misfits the rank is ceil(0.99 * 201) = 199, the second largest. For 50 it would be
    // 51, past the end, so the largest is taken.
    const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(m.size() + 1)));
    ceilings[c] = m[std::min(rank, m.size()) - 1];
  }
  return ceilings;
}

}  // namespace identification
