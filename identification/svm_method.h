#pragma once
// The "SVM" method: the test spectrum classified by a support vector machine trained on the
// library's names (library_model.h, svm_classifier.h), the model kept between identifications in
// memory and in a cache file (model_cache.h). The result lists the most probable classes, each
// with its stored spectrum nearest the test spectrum, under a "no match" row when even the best
// is too unlikely.

#include <string>

#include "identification/identification_method.h"
#include "identification/model_cache.h"

namespace identification {

// The probability under which the best class is not taken as the test spectrum's name: the
// environment variable CELVANE_SVM_MIN_PROBABILITY (a number from 0 to 1), else this default.
inline constexpr double kDefaultMinimumProbability = 0.5;
inline constexpr const char* kMinimumProbabilityVariable = "CELVANE_SVM_MIN_PROBABILITY";
double minimumProbabilitySetting();

// The classifier the "SVM" method trains on a library's model: SvmClassifier, default options.
std::unique_ptr<Classifier> makeSvmClassifier();

// The name of the row that says that the best class is not the test spectrum's.
inline constexpr const char* kNoMatch = "no match";

class SvmMethod final : public IdentificationMethod {
 public:
  // Results shown at most, "no match" aside.
  static constexpr std::size_t kShownClasses = 3;

  SvmMethod();

  const MethodInfo& info() const override;
  // Up to kShownClasses rows of a class name, the ID of its nearest stored spectrum and its
  // probability (three decimals), most probable first; above them a row without ID named
  // kNoMatch with the best probability when that is under minimumProbabilitySetting(). The
  // nearest stored spectrum of the first class is shown. The threshold is read at every call.
  celvane::Expected<Identification> identify(platform::Connection& db, const TestSpectrum& test,
                                             Progress* progress) override;

  ModelSource lastSource() const { return cache_.lastSource(); }
  static std::string cachePath(const platform::DataSourceProperties& source) { return ModelCache::cachePath(source); }

 private:
  ModelCache cache_;
};

}  // namespace identification
