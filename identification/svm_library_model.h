#pragma once
// The "SVM" identification's model of a spectrum library: every stored spectrum preprocessed
// (preprocessing.h), reduced to its principal components, and a multi-class SVM trained on them,
// each row's class being its Name. Besides the classifier it keeps, per stored row, the record
// fields and the reduced features, so that the stored spectrum of a class nearest to a test
// spectrum is found without reading the library again.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "identification/library_fingerprint.h"
#include "identification/preprocessing.h"
#include "identification/principal_components.h"
#include "identification/stored_spectra.h"
#include "identification/svm_classifier.h"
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

class SvmLibraryModel {
 public:
  enum class Outcome { kTrained, kDatabaseError, kTooFewClasses, kSingleRowClass, kTrainingFailed };
  struct TrainResult {
    Outcome outcome = Outcome::kTrained;
    std::string message;  // for the user; empty when trained
  };

  // A source of stored rows: writes the next row's fields and the first kComparedPoints
  // intensities of its spectrum, or returns false after the last row.
  using RowSource = std::function<bool(StoredRecord* record, double* intensities)>;

  // Trains on every row `rows` gives. A library of fewer than two classes, or with a class of
  // one row, is not trained, and the message says why. Rows whose spectrum holds a value that is
  // not a finite number take no part.
  TrainResult train(const RowSource& rows);
  // Trains on the rows of `db`, read by identification's one query one row at a time; a database
  // error gives kDatabaseError with the data source's text.
  TrainResult train(platform::Connection& db);

  bool trained() const { return classifier_.trained(); }
  // The fingerprint of the library as it was read for training.
  const LibraryFingerprint& fingerprint() const { return fingerprint_; }
  std::size_t rowCount() const { return rows_.size(); }

  // Every class for the first kComparedPoints intensities of `test`, most probable first (on
  // equal probabilities the name first in sorting order). Empty when not trained or when the
  // test spectrum holds a value that is not a finite number.
  std::vector<ClassMatch> classify(const double* test) const;

  // The model in the file `path` (its classifier beside it in `path` + ".libsvm"), written to
  // temporary names first and then renamed, so that a reader never sees half a model. The file
  // ends with a digest of all it holds and of the classifier file, so damage is found on loading.
  bool save(const std::string& path) const;
  // Reads a model written by save(); false, and not trained, when either file is missing,
  // damaged or from another version of the method.
  bool load(const std::string& path);

 private:
  void clear();

  struct Row {
    std::string id, image, rpath;
    int label = 0;
    std::uint64_t ramanDigest = 0;
    std::vector<double> features;
  };

  LibraryFingerprint fingerprint_;
  std::vector<std::string> classNames_;
  PrincipalComponents components_;
  SvmClassifier classifier_;
  std::vector<Row> rows_;
};

}  // namespace identification
