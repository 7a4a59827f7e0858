// Any bytes as the body of a model cache file (identification/model_cache.h). The harness
// appends the digest the file ends with and takes the library the cache is checked against from
// the fingerprint words that follow the magic, so that mutations get past both checks to the
// parsers of the model, its components and its classifier. A model that is read must classify a
// test spectrum without fault.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "identification/library_fingerprint.h"
#include "identification/model_cache.h"
#include "identification/svm_method.h"

using namespace identification;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  std::uint64_t words[5] = {};
  if (body.size() > kModelFileMagic.size())
    std::memcpy(words, body.data() + kModelFileMagic.size(), std::min(sizeof words, body.size() - kModelFileMagic.size()));
  const LibraryFingerprint library{words[0], words[1], words[2], words[3], words[4]};

  std::string file(body);
  const std::uint64_t digest = textDigest(file);
  file.append(reinterpret_cast<const char*>(&digest), sizeof digest);
  LibraryModel model(makeSvmClassifier);
  if (readModelFileBytes(file, library, &model).ok()) {
    std::vector<double> test(kComparedPoints);
    for (int i = 0; i < kComparedPoints; ++i) test[static_cast<std::size_t>(i)] = 100 + (i % 37) * 3.5;
    (void)model.classify(test.data());
  }
  return 0;
}
