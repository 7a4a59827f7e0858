#pragma once
// The open-set library (open_set_library.h) of the table `data` on a connection, kept between
// identifications: each use reads the library's fingerprint again (library_fingerprint.h) and
// trains anew only when the table changed.

#include "formats/status.h"
#include "identification/library_fingerprint.h"
#include "identification/open_set_library.h"
#include "platform/odbc/odbc.h"

namespace identification {

class HeldOpenSetLibrary {
 public:
  // Makes library() the library of the table on `db` as it is now. A failure (the data source's
  // text, a library that cannot be trained) leaves none.
  celvane::Status ensure(platform::Connection& db);
  const OpenSetLibrary& library() const { return library_; }
  // Whether the last ensure() trained (rather than kept the library held).
  bool lastTrained() const { return lastTrained_; }

 private:
  OpenSetLibrary library_;
  LibraryFingerprint fingerprint_;
  bool lastTrained_ = false;
};

// The stored spectrum text of the record `id` on `db`; empty when the row is gone.
std::string storedRamanText(platform::Connection& db, const std::string& id);

}  // namespace identification
