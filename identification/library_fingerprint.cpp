/*
 * Digests the library's rows into one fingerprint by streaming them through a 128-bit XXH3 state.
 * readFingerprint feeds a FingerprintBuilder row by row and asks for its result at the end; the
 * builder counts rows, different names and record bytes alongside the digest.
 */
#include "identification/library_fingerprint.h"

#include <xxhash.h>

#include <cstdio>

namespace identification {

struct FingerprintBuilder::State {
  XXH3_state_t* xxh = XXH3_createState();
};

FingerprintBuilder::FingerprintBuilder() : state_(new State) { XXH3_128bits_reset(state_->xxh); }

FingerprintBuilder::~FingerprintBuilder() {
  XXH3_freeState(state_->xxh);
  delete state_;
}

void FingerprintBuilder::addRow(const std::string& id, const std::string& name, const std::string& image,
                                const std::string& rpath, const std::string& raman) {
  // The length goes in before each text, so that "ab", "c" and "a", "bc" give different streams.
  for (const std::string* text : {&id, &name, &image, &rpath, &raman}) {
    const std::uint64_t length = text->size();
    XXH3_128bits_update(state_->xxh, &length, sizeof length);
    XXH3_128bits_update(state_->xxh, text->data(), text->size());
  }
  ++rows_;
  names_.insert(textDigest(name));
  recordBytes_ += id.size() + name.size() + image.size() + rpath.size();
}

LibraryFingerprint FingerprintBuilder::result() const {
  // Taking the digest leaves the state unchanged, so rows can still be added afterwards.
  const XXH128_hash_t digest = XXH3_128bits_digest(state_->xxh);
  return {rows_, digest.high64, digest.low64, names_.size(), recordBytes_};
}

std::string LibraryFingerprint::toString() const {
  char text[64];
  std::snprintf(text, sizeof text, "%llu:%016llx%016llx", static_cast<unsigned long long>(rows),
                static_cast<unsigned long long>(high), static_cast<unsigned long long>(low));
  return text;
}

platform::Status readFingerprint(platform::Connection& db, LibraryFingerprint* out) {
  platform::Result rows;
  if (platform::Status s = db.readTable(kFingerprintQuery, &rows); !s.ok()) return s;
  FingerprintBuilder builder;
  while (rows.next()) {
    builder.addRow(rows.takeText(0), rows.takeText(1), rows.takeText(2), rows.takeText(3), rows.takeText(4));
  }
  // next() ending the loop does not prove that all rows came, so a failed read returns here with
  // *out untouched.
  if (!rows.status().ok()) return rows.status();
  *out = builder.result();
  return {};
}

std::uint64_t textDigest(std::string_view text) { return XXH3_64bits(text.data(), text.size()); }

}  // namespace identification
