#include "identification/methods.h"

#include "identification/correlation_method.h"
#include "identification/euclidean_method.h"
#include "identification/svm_method.h"

namespace identification {

std::vector<std::unique_ptr<IdentificationMethod>> makeIdentificationMethods() {
  std::vector<std::unique_ptr<IdentificationMethod>> methods;
  methods.push_back(std::make_unique<EuclideanMethod>());
  methods.push_back(std::make_unique<SvmMethod>());
  methods.push_back(std::make_unique<CorrelationMethod>());
  return methods;
}

}  // namespace identification
