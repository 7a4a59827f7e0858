#include "identification/library_version.h"

#include <chrono>
#include <thread>

namespace identification {

void writeVersion(ByteWriter& out, const LibraryVersion& version) {
  out.text(version.marker);
  out.text(version.digest);
}

bool readVersion(ByteReader& in, LibraryVersion* version) {
  return in.text(&version->marker, kMaxVersionText) && in.text(&version->digest, kMaxVersionText);
}

platform::Status versionBefore(platform::Connection& db, platform::TableMarker* before) {
  platform::Status s = platform::readTableMarker(db, before);
  // A change in this very second could not be told from one in the next: once the second is
  // over, any later change moves the marker.
  if (s.ok() && before->recent) {
    std::this_thread::sleep_for(std::chrono::milliseconds(before->secondEndsInMs + 20));
    s = platform::readTableMarker(db, before);
  }
  return s;
}

platform::Status sealVersion(platform::Connection& db, const platform::TableMarker& before,
                             LibraryVersion* version, bool* sealed) {
  *version = {};
  *sealed = false;
  std::string digest;
  if (platform::Status s = platform::serverTableDigest(db, &digest); !s.ok()) return s;
  // After the digest, so that a change while it was computed shows too.
  platform::TableMarker after;
  if (platform::Status s = platform::readTableMarker(db, &after); !s.ok()) return s;
  if (after.text != before.text) return {};
  version->marker = before.sure ? before.text : std::string();
  version->digest = std::move(digest);
  *sealed = version->known();
  return {};
}

platform::Status stillCurrent(platform::Connection& db, LibraryVersion* version, bool* current,
                              bool* refreshed) {
  *current = false;
  *refreshed = false;
  if (!version->known()) return {};
  platform::TableMarker now;
  if (platform::Status s = platform::readTableMarker(db, &now); !s.ok()) return s;
  if (now.sure && !version->marker.empty() && now.text == version->marker) {
    *current = true;
    return {};
  }
  if (version->digest.empty()) return {};
  std::string digest;
  if (platform::Status s = platform::serverTableDigest(db, &digest); !s.ok()) return s;
  if (digest != version->digest) return {};
  *current = true;
  // The marker read before the digest describes the state the digest confirmed.
  const std::string marker = now.sure ? now.text : std::string();
  if (marker != version->marker) {
    version->marker = marker;
    *refreshed = true;
  }
  return {};
}

}  // namespace identification
