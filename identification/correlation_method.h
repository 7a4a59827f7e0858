#pragma once
// The "Correlation" method: a library search by Pearson's r of the preprocessed test spectrum
// and stored spectra over their common range (correlation_search.h), shown as the hit quality
// index 100 r^2. The stored spectra searched are the library's training rows: every row of a
// class of up to kTrainingRowsPerClass rows, that many spread over the rows of a larger one.
// Whether the spectrum is named at all is the library's open-set rule (library_space.h).

#include <memory>

#include "identification/held_open_set_library.h"
#include "identification/identification_method.h"
#include "identification/open_set_result.h"

namespace identification {

class CorrelationMethod final : public IdentificationMethod {
 public:
  // Hits listed.
  static constexpr std::size_t kShownHits = 5;

  // `held` is the library this method searches, shared with the other methods by abscissa.
  explicit CorrelationMethod(std::shared_ptr<HeldOpenSetLibrary> held);

  const MethodInfo& info() const override;
  // Up to kShownHits rows of a stored record, its Name and its HQI (two decimals), best first.
  // Above them, without an ID and with the best HQI: kFartherThanTheLibrary when the spectrum
  // lies outside the library, else "possible mixture of A and B" when it looks like one.
  // A test spectrum that shares too little of its range with the library gives a "no match" row
  // and the reason as the note. The best hit's stored spectrum is shown.
  celvane::Expected<Identification> identify(platform::Connection& db, const TestSpectrum& test,
                                             Progress* progress) override;

  const HeldOpenSetLibrary& held() const { return *held_; }

 private:
  std::shared_ptr<HeldOpenSetLibrary> held_;
};

}  // namespace identification
