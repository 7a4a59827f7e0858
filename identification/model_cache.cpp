#include "identification/model_cache.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "identification/library_version.h"
#include "identification/safe_file.h"
#include "platform/odbc/table_version.h"

namespace identification {

namespace {

constexpr std::size_t kDigestBytes = sizeof(std::uint64_t);

std::string safeFileName(const std::string& text) {
  std::string name;
  for (char c : text) name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ? c : '_';
  return name;
}

std::string userCacheFolder() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) return std::string(xdg) + "/celvane";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.cache/celvane";
}

}  // namespace

std::string modelFileBytes(const LibraryModel& model) {
  ByteWriter out;
  out.literal(kModelFileMagic);
  model.write(out);
  // The digest of everything before it closes the file, so that damage anywhere is seen.
  const std::uint64_t digest = textDigest(out.bytes());
  out.word(digest);
  return out.take();
}

celvane::Status readModelFileBytes(std::string_view bytes, const LibraryFingerprint& library, LibraryModel* model) {
  if (bytes.size() < kModelFileMagic.size() + kDigestBytes) return celvane::Status::error("The model file is too short.");
  const std::string_view body = bytes.substr(0, bytes.size() - kDigestBytes);
  std::uint64_t digest = 0;
  std::memcpy(&digest, bytes.data() + body.size(), kDigestBytes);
  if (textDigest(body) != digest) return celvane::Status::error("The model file is damaged.");
  ByteReader in(body);
  if (!in.literal(kModelFileMagic)) return celvane::Status::error("The model file is of another version.");
  return model->read(in, library);
}

std::uint64_t maxModelFileBytes(const LibraryModel& model, const LibraryFingerprint& library) {
  const std::uint64_t fixed = kModelFileMagic.size() + kDigestBytes, body = model.maxWrittenBytes(library);
  return body > UINT64_MAX - fixed ? UINT64_MAX : body + fixed;
}

ModelCache::ModelCache(LibraryModel::ClassifierFactory makeClassifier)
    : makeClassifier_(std::move(makeClassifier)), model_(std::make_unique<LibraryModel>(makeClassifier_)) {}

std::string ModelCache::libraryCachePath(const platform::DataSourceProperties& source, const std::string& extension) {
  if (!source.databaseFile.empty()) return source.databaseFile + extension;
  return userCacheFolder() + "/" + safeFileName(source.dataSource + "-" + source.database) + extension;
}

std::string ModelCache::cachePath(const platform::DataSourceProperties& source) {
  return libraryCachePath(source, ".svm-model");
}

namespace {

// The cache file begins with the version of the library the model was trained on
// (library_version.h), then the model's bytes as modelFileBytes() gives them.
constexpr std::string_view kVersionMagic = "celvane-library-version 1\n";
constexpr std::size_t kMaxVersionText = 1024;

std::string versionBytes(const LibraryVersion& version) {
  ByteWriter out;
  out.literal(kVersionMagic);
  out.text(version.marker);
  out.text(version.digest);
  return out.take();
}

// Splits the file's bytes into the version and the model's bytes.
bool readVersion(std::string_view bytes, LibraryVersion* version, std::string_view* model) {
  ByteReader in(bytes);
  if (!in.literal(kVersionMagic) || !in.text(&version->marker, kMaxVersionText) ||
      !in.text(&version->digest, kMaxVersionText))
    return false;
  *model = bytes.substr(bytes.size() - in.left());
  return true;
}

// What a model of the library on `db` can hold at most, told without reading its spectra: on a
// database file, by the file's size (a row takes more than kMinRowBytes of it); on a server, by
// the rows and record bytes it counts (readRecordExtent).
constexpr std::uint64_t kMinRowBytes = 24;
celvane::Expected<LibraryFingerprint> libraryBounds(platform::Connection& db) {
  const std::string& file = db.properties().databaseFile;
  std::error_code ec;
  if (!file.empty()) {
    const std::uintmax_t bytes = std::filesystem::file_size(file, ec);
    if (ec) return celvane::Status::error("The database file " + file + " cannot be read.");
    const std::uint64_t rows = bytes / kMinRowBytes;
    return LibraryFingerprint{rows, 0, 0, rows, bytes};
  }
  std::uint64_t rows = 0, textBytes = 0;
  if (platform::Status s = platform::readRecordExtent(db, &rows, &textBytes); !s.ok()) return platform::toStatus(s);
  return LibraryFingerprint{rows, 0, 0, rows, textBytes};
}

}  // namespace

std::uint64_t ModelCache::maxFileBytes(const LibraryModel& model, const LibraryFingerprint& library) {
  const std::uint64_t version = kVersionMagic.size() + 2 * (sizeof(std::uint64_t) + kMaxVersionText);
  const std::uint64_t body = maxModelFileBytes(model, library);
  return body > UINT64_MAX - version ? UINT64_MAX : body + version;
}

celvane::Status ModelCache::readFile(const std::string& path, const LibraryFingerprint& library, LibraryModel* model,
                                     LibraryVersion* version) {
  celvane::Expected<std::string> bytes = readSmallFile(path, maxFileBytes(*model, library));
  if (!bytes) return bytes.status();
  std::string_view modelBytes;
  if (!readVersion(*bytes, version, &modelBytes)) return celvane::Status::error("The model file is of another version.");
  return readModelFileBytes(modelBytes, library, model);
}

void ModelCache::writeFile() {
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(modelPath_).parent_path(), ignored);
  if (celvane::Status s = replaceFile(modelPath_, versionBytes(version_) + modelFileBytes(*model_)); !s.ok())
    writeProblem_ = s.message();
}

celvane::Status ModelCache::ensure(platform::Connection& db) {
  writeProblem_.clear();
  const std::string path = cachePath(db.properties());
  bool current = false, refreshed = false;
  // The model in memory, while the data source says its library has not changed.
  if (model_->trained() && modelPath_ == path) {
    if (platform::Status s = stillCurrent(db, &version_, &current, &refreshed); !s.ok()) return platform::toStatus(s);
    if (current) {
      if (refreshed) writeFile();
      lastSource_ = ModelSource::kMemory;
      return {};
    }
  }
  modelPath_ = path;
  // The cache file, likewise.
  if (std::filesystem::exists(path)) {
    celvane::Expected<LibraryFingerprint> bounds = libraryBounds(db);
    if (!bounds) return bounds.status();
    auto model = std::make_unique<LibraryModel>(makeClassifier_);
    LibraryVersion version;
    if (readFile(path, *bounds, model.get(), &version).ok()) {
      if (platform::Status s = stillCurrent(db, &version, &current, &refreshed); !s.ok()) return platform::toStatus(s);
      if (current) {
        model_ = std::move(model);
        version_ = std::move(version);
        if (refreshed) writeFile();
        lastSource_ = ModelSource::kCacheFile;
        return {};
      }
    }
  }
  // Trained anew, the library's marker taken before it is read.
  platform::TableMarker before;
  if (platform::Status s = versionBefore(db, &before); !s.ok()) return platform::toStatus(s);
  auto model = std::make_unique<LibraryModel>(makeClassifier_);
  if (celvane::Status s = model->train(db); !s.ok()) {
    model_ = std::make_unique<LibraryModel>(makeClassifier_);
    lastSource_ = ModelSource::kNone;
    return s;
  }
  model_ = std::move(model);
  lastSource_ = ModelSource::kTrained;
  LibraryVersion version;
  bool sealed = false;
  // A library that changed while it was read, or one the data source cannot vouch for, is
  // trained again next time: its model is used once and not kept.
  if (platform::Status s = sealVersion(db, before, &version, &sealed); !s.ok() || !sealed) {
    version_ = {};
    return {};
  }
  version_ = std::move(version);
  writeFile();
  std::error_code ignored;
  // The classifier used to be kept in a file of its own beside the model.
  std::filesystem::remove(path + ".libsvm", ignored);
  return {};
}

}  // namespace identification
