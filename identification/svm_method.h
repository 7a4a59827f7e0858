#pragma once
// The "SVM" method: the test spectrum placed in the open-set library (open_set_library.h), the
// same library and preprocessing as "Correlation", and classified by the library's SVM over the
// space's scores. The result lists the most probable classes, each with its training row nearest
// the test spectrum; above them a row without ID when the library's open-set rule says the
// spectrum is none of its classes, when even the best class is too unlikely, or when it looks
// like a mixture of the two best.

#include <memory>

#include "identification/held_open_set_library.h"
#include "identification/identification_method.h"

namespace identification {

// The probability under which the best class is not taken as the test spectrum's name, a
// refusal besides the open-set rule: the environment variable CELVANE_SVM_MIN_PROBABILITY (a
// number from 0 to 1), else this default.
inline constexpr double kDefaultMinimumProbability = 0.5;
inline constexpr const char* kMinimumProbabilityVariable = "CELVANE_SVM_MIN_PROBABILITY";
double minimumProbabilitySetting();

// The name of the row that says that the best class is too unlikely to be the test spectrum's.
inline constexpr const char* kNoMatch = "no match";

class SvmMethod final : public IdentificationMethod {
 public:
  // Classes shown at most, the row above them aside.
  static constexpr std::size_t kShownClasses = 3;

  // `held` is the library this method searches, shared with the other methods by abscissa.
  explicit SvmMethod(std::shared_ptr<HeldOpenSetLibrary> held);

  const MethodInfo& info() const override;
  // Up to kShownClasses rows of a class name, the ID of its training row nearest the test
  // spectrum and its probability (three decimals), most probable first (on equal probabilities
  // the class first in the library). Above them, without an ID and with the best probability:
  // kFartherThanTheLibrary when the spectrum lies outside the library, else kNoMatch when the
  // best probability is under minimumProbabilitySetting() (read at every call), else "possible
  // mixture of A and B" when it looks like one. A test spectrum that shares too little of its
  // range with the library gives a "no match" row and the reason as the note; otherwise the note
  // says how the library was trained. The nearest row of the best class is shown whole.
  celvane::Expected<Identification> identify(platform::Connection& db, const TestSpectrum& test,
                                             Progress* progress) override;

  const HeldOpenSetLibrary& held() const { return *held_; }

 private:
  std::shared_ptr<HeldOpenSetLibrary> held_;
};

}  // namespace identification
