#include "identification/held_open_set_library.h"

#include "formats/spectrum_text.h"

namespace identification {

celvane::Status HeldOpenSetLibrary::ensure(platform::Connection& db) {
  lastTrained_ = false;
  LibraryFingerprint now;
  if (platform::Status s = readFingerprint(db, &now); !s.ok()) return celvane::Status::error(s.message());
  if (library_.trained() && now == fingerprint_) return {};
  fingerprint_ = {};
  platform::Result rows;
  if (platform::Status s = db.query(kFingerprintQuery, {}, &rows); !s.ok()) return celvane::Status::error(s.message());
  // Each stored text whole, one point a line; a text that is not is left out of the library.
  celvane::Status trained = library_.train([&](LibrarySpectrum* out) {
    if (!rows.next()) return false;
    *out = {};
    out->id = rows.takeText(0);
    out->name = rows.takeText(1);
    out->image = rows.takeText(2);
    out->rpath = rows.takeText(3);
    celvane::Expected<SpectrumPoints> points =
        readSpectrumPoints(rows.takeText(4), SpectrumTextRule::kColumns);
    if (points) {
      out->x = std::move(points->x);
      out->y = std::move(points->y);
    }
    return true;
  });
  if (!rows.status().ok()) {
    library_.clear();
    return celvane::Status::error(rows.status().message());
  }
  if (!trained.ok()) return trained;
  fingerprint_ = now;
  lastTrained_ = true;
  return {};
}

std::string storedRamanText(platform::Connection& db, const std::string& id) {
  platform::Result rows;
  if (!db.query("select Raman from data where ID = ?", {id}, &rows).ok() || !rows.next()) return {};
  return rows.takeText(0);
}

}  // namespace identification
