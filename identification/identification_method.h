#pragma once
// What every identification method offers the window and the batch command: the test spectrum
// identified against the spectrum library on a connection, with progress, and a result of ranked
// rows. The methods themselves are listed in methods.h.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/status.h"
#include "platform/odbc/odbc.h"

namespace identification {

// One row of a result: a stored record (or none, for a "no match" row), the name it gives, and
// the method's measure for it.
struct RankedRow {
  std::string id;    // the record's ID; empty on a row that names no record
  std::string name;
  double value = 0;  // a distance, a probability: see MethodInfo::valueName
};

struct Identification {
  std::vector<RankedRow> rows;  // best first; empty when nothing could be named
  int decimals = 6;             // of each value as shown
  // The stored spectrum shown with the result: the abscissae and intensities of the points the
  // method compared (the first kComparedPoints of its text for a method index by index, every
  // point for one by abscissa; none when there is nothing to draw), the path it came from (the
  // curve's name) and its picture.
  struct Points {
    std::vector<double> x, y;
  };
  std::optional<Points> shown;
  std::string shownRpath, shownImage;
  // A remark for the status line, worded to follow "Prompt: Finish! " (rows were named) or to
  // precede ", no result." (none were): stored spectra that could not be compared, a cache that
  // could not be written. Empty when there is nothing to say.
  std::string note;
};

// The test spectrum in the two forms the methods compare.
struct TestSpectrum {
  // The first kComparedPoints intensities, read as stored spectrum text is read (zeros past the
  // text's end): what the methods that compare point by point take.
  std::span<const double> intensities;
  // The whole spectrum as measured: abscissae (cm^-1, ascending or descending) and intensities,
  // as many of each; what the methods that compare by abscissa take. Empty when no test spectrum
  // was read.
  std::span<const double> x, y;
};

// Counts an identification's work as it goes.
class Progress {
 public:
  virtual ~Progress() = default;
  // `done` stored spectra are through.
  virtual void advance(int done) = 0;
};

// How a method's work can be followed.
enum class ProgressKind {
  // identify() calls Progress::advance after every stored spectrum, on its caller's thread.
  kStoredSpectra,
  // identify() spends long stretches in calls it cannot interrupt (a training): a window runs
  // it on a thread of its own and counts the time.
  kNone,
};

// A method's names and its own texts.
struct MethodInfo {
  const char* caption;       // the window's radio button: "Euclidean Distance"
  const char* commandName;   // celvane-identify --method: "euclidean"
  const char* summary;       // what it names, for the command's help: "the nearest stored ..."
  const char* valueName;     // what a row's value is, for a column heading: "distance"
  // The status line after a failure, before its message box; empty: the status line keeps what
  // it showed.
  const char* failureStatus;
  ProgressKind progress;
  // Whether the method pairs point i of the test spectrum with point i of every stored one,
  // whatever their abscissae: the window and the batch command then say where the abscissae of
  // the test spectrum and of the stored spectrum shown differ.
  bool comparesIndexByIndex;
};

class IdentificationMethod {
 public:
  virtual ~IdentificationMethod() = default;

  virtual const MethodInfo& info() const = 0;

  // Identifies `test` (its `intensities` hold at least kComparedPoints values) against the table
  // `data` on `db`, which must be open and is not used by anything else meanwhile.
  // `progress` may be null. A failure (a database error with the data source's text, a library
  // the method cannot use, a test spectrum it cannot take) gives the message for the user.
  virtual celvane::Expected<Identification> identify(platform::Connection& db, const TestSpectrum& test,
                                                     Progress* progress) = 0;
};

// The first kComparedPoints points of a spectrum text, for Identification::shown.
Identification::Points pointsOfText(const std::string& raman);

}  // namespace identification
