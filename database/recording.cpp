#include "database/recording.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

#include "database/data_table.h"
#include "formats/number_text.h"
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

SpectrumFileKind spectrumFileKind(const std::string& path) {
  if (path.size() < 3) return SpectrumFileKind::kOther;
  const std::string ending = path.substr(path.size() - 3);
  if (ending == "txt") return SpectrumFileKind::kText;
  if (ending == "ngs") return SpectrumFileKind::kInstrument;
  return SpectrumFileKind::kOther;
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

namespace {

std::optional<std::uintmax_t> fileSize(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(platform::toHostPath(path), ec);
  if (ec) return std::nullopt;
  return size;
}

celvane::Status tooLarge(const std::string& path, std::size_t maxBytes) {
  return celvane::Status::error("The file " + path + " is larger than " + std::to_string(maxBytes) +
                                " bytes and was not read");
}

}  // namespace

celvane::Status spectrumFileFits(const std::string& path, std::size_t maxBytes) {
  const std::optional<std::uintmax_t> size = fileSize(path);
  return size && *size > maxBytes ? tooLarge(path, maxBytes) : celvane::Status();
}

celvane::Expected<std::string> readSpectrumFile(const std::string& path, std::size_t maxBytes) {
  // The buffer is sized from the file's length, not from the limit: most spectrum files are a
  // few tens of kilobytes.
  const std::optional<std::uintmax_t> size = fileSize(path);
  if (size && *size > maxBytes) return tooLarge(path, maxBytes);
  const std::size_t capacity = size ? static_cast<std::size_t>(*size) + 1 : maxBytes;
  bool truncated = false;
  std::optional<std::string> bytes = platform::readFileBytes(path, capacity, &truncated);
  if (!bytes) return celvane::Status::error("Cannot open the file " + path);
  if (truncated || bytes->size() > maxBytes) return tooLarge(path, maxBytes);
  return std::move(*bytes);
}

std::string spectrumTextFromValues(const std::vector<double>& values) {
  const std::size_t n = std::min(values.size(), kMaxInstrumentValues);
  std::string text;
  text.reserve(n * 12);
  for (std::size_t k = 0; k < n; ++k) {
    text += celvane::fixedText(values[k]);
    text += k % 2 == 0 ? "\t" : "\r\n";
  }
  return text;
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
