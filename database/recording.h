#pragma once
// The pieces of recording spectrum files into the table `data`: collecting the files of a folder,
// reading a spectrum text file whole, and the values of one recorded row. Spectrum files are
// told and loaded by celvane::loadSpectrum
// (formats/spectrum_file.h).

#include <cstddef>
#include <string>
#include <vector>

#include "formats/status.h"
#include "platform/odbc/odbc.h"

// Collects every file under `folder` (a Windows path) into `list`, in the order the file system
// lists them; a subfolder's files take the subfolder's place. Folders whose name begins with '.'
// are skipped, and every folder is walked once, however many names (symbolic links) reach it:
// the first name met in the walk is the one its files are listed under. Paths are folder + "\"
// + name. A folder that cannot be searched adds nothing.
void traverseFolder(const std::string& folder, std::vector<std::string>& list);

// The largest spectrum text file recorded or attached: the capacity of the `Raman` column on
// MariaDB (MEDIUMTEXT). Larger files are refused whole, never cut.
inline constexpr std::size_t kMaxSpectrumFileBytes = 16u * 1024 * 1024 - 1;

// The largest spectrum text `database` takes in the statement `sql` with the values `row` (whose
// spectrum is not filled in yet): kMaxSpectrumFileBytes, or less where the data source takes
// smaller statements (MariaDB's max_allowed_packet: a larger one loses the connection).
std::size_t spectrumBytesAccepted(const platform::Connection& database, const std::string& sql,
                                  const std::vector<platform::Value>& row);

// Reads the whole file at Windows path `path`, each byte one character (spectrum files are
// ASCII; other bytes pass through unchanged). Fails with "Cannot open the file <path>", or, for
// a file of more than `maxBytes`, "The file <path> is larger than <maxBytes> bytes and was not
// read" (StatusCode::kTooLarge).
celvane::Expected<std::string> readSpectrumFile(const std::string& path,
                                                std::size_t maxBytes = kMaxSpectrumFileBytes);

// What the recording does after the insert of one file, at `path` and numbered `id`, failed with
// `failure`, `inserted` files having been recorded before it.
struct InsertFailure {
  // The one message box: the data source's text, after what the failure means for the recording.
  std::string message;
  // Whether the recording stops here: the connection was lost, or the database can take no more
  // rows, so that every later insert would fail the same way. Otherwise it goes on with the next
  // file.
  bool stopsRecording = false;
  // Whether the connection is closed, so that the next command asks for it to be opened again
  // (a lost one); a full database stays open and is listed.
  bool closesConnection = false;
  // The status line once the recording stopped.
  std::string statusLine;
};
// A lost connection leaves the file's outcome unknown: the data source may have stored the row
// and lost only its answer. The message and the status line say so and name the file.
InsertFailure insertFailure(const platform::Status& failure, const std::string& path, const std::string& id,
                            int inserted);

// The row recorded for one spectrum file, for data_table::insertRowSql(): ID `id`, project
// `projectId`, name `name`, path `rpath`, spectrum `raman`, and in the other columns
// data_table::recordedDefaults().
std::vector<platform::Value> recordedRow(const std::string& id, int projectId, const std::string& name,
                                         const std::string& rpath, const std::string& raman);
