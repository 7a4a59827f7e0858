/*
 * Trains, applies, stores and reloads a classifier of library spectra. Training takes rows from a
 * source, preprocesses them, numbers the classes by name, fits principal components on a sample
 * and trains the classifier on the projected rows. classify() sends a test spectrum through the
 * same preprocessing and projection, then adds to each class its nearest stored row. write() and
 * read() must keep the same field order. A training or a read starts by clearing the model, and
 * one that fails leaves it cleared.
 */
#include "identification/library_model.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace identification {

namespace {

std::string inQuotes(const std::string& name) { return "\"" + name + "\""; }

constexpr std::size_t kWord = sizeof(std::uint64_t);
// A stored row in the binary form, its texts and features aside: three text lengths, the label
// and the Raman digest.
constexpr std::size_t kRowWords = 5;

celvane::Status malformed(const char* what) { return celvane::Status::error(std::string("The model is malformed: ") + what); }

}  // namespace

LibraryModel::LibraryModel(ClassifierFactory makeClassifier) : makeClassifier_(std::move(makeClassifier)) {}

// Keeps makeClassifier_, so the same object can be trained or read again; without a classifier
// trained() is false.
void LibraryModel::clear() {
  fingerprint_ = {};
  classNames_.clear();
  components_ = {};
  classifier_.reset();
  rows_.clear();
}

celvane::Status LibraryModel::train(platform::Connection& db) {
  clear();
  StoredSpectra stored;
  if (platform::Status s = stored.open(db); !s.ok()) return platform::toStatus(s);
  celvane::Status result = train([&stored](StoredRecord* record, double* intensities) {
    if (!stored.next(intensities)) return false;
    *record = stored.takeRecord();
    return true;
  });
  // A database error also ends the row source, which training takes for the last row. This check
  // therefore comes before the training's own result: a model of only part of the rows is dropped,
  // and the data source's text replaces any message about too few names.
  if (platform::Status s = stored.status(); !s.ok()) {
    clear();
    return platform::toStatus(s);
  }
  return result;
}

celvane::Status LibraryModel::train(const RowSource& source) {
  clear();
  FingerprintBuilder fingerprint;
  std::map<std::string, int> labelOf;
  std::vector<std::string> names;     // per row
  std::vector<float> preprocessed;    // per row, kComparedPoints values
  std::vector<double> intensities(kComparedPoints);
  StoredRecord record;
  while (source(&record, intensities.data())) {
    // Every row enters the fingerprint, even one skipped just below for a non-finite value, so
    // that it describes the whole library. It must also come before the record's texts are moved
    // out.
    fingerprint.addRow(record.id, record.name, record.image, record.rpath, record.raman);
    if (firstNonFinitePoint(intensities.data()) >= 0) continue;
    const std::vector<double> spectrum = preprocessSpectrum(intensities.data());
    preprocessed.insert(preprocessed.end(), spectrum.begin(), spectrum.end());
    // The 0 is a placeholder: the final labels are known only once all names have been met. A name
    // already present is left as it is.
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
  for (auto& [name, label] : labelOf) {
    label = static_cast<int>(classNames_.size());
    classNames_.push_back(name);
  }
  perClass.assign(classNames_.size(), 0);
  // Sets the row's label and counts it in one step. Names B, A, B, A give A label 0 and B label 1,
  // so the rows get 1, 0, 1, 0 and perClass is 2, 2. names and rows_ run in parallel because
  // skipped rows enter neither.
  for (std::size_t n = 0; n < rows_.size(); ++n) ++perClass[static_cast<std::size_t>(rows_[n].label = labelOf[names[n]])];

  if (classNames_.size() < 2) {
    // The text is built before clear(), which empties classNames_.
    const std::string held = classNames_.empty() ? "none" : "only " + inQuotes(classNames_.front());
    clear();
    return celvane::Status::error("The SVM method needs stored spectra of at least two different names; the table holds " +
                                  held + ".");
  }
  for (std::size_t k = 0; k < classNames_.size(); ++k)
    if (perClass[k] < 2) {
      // A copy, since clear() destroys the string in classNames_ before the message is put
      // together.
      const std::string name = classNames_[k];
      clear();
      return celvane::Status::error("The SVM method needs at least two stored spectra of each name; " + inQuotes(name) +
                                    " has only one.");
    }

  // The components from rows spread evenly over the library.
  const std::size_t count = rows_.size();
  const std::size_t fitRows = std::min(count, kComponentFitRows);
  std::vector<float> sample;
  sample.reserve(fitRows * kComparedPoints);
  for (std::size_t k = 0; k < fitRows; ++k) {
    // Integer division spreads the picks: with 2000 rows and 800 picks, k = 1, 2 and 799 take rows
    // 2, 5 and 1997. With 800 rows or fewer, n equals k and every row is used.
    const std::size_t n = k * count / fitRows;
    sample.insert(sample.end(), preprocessed.begin() + static_cast<std::ptrdiff_t>(n * kComparedPoints),
                  preprocessed.begin() + static_cast<std::ptrdiff_t>((n + 1) * kComparedPoints));
  }
  // Spectra that do not vary at all (every stored text the same, or empty) leave no direction
  // to tell the classes by.
  if (!components_.fit(sample, fitRows, kComparedPoints, kSvmComponents)) {
    clear();
    return celvane::Status::error("The SVM could not be trained: the stored spectra do not differ.");
  }

  std::vector<std::vector<double>> features(count);
  std::vector<int> labels(count);
  for (std::size_t n = 0; n < count; ++n) {
    // All rows are projected, not just the sample the components were fitted on.
    features[n] = components_.project(std::span<const float>(preprocessed.data() + n * kComparedPoints, kComparedPoints));
    labels[n] = rows_[n].label;
  }
  preprocessed = {};
  classifier_ = makeClassifier_();
  if (celvane::Status s = classifier_->train(features, labels, static_cast<int>(classNames_.size())); !s.ok()) {
    clear();
    return celvane::Status::error("The SVM could not be trained: " + s.message());
  }
  // The features are moved into the rows only now, because the classifier's training reads them
  // first. classify() needs them to find the nearest row.
  for (std::size_t n = 0; n < count; ++n) rows_[n].features = std::move(features[n]);
  // Set last, so a fingerprint is held only with a model whose training succeeded.
  fingerprint_ = fingerprint.result();
  return {};
}

celvane::Expected<std::vector<ClassMatch>> LibraryModel::classify(const double* test) const {
  if (!trained()) return celvane::Status::error("No model of the library is held.");
  if (firstNonFinitePoint(test) >= 0)
    return celvane::Status::error("The test spectrum holds values that are not numbers.");
  // The test spectrum must go through the same preprocessing and components as the stored rows, or
  // its features could not be compared with theirs.
  const std::vector<double> spectrum = preprocessSpectrum(test);
  const std::vector<double> features = components_.project(std::span<const double>(spectrum));
  const std::vector<double> probabilities = classifier_->probabilities(features);
  if (probabilities.empty()) return celvane::Status::error("The classifier gives no probabilities for the test spectrum.");

  std::vector<ClassMatch> matches(classNames_.size());
  std::vector<double> nearest(classNames_.size(), INFINITY);
  for (std::size_t k = 0; k < classNames_.size(); ++k) {
    matches[k].name = classNames_[k];
    // A class beyond the end of the classifier's list gets probability 0 instead of a read out of
    // range.
    matches[k].probability = k < probabilities.size() ? probabilities[k] : 0;
  }
  for (const Row& row : rows_) {
    double distance = 0;
    // The squared distance is enough, as leaving out the root does not change which row is
    // nearest.
    for (std::size_t i = 0; i < features.size(); ++i) distance += (row.features[i] - features[i]) * (row.features[i] - features[i]);
    const auto k = static_cast<std::size_t>(row.label);
    // The strict comparison keeps the earlier row when two of a class are equally near.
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

// Counts precede the lists they describe, and the class names precede the rows, whose labels are
// indexes into them. A model without a classifier ends after its rows; read() refuses it already
// for having fewer than two classes.
void LibraryModel::write(ByteWriter& out) const {
  for (std::uint64_t word : {fingerprint_.rows, fingerprint_.high, fingerprint_.low, fingerprint_.names,
                             fingerprint_.recordBytes})
    out.word(word);
  out.word(classNames_.size());
  for (const std::string& name : classNames_) out.text(name);
  components_.write(out);
  out.word(rows_.size());
  for (const Row& row : rows_) {
    out.text(row.id);
    out.text(row.image);
    out.text(row.rpath);
    out.word(static_cast<std::uint64_t>(row.label));
    out.word(row.ramanDigest);
    out.numbers(row.features);
  }
  if (classifier_) classifier_->write(out);
}

std::uint64_t LibraryModel::maxWrittenBytes(const LibraryFingerprint& library) const {
  // A new classifier is made just to ask its limit, so this works on an untrained model too.
  const std::unique_ptr<Classifier> classifier = makeClassifier_();
  const std::uint64_t componentBytes = saturatingProduct(kComparedPoints * sizeof(double), 1 + kSvmComponents);
  const std::uint64_t rowBytes = kRowWords * kWord + kSvmComponents * sizeof(double);
  // The first six words are the five of the fingerprint and the class count. library.recordBytes
  // covers the class names as well as the row texts, since each name is written once however many
  // rows carry it. With 8-byte words and doubles a row adds at most 5 * 8 + 30 * 8 = 280 bytes
  // besides its texts.
  return saturatingSum({6 * kWord, saturatingProduct(kWord, library.names), library.recordBytes, 2 * kWord + componentBytes,
                        kWord, saturatingProduct(rowBytes, library.rows),
                        classifier->maxWrittenBytes({library.rows, kSvmComponents, library.names})});
}

celvane::Status LibraryModel::read(ByteReader& in, const LibraryFingerprint& library) {
  clear();
  auto fail = [this](const char* what) {
    clear();
    return malformed(what);
  };
  LibraryFingerprint stored;
  if (!in.word(&stored.rows) || !in.word(&stored.high) || !in.word(&stored.low) || !in.word(&stored.names) ||
      !in.word(&stored.recordBytes))
    return fail("the fingerprint");
  // Whether the model is of the library as it is now is the cache's version's to say; here the
  // library only bounds what the model may hold.
  if (stored.rows > library.rows || stored.recordBytes > library.recordBytes) {
    clear();
    return celvane::Status::error("The model is larger than the library.");
  }
  // A class name takes at least its length word; a row its words and features.
  std::size_t classes = 0, rows = 0;
  // There cannot be more classes than rows or than different names. The count is checked before
  // the resize, so a wrong one cannot ask for a huge allocation.
  if (!in.count(&classes, std::min(library.names, library.rows), kWord) || classes < 2) return fail("the class count");
  classNames_.resize(classes);
  for (std::string& name : classNames_)
    if (!in.text(&name, library.recordBytes)) return fail("a class name");
  if (!components_.read(in, kComparedPoints, kSvmComponents) || components_.components() == 0)
    return fail("the principal components");
  const std::size_t features = components_.components();
  // The least size of a row depends on the number of components just read, which is why they come
  // before the rows.
  if (!in.count(&rows, library.rows, kRowWords * kWord + features * sizeof(double))) return fail("the row count");
  rows_.resize(rows);
  for (Row& row : rows_) {
    std::uint64_t label = 0;
    // classify() indexes its per-class lists by the label without a check, so the label is limited
    // to classes - 1 here; classes is at least 2, so this cannot wrap. Each row must also hold
    // exactly one feature per component, as the distance loop assumes.
    if (!in.text(&row.id, library.recordBytes) || !in.text(&row.image, library.recordBytes) ||
        !in.text(&row.rpath, library.recordBytes) || !in.word(&label, classes - 1) || !in.word(&row.ramanDigest) ||
        !in.numbers(features, &row.features))
      return fail("a row");
    row.label = static_cast<int>(label);
  }
  classifier_ = makeClassifier_();
  if (celvane::Status s = classifier_->read(in, {rows, features, classes}); !s.ok()) {
    clear();
    return s;
  }
  // The classifier's probabilities are matched to classNames_ by position, so both must have the
  // same number of classes.
  if (classifier_->classes() != static_cast<int>(classes)) return fail("the classifier's classes");
  if (in.left() != 0) return fail("bytes after the end");
  // Taken over only after every check has passed.
  fingerprint_ = stored;
  return {};
}

}  // namespace identification
