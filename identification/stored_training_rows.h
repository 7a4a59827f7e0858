#pragma once
// The training rows of the open-set library read from the table `data` in two passes, so that
// the cost of training follows the rows chosen rather than the table: first every row's name
// with its key (the data source's rowid, or the ID where it has none), from which the rows are
// chosen (training_rows.h); then the record fields and stored texts of the chosen rows alone.
// On SQLite the first pass reads only the start of each record, as the Name column is stored
// before the long Raman text, and the second fetches the chosen rows by rowid in batches. A
// data source without rowids (MariaDB) reads the table once more in the same order and takes
// the chosen rows by their place, checked by their IDs: it can find a row by nothing else, an ID
// may be shared, and a search by ID makes the server read every row's text.
//
// A chosen row that is gone, or not the same, when the texts are read (the table changed) is
// left without text; the change marker, taken by the caller before the first pass and checked
// after the second, tells that the library read is not to be kept.

#include <cstddef>
#include <functional>

#include "identification/open_set_library.h"
#include "platform/odbc/odbc.h"

namespace identification {

// Fills `out` with the classes of the table and its chosen rows (ID, Name, Image, Rpath and the
// stored text), at most `perClass` of each class. `betweenPasses`, when given, runs after the
// first pass (a test changes the table there). On failure the Status carries the data source's
// text.
platform::Status readTrainingSet(platform::Connection& db, std::size_t perClass, TrainingSet* out,
                                 const std::function<void()>& betweenPasses = {});

}  // namespace identification
