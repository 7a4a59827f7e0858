/*
 * Builds, applies and stores the model that names a test spectrum. Training preprocesses the
 * stored rows, numbers their names as classes, reduces the spectra to components and trains the
 * classifier on those, keeping the reduced rows. Classifying sends the test through the same
 * preprocessing and components, so the two paths must stay alike, then ranks the classes and finds
 * the nearest kept row of each. Saving writes two files tied by a digest, and loading must read
 * the fields in the order they were written.
 */
#include "identification/svm_library_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "identification/binary_io.h"
#include "identification/stored_spectra.h"

namespace identification {

namespace {

// Changes whenever the preprocessing, the reduction or the file layout change, so that a model
// cached by another version is trained again rather than misread.
constexpr char kMagic[] = "celvane-svm-model 1\n";

bool allFinite(const double* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

std::string inQuotes(const std::string& name) { return "\"" + name + "\""; }

// Gives nullopt when the file cannot be opened; an empty file gives an empty string instead.
std::optional<std::string> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

// Runs at the start of training and loading and again when they fail, so that no half-filled model
// stays behind. A field that either of them fills must be reset here too.
void SvmLibraryModel::clear() {
  fingerprint_ = {};
  classNames_.clear();
  components_ = {};
  classifier_.clear();
  rows_.clear();
}

SvmLibraryModel::TrainResult SvmLibraryModel::train(platform::Connection& db) {
  clear();
  StoredSpectra stored;
  if (platform::Status s = stored.open(db); !s.ok()) return {Outcome::kDatabaseError, s.message()};
  TrainResult result = train([&stored](StoredRecord* record, double* intensities) {
    if (!stored.next(intensities)) return false;
    *record = stored.takeRecord();
    return true;
  });
  // The row source returns false both at the end of the table and on an error, so the training
  // above may have run on only part of the library. The status tells the two apart, and such a
  // model is dropped.
  if (platform::Status s = stored.status(); !s.ok()) {
    clear();
    return {Outcome::kDatabaseError, s.message()};
  }
  return result;
}

SvmLibraryModel::TrainResult SvmLibraryModel::train(const RowSource& source) {
  clear();
  FingerprintBuilder fingerprint;
  std::map<std::string, int> labelOf;
  std::vector<std::string> names;     // per row
  std::vector<float> preprocessed;    // per row, kComparedPoints values
  std::vector<double> intensities(kComparedPoints);
  StoredRecord record;
  while (source(&record, intensities.data())) {
    // Rows skipped below for values that are not finite still count here, because the fingerprint
    // stands for the whole table and not only for the rows trained on. It must also come before
    // the record's texts are moved away.
    fingerprint.addRow(record.id, record.name, record.image, record.rpath, record.raman);
    if (!allFinite(intensities.data(), kComparedPoints)) continue;
    const std::vector<double> spectrum = preprocessSpectrum(intensities.data());
    preprocessed.insert(preprocessed.end(), spectrum.begin(), spectrum.end());
    labelOf.emplace(record.name, 0);
    names.push_back(record.name);
    Row row;
    row.id = std::move(record.id);
    row.image = std::move(record.image);
    row.rpath = std::move(record.rpath);
    row.ramanDigest = textDigest(record.raman);
    rows_.push_back(std::move(row));
  }

  // Labels in the names' sorting order.
  std::vector<int> perClass;
  // The map iterates in sorted order, so rows named "quartz", "calcite", "quartz" give calcite
  // label 0 and quartz label 1. The rows are then labelled 1, 0, 1 and perClass becomes {1, 2}.
  for (auto& [name, label] : labelOf) {
    label = static_cast<int>(classNames_.size());
    classNames_.push_back(name);
  }
  perClass.assign(classNames_.size(), 0);
  for (std::size_t n = 0; n < rows_.size(); ++n) ++perClass[static_cast<std::size_t>(rows_[n].label = labelOf[names[n]])];

  if (classNames_.size() < 2) {
    // The text is built before clear(), which empties classNames_.
    const std::string held = classNames_.empty() ? "none" : "only " + inQuotes(classNames_.front());
    clear();
    return {Outcome::kTooFewClasses,
            "The SVM method needs stored spectra of at least two different names; the table holds " + held + "."};
  }
  for (std::size_t k = 0; k < classNames_.size(); ++k)
    if (perClass[k] < 2) {
      const std::string name = classNames_[k];
      clear();
      return {Outcome::kSingleRowClass, "The SVM method needs at least two stored spectra of each name; " +
                                            inQuotes(name) + " has only one."};
    }

  // The components from rows spread evenly over the library.
  const std::size_t count = rows_.size();
  const std::size_t fitRows = std::min(count, kComponentFitRows);
  std::vector<float> sample;
  sample.reserve(fitRows * kComparedPoints);
  for (std::size_t k = 0; k < fitRows; ++k) {
    // With 10 rows and 4 to fit, this picks rows 0, 2, 5 and 7. When the library is no larger than
    // the limit, n equals k and every row is used. The class checks above leave at least four
    // rows, so fitRows is not zero as long as the limit is not.
    const std::size_t n = k * count / fitRows;
    sample.insert(sample.end(), preprocessed.begin() + static_cast<std::ptrdiff_t>(n * kComparedPoints),
                  preprocessed.begin() + static_cast<std::ptrdiff_t>((n + 1) * kComparedPoints));
  }
  // Spectra that do not vary at all (every stored text the same, or empty) leave no direction
  // to tell the classes by.
  if (!components_.fit(sample, fitRows, kComparedPoints, kSvmComponents)) {
    clear();
    return {Outcome::kTrainingFailed, "The SVM could not be trained: the stored spectra do not differ."};
  }

  std::vector<std::vector<double>> features(count);
  std::vector<int> labels(count);
  for (std::size_t n = 0; n < count; ++n) {
    features[n] = components_.project(std::span<const float>(preprocessed.data() + n * kComparedPoints, kComparedPoints));
    labels[n] = rows_[n].label;
  }
  preprocessed = {};
  std::string error;
  if (!classifier_.train(features, labels, static_cast<int>(classNames_.size()), &error)) {
    clear();
    return {Outcome::kTrainingFailed, "The SVM could not be trained: " + error};
  }
  // Moved only now, since the classifier's training reads the vectors. classify() measures its
  // distances against them.
  for (std::size_t n = 0; n < count; ++n) rows_[n].features = std::move(features[n]);
  fingerprint_ = fingerprint.result();
  return {};
}

std::vector<ClassMatch> SvmLibraryModel::classify(const double* test) const {
  if (!trained() || !allFinite(test, kComparedPoints)) return {};
  const std::vector<double> spectrum = preprocessSpectrum(test);
  const std::vector<double> features = components_.project(std::span<const double>(spectrum));
  const std::vector<double> probabilities = classifier_.probabilities(features);

  std::vector<ClassMatch> matches(classNames_.size());
  // Starting from infinity lets the first row at a finite distance win. Until the sort below,
  // nearest and matches are both indexed by label.
  std::vector<double> nearest(classNames_.size(), INFINITY);
  for (std::size_t k = 0; k < classNames_.size(); ++k) {
    matches[k].name = classNames_[k];
    // The classifier may give no probabilities; the classes then get 0 and stay in name order.
    matches[k].probability = k < probabilities.size() ? probabilities[k] : 0;
  }
  for (const Row& row : rows_) {
    double distance = 0;
    // The squared distance is enough, as only the order counts. The strict comparison below keeps
    // the earlier of two rows equally near.
    for (std::size_t i = 0; i < features.size(); ++i) distance += (row.features[i] - features[i]) * (row.features[i] - features[i]);
    const auto k = static_cast<std::size_t>(row.label);
    if (distance < nearest[k]) {
      nearest[k] = distance;
      matches[k].id = row.id;
      matches[k].image = row.image;
      matches[k].rpath = row.rpath;
      matches[k].ramanDigest = row.ramanDigest;
    }
  }
  // Names are sorted already, so a stable sort leaves equal probabilities in name order.
  std::stable_sort(matches.begin(), matches.end(),
                   [](const ClassMatch& a, const ClassMatch& b) { return a.probability > b.probability; });
  return matches;
}

// Writes both files under ".part" names and renames them only once they are complete, so a failed
// write leaves the earlier cache in place.
bool SvmLibraryModel::save(const std::string& path) const {
  if (!trained()) return false;
  namespace fs = std::filesystem;
  std::error_code ignored;
  const std::string libsvmPath = path + ".libsvm", libsvmTemporary = libsvmPath + ".part", temporary = path + ".part";
  if (!classifier_.save(libsvmTemporary)) return fs::remove(libsvmTemporary, ignored), false;
  // Read back from the disk, so that the digest stored in the model file describes the very bytes
  // load() will find.
  const std::optional<std::string> libsvmBytes = fileBytes(libsvmTemporary);
  {
    std::ostringstream out;
    out.write(kMagic, sizeof kMagic - 1);
    binary::writeSize(out, fingerprint_.rows);
    binary::writeSize(out, fingerprint_.high);
    binary::writeSize(out, fingerprint_.low);
    binary::writeSize(out, classNames_.size());
    for (const std::string& name : classNames_) binary::writeText(out, name);
    components_.write(out);
    binary::writeSize(out, rows_.size());
    for (const Row& row : rows_) {
      binary::writeText(out, row.id);
      binary::writeText(out, row.image);
      binary::writeText(out, row.rpath);
      binary::writeSize(out, static_cast<std::size_t>(row.label));
      binary::writeSize(out, row.ramanDigest);
      binary::writeDoubles(out, row.features);
    }
    binary::writeSize(out, libsvmBytes ? textDigest(*libsvmBytes) : 0);
    // The digest of everything before it closes the file, so that damage anywhere is seen.
    const std::string body = out.str();
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(body.data(), static_cast<std::streamsize>(body.size()));
    binary::writeSize(file, textDigest(body));
    // A failed open or write leaves the stream in a failed state, so this one test covers the
    // steps above. The file is closed before removal because some systems refuse to delete an open
    // one.
    if (!libsvmBytes || !file.flush()) {
      file.close();
      fs::remove(temporary, ignored);
      fs::remove(libsvmTemporary, ignored);
      return false;
    }
  }
  // The classifier first: the model file names the digest of the classifier it goes with.
  fs::rename(libsvmTemporary, libsvmPath, ignored);
  if (ignored) return fs::remove(temporary, ignored), false;
  // If this step fails or is never reached, a new classifier may lie beside an older model file.
  // load() then finds that the digests differ and refuses the pair, which leads to a new training.
  fs::rename(temporary, path, ignored);
  return !ignored;
}

bool SvmLibraryModel::load(const std::string& path) {
  clear();
  std::optional<std::string> bytes = fileBytes(path);
  constexpr std::size_t kDigestBytes = sizeof(std::uint64_t);
  // A shorter file would make the subtractions below wrap around.
  if (!bytes || bytes->size() < kDigestBytes) return false;
  std::uint64_t digest = 0;
  // In a file of 100 bytes the digest is the last 8, from offset 92, and covers the 92 before it.
  // save() writes it with writeSize(), whose width and byte order must therefore match this plain
  // copy.
  std::memcpy(&digest, bytes->data() + bytes->size() - kDigestBytes, kDigestBytes);
  bytes->resize(bytes->size() - kDigestBytes);
  if (textDigest(*bytes) != digest) return false;
  std::istringstream in(std::move(*bytes));
  auto fail = [this] { return clear(), false; };
  std::string magic(sizeof kMagic - 1, '\0');
  if (!in.read(magic.data(), static_cast<std::streamsize>(magic.size())) || magic != kMagic) return fail();
  std::size_t rows = 0, high = 0, low = 0, classes = 0;
  // No upper limit, for fingerprint parts and digests, where any value can be valid; counts are
  // held to kMaxElements instead.
  constexpr std::size_t kAny = ~std::size_t{0};
  if (!binary::readSize(in, &rows, binary::kMaxElements) || !binary::readSize(in, &high, kAny) ||
      !binary::readSize(in, &low, kAny) || !binary::readSize(in, &classes, binary::kMaxElements) || classes < 2)
    return fail();
  fingerprint_ = {rows, high, low};
  classNames_.resize(classes);
  for (std::string& name : classNames_)
    if (!binary::readText(in, &name)) return fail();
  // classify() projects spectra of kComparedPoints values, so components fitted for another length
  // cannot be used.
  if (!components_.read(in) || components_.dims() != static_cast<std::size_t>(kComparedPoints)) return fail();
  std::size_t count = 0;
  if (!binary::readSize(in, &count, binary::kMaxElements)) return fail();
  for (std::size_t n = 0; n < count; ++n) {
    Row row;
    std::size_t label = 0, digest = 0;
    // The label is limited to classes - 1, so 2 for three classes, because classify() uses it as
    // an index. The feature count must equal the number of components, since the distance loop
    // there runs over the test's features.
    if (!binary::readText(in, &row.id) || !binary::readText(in, &row.image) || !binary::readText(in, &row.rpath) ||
        !binary::readSize(in, &label, classes - 1) || !binary::readSize(in, &digest, kAny) ||
        !binary::readDoubles(in, components_.components(), &row.features))
      return fail();
    row.label = static_cast<int>(label);
    row.ramanDigest = digest;
    rows_.push_back(std::move(row));
  }
  std::size_t libsvmDigest = 0;
  if (!binary::readSize(in, &libsvmDigest, kAny)) return fail();
  const std::optional<std::string> libsvmBytes = fileBytes(path + ".libsvm");
  // Compared before the classifier is loaded, so that a file from another save, or a damaged one,
  // is not handed to it.
  if (!libsvmBytes || textDigest(*libsvmBytes) != libsvmDigest) return fail();
  if (!classifier_.load(path + ".libsvm")) return fail();
  return true;
}

}  // namespace identification
