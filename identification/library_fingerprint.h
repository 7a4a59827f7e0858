#pragma once
// A fingerprint of the spectrum library (the rows of `data`), by which a trained model is known
// to belong to the library as it is now: the row count and a 128-bit XXH3 digest of every row's
// ID, Name, Image, Rpath and Raman texts in query order, each text preceded by its length so
// that no two different rows give the same stream. Any change of those columns, a row added or
// removed, or a change of the query's order gives another fingerprint. Reading it costs one pass
// over those columns of every row (the digest itself runs at several GB/s).

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/odbc/odbc.h"

namespace identification {

struct LibraryFingerprint {
  std::uint64_t rows = 0;
  std::uint64_t high = 0, low = 0;
  // How large a model of the library can be: the number of different Names, and the bytes of
  // the ID, Name, Image and Rpath texts of all rows (what a model keeps of each row).
  std::uint64_t names = 0;
  std::uint64_t recordBytes = 0;
  bool operator==(const LibraryFingerprint&) const = default;
  // "rows:hex", for messages and tests.
  std::string toString() const;
};

// The columns in the order they are digested.
inline constexpr const char* kFingerprintQuery = "select ID, Name, Image, Rpath, Raman from data";

// Builds a fingerprint from rows offered one at a time.
class FingerprintBuilder {
 public:
  FingerprintBuilder();
  ~FingerprintBuilder();
  FingerprintBuilder(const FingerprintBuilder&) = delete;
  FingerprintBuilder& operator=(const FingerprintBuilder&) = delete;

  void addRow(const std::string& id, const std::string& name, const std::string& image,
              const std::string& rpath, const std::string& raman);
  LibraryFingerprint result() const;

 private:
  struct State;
  State* state_;
  std::uint64_t rows_ = 0;
  std::unordered_set<std::uint64_t> names_;  // digests of the Names met
  std::uint64_t recordBytes_ = 0;
};

// Reads the fingerprint of the library on `db` (kFingerprintQuery). On failure the Status
// carries the data source's text.
platform::Status readFingerprint(platform::Connection& db, LibraryFingerprint* out);

// A 64-bit XXH3 digest of one text (a spectrum text, a file's bytes).
std::uint64_t textDigest(std::string_view text);

}  // namespace identification
