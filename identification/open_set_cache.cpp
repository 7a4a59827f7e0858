#include "identification/open_set_cache.h"

#include <cstring>
#include <vector>

#include "formats/file_bytes.h"
#include "identification/safe_file.h"
#include "identification/text_digest.h"

namespace identification {

namespace {

constexpr std::size_t kDigestBytes = sizeof(std::uint64_t);
constexpr std::size_t kShapeBytes = 5 * sizeof(std::uint64_t);
// The magic, the preparation's probe, the version and the shape at most: what is read of a file
// before its size is judged.
constexpr std::size_t kMaxHeadBytes = kOpenSetCacheMagic.size() + sizeof(std::uint64_t) + kMaxVersionBytes + kShapeBytes;

void writeShape(ByteWriter& out, const OpenSetShape& shape) {
  for (std::uint64_t w : {shape.gridPoints, shape.classes, shape.trainingRows, shape.components, shape.textBytes})
    out.word(w);
}

// The magic, the version and a shape that a library within `bounds` can have: at least two
// classes of two rows each, a training row in each class, a grid of a spectrum's points.
bool readHead(ByteReader& in, const LibraryBounds& bounds, LibraryVersion* version, OpenSetShape* shape) {
  std::uint64_t probe = 0;
  if (!in.literal(kOpenSetCacheMagic) || !in.word(&probe) || probe != preparationProbe() || !readVersion(in, version))
    return false;
  return in.word(&shape->gridPoints, std::min(bounds.points, kMaxCachedGridPoints)) && shape->gridPoints >= 16 &&
         in.word(&shape->classes, bounds.rows / 2) && shape->classes >= 2 &&
         in.word(&shape->trainingRows, bounds.rows) && shape->trainingRows >= shape->classes &&
         in.word(&shape->components, kSpaceComponents) && shape->components >= 1 &&
         in.word(&shape->textBytes, bounds.textBytes);
}

celvane::Status unusable(const char* why) { return celvane::Status::error(std::string("The library cache ") + why + "."); }

}  // namespace

std::uint64_t preparationProbe() {
  static const std::uint64_t probe = [] {
    std::vector<double> x(400), y(400);
    for (std::size_t i = 0; i < x.size(); ++i) {
      x[i] = 300 + 4.0 * static_cast<double>(i);
      const double a = (x[i] - 1000) / 8, b = (x[i] - 1450) / 12;
      y[i] = 500 + 0.3 * x[i] + 2000 / (1 + a * a) + 700 / (1 + b * b) + static_cast<double>(i * 7919 % 23) - 11 +
             (i == 200 ? 30000 : 0);
    }
    const PreparedSpectrum prepared = prepareSpectrum(x, y, ComparisonGrid::on(x));
    ByteWriter out;
    out.numbers(prepared.signal);
    out.number(prepared.noise);
    out.word(static_cast<std::uint64_t>(prepared.spikes));
    return textDigest(out.bytes());
  }();
  return probe;
}

std::string openSetCacheBytes(const OpenSetLibrary& library, const LibraryVersion& version) {
  ByteWriter out;
  out.literal(kOpenSetCacheMagic);
  out.word(preparationProbe());
  writeVersion(out, version);
  writeShape(out, library.shape());
  library.write(out);
  // The digest of everything before it closes the file, so that damage anywhere is seen.
  const std::uint64_t digest = textDigest(out.bytes());
  out.word(digest);
  return out.take();
}

std::uint64_t maxOpenSetCacheBytes(const OpenSetShape& shape) {
  return saturatingSum({kMaxHeadBytes, OpenSetLibrary::maxWrittenBytes(shape), kDigestBytes});
}

celvane::Status readOpenSetCacheBytes(std::string_view bytes, const LibraryBounds& bounds, OpenSetLibrary* library,
                                      LibraryVersion* version) {
  library->clear();
  *version = {};
  if (bytes.size() < kOpenSetCacheMagic.size() + kDigestBytes) return unusable("is too short");
  const std::string_view body = bytes.substr(0, bytes.size() - kDigestBytes);
  std::uint64_t digest = 0;
  std::memcpy(&digest, bytes.data() + body.size(), kDigestBytes);
  if (textDigest(body) != digest) return unusable("is damaged");
  ByteReader in(body);
  OpenSetShape shape;
  LibraryVersion read;
  if (!readHead(in, bounds, &read, &shape)) return unusable("is of another version or of a larger library");
  if (!library->read(in, shape, bounds.rows) || in.left() != 0) {
    library->clear();
    return unusable("is malformed");
  }
  *version = std::move(read);
  return {};
}

namespace {

// The head of the file `path`: its version and shape.
celvane::Status readFileHead(const std::string& path, const LibraryBounds& bounds, LibraryVersion* version,
                             OpenSetShape* shape) {
  celvane::Expected<std::string> head =
      celvane::readFileBytes(path, kMaxHeadBytes, celvane::Oversize::kReadTheStart, celvane::FileKinds::kRegularOnly);
  if (!head) return celvane::Status::error("The file " + path + " " + head.message());
  ByteReader in(*head);
  if (!readHead(in, bounds, version, shape)) return unusable("is of another version or of a larger library");
  return {};
}

}  // namespace

celvane::Expected<LibraryVersion> readOpenSetCacheVersion(const std::string& path, const LibraryBounds& bounds) {
  LibraryVersion version;
  OpenSetShape shape;
  if (celvane::Status s = readFileHead(path, bounds, &version, &shape); !s.ok()) return s;
  return version;
}

celvane::Status readOpenSetCache(const std::string& path, const LibraryBounds& bounds, OpenSetLibrary* library,
                                 LibraryVersion* version) {
  library->clear();
  *version = {};
  // The head alone first: the shape it declares bounds what the whole file may hold.
  LibraryVersion head;
  OpenSetShape shape;
  if (celvane::Status s = readFileHead(path, bounds, &head, &shape); !s.ok()) return s;
  celvane::Expected<std::string> bytes = readSmallFile(path, maxOpenSetCacheBytes(shape));
  if (!bytes) return bytes.status();
  return readOpenSetCacheBytes(*bytes, bounds, library, version);
}

}  // namespace identification
