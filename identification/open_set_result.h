#pragma once
// The parts of a result that the methods comparing by abscissa ("SVM", "Correlation") word and
// fill alike: the rows that say the test spectrum is none of the library's or looks like a
// mixture, the result of a spectrum that was not compared, and the record shown.

#include <string>

#include "identification/held_open_set_library.h"
#include "identification/identification_method.h"
#include "identification/open_set_library.h"
#include "platform/odbc/odbc.h"

namespace identification {

// The name of the row that says the test spectrum is none of the library's.
inline constexpr const char* kFartherThanTheLibrary =
    "no match (farther from the library than 99 % of its own spectra)";

// The name of the row that flags a mixture of the classes a and b.
std::string mixtureRowName(const std::string& a, const std::string& b);

// The result for a test spectrum the library could not compare (too little common range): one
// row "no match" (its value 0 with `decimals`) and the verdict's reason as the note.
Identification uncomparedResult(const OpenSetVerdict& verdict, int decimals);

// The note of a result from `held`: how its library was trained, and why its cache file could
// not be written when it could not.
std::string libraryNote(const HeldOpenSetLibrary& held);

// Shows the library's record `row` with `result`: its whole stored spectrum (every point of its
// text on `db`, read as the library reads it), its path and its picture; no spectrum when the
// row is gone.
void showStoredRecord(platform::Connection& db, const LibrarySpectrum& row, Identification* result);

}  // namespace identification
