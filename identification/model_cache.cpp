#include "identification/model_cache.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "identification/safe_file.h"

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

std::string ModelCache::cachePath(const platform::DataSourceProperties& source) {
  if (!source.databaseFile.empty()) return source.databaseFile + ".svm-model";
  return userCacheFolder() + "/" + safeFileName(source.dataSource + "-" + source.database) + ".svm-model";
}

celvane::Status ModelCache::readFile(const std::string& path, const LibraryFingerprint& library, LibraryModel* model) {
  celvane::Expected<std::string> bytes = readSmallFile(path, maxModelFileBytes(*model, library));
  if (!bytes) return bytes.status();
  return readModelFileBytes(*bytes, library, model);
}

celvane::Status ModelCache::ensure(platform::Connection& db) {
  writeProblem_.clear();
  LibraryFingerprint now;
  if (platform::Status s = readFingerprint(db, &now); !s.ok()) return platform::toStatus(s);
  const std::string path = cachePath(db.properties());

  if (model_->trained() && modelPath_ == path && model_->fingerprint() == now) {
    lastSource_ = ModelSource::kMemory;
    return {};
  }
  modelPath_ = path;
  auto model = std::make_unique<LibraryModel>(makeClassifier_);
  if (readFile(path, now, model.get()).ok()) {
    model_ = std::move(model);
    lastSource_ = ModelSource::kCacheFile;
    return {};
  }
  if (celvane::Status s = model->train(db); !s.ok()) {
    model_ = std::make_unique<LibraryModel>(makeClassifier_);
    lastSource_ = ModelSource::kNone;
    return s;
  }
  model_ = std::move(model);
  lastSource_ = ModelSource::kTrained;
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  if (celvane::Status s = replaceFile(path, modelFileBytes(*model_)); !s.ok()) writeProblem_ = s.message();
  // The classifier used to be kept in a file of its own beside the model.
  std::filesystem::remove(path + ".libsvm", ignored);
  return {};
}

}  // namespace identification
