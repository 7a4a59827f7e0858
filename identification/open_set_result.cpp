/*
 * Turns a verdict, a held library or a stored row into the pieces of a result that is displayed.
 * The functions share no state, and only showStoredRecord takes a database connection.
 */
#include "identification/open_set_result.h"

#include "formats/spectrum_text.h"

namespace identification {

std::string mixtureRowName(const std::string& a, const std::string& b) { return "possible mixture of " + a + " and " + b; }

Identification uncomparedResult(const OpenSetVerdict& verdict, int decimals) {
  Identification result;
  result.decimals = decimals;
  result.rows.push_back({"", "no match", 0});
  // The note follows "Prompt: Finish! " and brings its own full stop.
  result.note = verdict.message;
  // The empty test must come first, since back() on an empty string is undefined.
  if (!result.note.empty() && result.note.back() == '.') result.note.pop_back();
  return result;
}

std::string libraryNote(const HeldOpenSetLibrary& held) {
  std::string note = held.library().trainingNote();
  if (!held.writeProblem().empty()) note += ". " + held.writeProblem();
  return note;
}

void showStoredRecord(platform::Connection& db, const LibrarySpectrum& row, Identification* result) {
  celvane::Expected<SpectrumPoints> points = readSpectrumPoints(storedRamanText(db, row), SpectrumTextRule::kColumns);
  // Text that cannot be read leaves result->shown as it was, while the path and picture below are
  // still set from the row.
  if (points) result->shown = Identification::Points{std::move(points->x), std::move(points->y)};
  result->shownRpath = row.rpath;
  result->shownImage = row.image;
}

}  // namespace identification
