#pragma once
// The library's parsed spectra in a binary file beside the open-set library's cache, so that a
// repeated identification reads numbers instead of parsing every spectrum text again.
//
// Exactness: a stored intensity is the double the spectrum text gives (readSpectrumText). Each
// row keeps its intensities as 32-bit whole numbers m with one power of ten P for the row, such
// that m / P, divided in double precision, gives that very double (checked for every value when
// the file is made); a row where that does not hold (a value with too many digits, or not a
// finite number) keeps its doubles as they are. The abscissae are kept once per distinct axis,
// as doubles. So every number read back is the number the text gives, and a distance computed
// from them is the distance computed from the text, to the last bit.
//
// The nearest spectrum: a first pass over every row computes an approximate distance (the
// division replaced by a multiplication, the sum in any order) with a bound on its error; only
// the rows whose interval can hold the nearest are compared again exactly, as
// euclideanDistance does, so the row named, its distance and the ties (the first row wins) are
// those of reading the table.
//
// Safety, as for the open-set library's cache: the file is written under an exclusive temporary name in its
// folder and renamed when complete (not synced to the disk first: a file torn by a power cut
// fails its digests, as a damaged one does); every count and offset read is checked against the file's
// size before use, the header and every block of rows carry a digest checked when they are
// read, and anything wrong means "no cache" (the caller reads the table and makes it again).
// The file is mapped, not read into memory: its pages are the page cache's.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/spectrum_text.h"
#include "formats/status.h"
#include "identification/library_version.h"
#include "identification/nearest_spectrum.h"
#include "identification/stored_spectra.h"

namespace identification {

// The nearest stored spectrum of a test spectrum, as the table's reading gives it.
struct CachedNearest {
  bool found = false;       // false when no row has a finite distance (or there is no row)
  std::size_t row = 0;      // its position in query order
  double distance = 0;
  std::size_t rows = 0;        // rows compared
  std::size_t uncompared = 0;  // rows whose distance is not a finite number
};

class SpectraCache {
 public:
  // Rows of one block: the unit a digest covers and a thread takes.
  static constexpr std::size_t kBlockRows = 64;
  // Distinct abscissae a library may have for its cache; one with more gets none.
  static constexpr std::size_t kMaxAxes = 4096;

  // How the record a search names is drawn whole, its points past the compared ones too: by its
  // row key, fetching its text from the table (on a data source with row keys, where that is
  // one seek), or from the rest of its text kept in the file (elsewhere: a search by ID makes a
  // server read the whole table).
  enum class Drawing { kFromTail, kByRowKey };

  // Writes the cache of a library read row by row, in query order.
  class Writer {
   public:
    // Starts the file `path` (under a temporary name beside it) whose records are drawn by
    // `drawing`: kByRowKey keeps each record's rowId, kFromTail the rest of its text. On failure
    // the Status says why.
    static celvane::Expected<std::unique_ptr<Writer>> create(const std::string& path,
                                                             Drawing drawing = Drawing::kFromTail);
    // Threads a writer runs beside its caller: one that writes the file where the process may
    // use three processors or more (background_writes.h), else none.
    static int threads();
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Adds the next row: its record fields, the abscissae and intensities its spectrum text
    // gives (kComparedPoints each), and of the text itself only its lines past those points
    // (kFromTail) or its row key (kByRowKey). A failure (a write error, too many axes) is kept
    // and returned by finish().
    void add(const StoredRecord& record, const double* x, const double* y);
    // The part of add() that needs no writer, for any thread: a row's intensities in the form the
    // file keeps them and, for kFromTail, the rest of its text (`text`), into `out`.
    static void encode(std::string_view text, const double* y, Drawing drawing, std::string* out);
    // add() for a row encode() has done: `x` its abscissae, `encoded` what encode() wrote.
    void addEncoded(const StoredRecord& record, const double* x, const std::string& encoded);
    // Completes the file for `version` and moves it to its name; on failure no file is left.
    celvane::Status finish(const LibraryVersion& version);

   private:
    struct State;
    explicit Writer(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
  };

  // Maps the cache file `path`. An error when it is missing, damaged, of another version of the
  // format or larger than `maxBytes`.
  static celvane::Expected<std::unique_ptr<SpectraCache>> open(const std::string& path,
                                                               std::uint64_t maxBytes = ~std::uint64_t{0});
  ~SpectraCache();
  SpectraCache(const SpectraCache&) = delete;
  SpectraCache& operator=(const SpectraCache&) = delete;

  std::size_t rows() const;
  const LibraryVersion& version() const;
  // The state the file claims: a refreshed marker written back in place (stillCurrent).
  celvane::Status rewriteVersion(const LibraryVersion& version);

  // The nearest row to the first kComparedPoints intensities of `test`, with up to `threads`
  // threads. An error when a block of the file turns out damaged.
  celvane::Expected<CachedNearest> nearest(const double* test, int threads) const;

  // Row `row`'s record fields (Raman empty; rowId where the file keeps row keys), abscissae and
  // intensities (either may be null); an error when the file is damaged there.
  celvane::Status row(std::size_t row, StoredRecord* record, double* x, double* y) const;
  // Whether the records keep their rows' keys (Drawing::kByRowKey) rather than their tails.
  bool keepsRowKeys() const;
  // Every point of row `row`'s spectrum text, as allStoredPoints reads the text: the compared
  // ones from their numbers, the rest from the text kept of them; an error in a file of row keys.
  celvane::Expected<SpectrumPoints> wholeSpectrum(std::size_t row) const;

 private:
  struct Map;
  explicit SpectraCache(std::unique_ptr<Map> map);
  std::unique_ptr<Map> map_;
};

}  // namespace identification
