#include "identification/methods.h"

#include "identification/correlation_method.h"
#include "identification/euclidean_method.h"
#include "identification/svm_method.h"

namespace identification {

std::vector<std::unique_ptr<IdentificationMethod>> makeIdentificationMethods() {
  std::vector<std::unique_ptr<IdentificationMethod>> methods;
  methods.push_back(std::make_unique<EuclideanMethod>());
  // The methods by abscissa search one library, trained once for either.
  auto library = std::make_shared<HeldOpenSetLibrary>();
  methods.push_back(std::make_unique<SvmMethod>(library));
  methods.push_back(std::make_unique<CorrelationMethod>(library));
  return methods;
}

}  // namespace identification
