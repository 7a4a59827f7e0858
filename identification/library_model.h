#pragma once
// The model of a spectrum library that the "SVM" method classifies by: every stored spectrum
// preprocessed (preprocessing.h), reduced to its principal components, and a classifier trained on
// them, each row's class being its Name. Besides the classifier it keeps, per stored row, the
// record fields and the reduced features, so that the stored spectrum of a class nearest to a
// test spectrum is found without reading the library again. The classifier is any Classifier,
// made by the factory the model is given.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/status.h"
#include "identification/byte_io.h"
#include "identification/classifier.h"
#include "identification/library_fingerprint.h"
#include "identification/preprocessing.h"
#include "identification/principal_components.h"
#include "identification/stored_spectra.h"
#include "platform/odbc/odbc.h"

namespace identification {

// Principal components kept at most.
inline constexpr std::size_t kSvmComponents = 30;
// The components are fitted on at most this many stored spectra, taken evenly over the library:
// enough to find every direction in which cell types differ, and the cost of the fit stays the
// same for larger libraries.
inline constexpr std::size_t kComponentFitRows = 800;

// One class as the model names it for a test spectrum.
struct ClassMatch {
  std::string name;          // the class: a Name of the library
  double probability = 0;    // in [0, 1]
  // The stored spectrum of that class nearest the test spectrum (Euclidean distance between
  // their reduced features).
  std::string id, image, rpath;
  std::uint64_t ramanDigest = 0;  // textDigest() of that row's Raman text
};

class LibraryModel {
 public:
  using ClassifierFactory = std::function<std::unique_ptr<Classifier>()>;
  explicit LibraryModel(ClassifierFactory makeClassifier);

  // A source of stored rows: writes the next row's fields and the first kComparedPoints
  // intensities of its spectrum, or returns false after the last row.
  using RowSource = std::function<bool(StoredRecord* record, double* intensities)>;

  // Trains on every row `rows` gives. A library of fewer than two classes, or with a class of
  // one row, is not trained, and the Status says why. Rows whose spectrum holds a value that is
  // not a finite number take no part.
  celvane::Status train(const RowSource& rows);
  // Trains on the rows of `db`, read by identification's one query one row at a time; a database
  // error gives the data source's text.
  celvane::Status train(platform::Connection& db);

  bool trained() const { return classifier_ && classifier_->trained(); }
  // The fingerprint of the library as it was read for training.
  const LibraryFingerprint& fingerprint() const { return fingerprint_; }
  std::size_t rowCount() const { return rows_.size(); }

  // Every class for the first kComparedPoints intensities of `test`, most probable first (on
  // equal probabilities the name first in sorting order). Refused when not trained, when the
  // test spectrum holds a value that is not a finite number, or when the classifier gives no
  // probabilities for it.
  celvane::Expected<std::vector<ClassMatch>> classify(const double* test) const;

  // The binary form the model cache keeps (model_cache.h): the fingerprint, the class names, the
  // components, each row's fields, label, Raman digest and features, then the classifier's own.
  void write(ByteWriter& out) const;
  // Reads what write() wrote, for a library no larger than `library` (its rows, names and bytes
  // of record texts at most). Every count is bounded by those and by the bytes left; a model
  // larger than the library, of another shape or with trailing bytes is refused, and this model
  // left untrained.
  celvane::Status read(ByteReader& in, const LibraryFingerprint& library);
  // The most bytes write() can take for a model of `library`.
  std::uint64_t maxWrittenBytes(const LibraryFingerprint& library) const;

 private:
  void clear();

  struct Row {
    std::string id, image, rpath;
    int label = 0;
    std::uint64_t ramanDigest = 0;
    std::vector<double> features;
  };

  ClassifierFactory makeClassifier_;
  LibraryFingerprint fingerprint_;
  std::vector<std::string> classNames_;
  PrincipalComponents components_;
  std::unique_ptr<Classifier> classifier_;
  std::vector<Row> rows_;
};

}  // namespace identification
