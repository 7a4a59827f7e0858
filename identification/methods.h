#pragma once
// The identification methods the workstation offers, in the order the window shows them and the
// batch command names them. A new method is a file of its own in identification/ (a class
// implementing IdentificationMethod, its caption and command name in its MethodInfo) and one
// line in makeIdentificationMethods().

#include <memory>
#include <vector>

#include "identification/identification_method.h"

namespace identification {

// A fresh instance of every method, each keeping its state (a trained library) for its life;
// "SVM" and "Correlation" share one library.
std::vector<std::unique_ptr<IdentificationMethod>> makeIdentificationMethods();

}  // namespace identification
