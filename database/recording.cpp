#include "database/recording.h"

#include <algorithm>
#include <set>

#include "database/data_table.h"
#include "formats/file_bytes.h"
#include "platform/widgets/files.h"
#include "platform/widgets/paths.h"

namespace {

// A folder reached a second time (through a symbolic link back up the tree, or two links to one
// folder) is not walked again: a link loop would otherwise list its files over and over.
void walkFolder(const std::string& folder, std::vector<std::string>& list, std::set<platform::FileIdentity>& walked) {
  // The folder as the listing below resolves it: "" + "\\" is the root of drive C:.
  const std::optional<platform::FileIdentity> identity = platform::fileIdentity(folder + "\\");
  if (!identity || !walked.insert(*identity).second) return;
  const auto entries = platform::findFiles(folder + "\\*.*");
  if (!entries) return;
  for (const platform::FolderEntry& entry : *entries) {
    if (entry.isFolder) {
      // Skips "." and "..", and hidden folders with them.
      if (!entry.name.empty() && entry.name[0] != '.') walkFolder(folder + "\\" + entry.name, list, walked);
    } else {
      list.push_back(folder + "\\" + entry.name);
    }
  }
}

}  // namespace

void traverseFolder(const std::string& folder, std::vector<std::string>& list) {
  std::set<platform::FileIdentity> walked;
  walkFolder(folder, list, walked);
}

std::size_t spectrumBytesAccepted(const platform::Connection& database, const std::string& sql,
                                  const std::vector<platform::Value>& row) {
  const std::size_t statementLimit = database.properties().maxStatementBytes;
  if (statementLimit == 0) return kMaxSpectrumFileBytes;
  // The statement travels with every value: its text, each text value, a few bytes of length
  // and type per value, and a little framing.
  constexpr std::size_t kPerValue = 16, kFraming = 1024;
  std::size_t others = sql.size() + kFraming;
  for (const platform::Value& v : row) {
    others += kPerValue;
    if (v.kind() == platform::Value::Kind::kText) others += v.text().size();
  }
  if (others >= statementLimit) return 0;
  return std::min(kMaxSpectrumFileBytes, statementLimit - others);
}

celvane::Expected<std::string> readSpectrumFile(const std::string& path, std::size_t maxBytes) {
  celvane::Expected<std::string> bytes =
      celvane::readFileBytes(platform::toHostPath(path), maxBytes, celvane::Oversize::kRefuse);
  if (!bytes) return celvane::Status::error(bytes.status().code(),
                                  celvane::fileFailureMessage(bytes.status().code(), path, maxBytes));
  return bytes;
}

InsertFailure insertFailure(const platform::Status& failure, const std::string& path, const std::string& id,
                            int inserted) {
  InsertFailure result;
  const std::string file = path + " (" + id + ")";
  const std::string count = std::to_string(inserted) + " data inserted";
  if (failure.connectionLost()) {
    result.message = "The connection to the data source was lost; the recording stopped.\nWhether " + file +
                     " was recorded is unknown: the data source may have stored it before the connection "
                     "broke.\n" + failure.message();
    result.stopsRecording = result.closesConnection = true;
    result.statusLine = "Prompt: Connection lost, " + count + ", the outcome of " + file + " is unknown";
  } else if (failure.storageFull()) {
    result.message = "The data source is full; the recording stopped.\n" + file +
                     " and the files after it were not recorded.\n" + failure.message();
    result.stopsRecording = true;
    result.statusLine = "Prompt: The data source is full, " + count;
  } else {
    result.message = failure.message();
  }
  return result;
}

std::vector<platform::Value> recordedRow(const std::string& id, int projectId, const std::string& name,
                                         const std::string& rpath, const std::string& raman) {
  std::vector<platform::Value> row = data_table::recordedDefaults();
  row[data_table::kId] = id;
  row[data_table::kProjectId] = projectId;
  row[data_table::kName] = name;
  row[data_table::kRpath] = rpath;
  row[data_table::kRaman] = raman;
  return row;
}
