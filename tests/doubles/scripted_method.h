#pragma once
// An identification method that answers from a script: the result (or failure) it gives, how it
// reports progress, and what it saw of its calls. For tests of the code that runs methods (the
// window, the batch command) without a library to identify against.

#include <stdexcept>
#include <string>
#include <thread>

#include "identification/identification_method.h"

namespace identification {

class ScriptedMethod final : public IdentificationMethod {
 public:
  explicit ScriptedMethod(MethodInfo info) : info_(info) {}

  const MethodInfo& info() const override { return info_; }
  celvane::Expected<Identification> identify(platform::Connection& db, const TestSpectrum& test,
                                             Progress* progress) override {
    ++calls;
    calledOn = std::this_thread::get_id();
    firstValue = test.intensities.empty() ? 0 : test.intensities.front();
    wholePoints = test.x.size();
    databaseOpen = db.isOpen();
    if (progress)
      for (int n = 1; n <= progressSteps; ++n) progress->advance(n);
    if (!throwText.empty()) throw std::runtime_error(throwText);
    if (!failure.empty()) return celvane::Status::error(failure);
    return result;
  }

  // The script.
  Identification result;
  std::string failure;    // non-empty: identify() fails with it
  std::string throwText;  // non-empty: identify() throws it
  int progressSteps = 0;  // advance(1) .. advance(progressSteps) before answering

  // What it saw.
  int calls = 0;
  std::thread::id calledOn;
  double firstValue = 0;
  std::size_t wholePoints = 0;  // of the whole spectrum with its abscissae
  bool databaseOpen = false;

 private:
  MethodInfo info_;
};

}  // namespace identification
