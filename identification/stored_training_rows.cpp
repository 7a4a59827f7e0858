#include "identification/stored_training_rows.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "identification/parallel_for.h"

namespace identification {

namespace {

// Rowids asked for in one statement at most.
constexpr std::size_t kRowidsPerBatch = 500;
// Readers of the names side by side at most, and the rowids each takes at least.
constexpr unsigned long long kNameReaders = 8;
constexpr unsigned long long kRowidsPerNameReader = 20000;

// The rows of one stretch of the table, in table order: each row's key (and whether it has one)
// and name.
struct NamedRows {
  std::vector<std::string> keys, names;
  std::vector<char> keyed;
};

platform::Status readNamesBy(platform::Connection& db, const std::string& sql, NamedRows* out) {
  platform::Result rows;
  if (platform::Status s = db.readTable(sql, &rows); !s.ok()) return s;
  while (rows.next()) {
    out->keyed.push_back(!rows.isNull(0));
    out->keys.push_back(rows.takeText(0));
    out->names.push_back(rows.takeText(1));
  }
  return rows.status();
}

// Every row's key and name, in table order, in parts. Where the data source opens more readers
// of its file and numbers its rows, the rowids are cut into as many stretches as there are
// readers and read side by side (on a large SQLite library the pass waits on scattered pages,
// which several readers fetch at once); elsewhere one statement reads the table.
platform::Status readNames(platform::Connection& db, const std::string& key, std::vector<NamedRows>* parts) {
  const std::string sql = "select " + key + ", Name from data";
  const platform::DataSourceProperties& source = db.properties();
  long long first = 0, last = 0;
  if (!source.rowIdColumn.empty() && source.extraReaders) {
    platform::Result extent;
    if (platform::Status s = db.query("select min(" + key + "), max(" + key + ") from data", {}, &extent); !s.ok())
      return s;
    // An empty table has no smallest key.
    if (extent.next() && !extent.isNull(0)) {
      first = std::stoll(extent.text(0));
      last = std::stoll(extent.text(1));
    }
    if (!extent.status().ok()) return extent.status();
  }
  // In unsigned arithmetic, so that rowids at either end of the 64-bit range cannot overflow.
  const auto span = static_cast<unsigned long long>(last) - static_cast<unsigned long long>(first);
  const std::size_t readers = static_cast<std::size_t>(
      std::min<unsigned long long>({usableProcessors(), kNameReaders, span / kRowidsPerNameReader + 1}));
  std::vector<platform::Connection*> beside;
  for (std::size_t k = 1; k < readers; ++k)
    if (platform::Connection* c = db.keptBeside(static_cast<int>(k - 1))) beside.push_back(c);
  if (beside.empty()) {
    parts->resize(1);
    return readNamesBy(db, sql, &(*parts)[0]);
  }
  const std::size_t stretches = beside.size() + 1;
  parts->resize(stretches);
  std::vector<platform::Status> status(stretches);
  auto read = [&](std::size_t k) {
    // Stretch k: the rowids from first + k span / n up to the next one's first.
    const auto from = [&](std::size_t j) {
      return static_cast<long long>(static_cast<unsigned long long>(first) +
                                    static_cast<unsigned long long>(static_cast<double>(span) * j / stretches));
    };
    // The bounds are numbers of ours, written into the statement: readTable takes no parameters.
    std::string where = sql + " where " + key + " >= " + std::to_string(from(k));
    if (k + 1 < stretches) where += " and " + key + " < " + std::to_string(from(k + 1));
    status[k] = readNamesBy(k == 0 ? db : *beside[k - 1], where + " order by " + key, &(*parts)[k]);
  };
  std::vector<std::thread> threads;
  for (std::size_t k = 1; k < stretches; ++k) threads.emplace_back(read, k);
  read(0);
  for (std::thread& t : threads) t.join();
  for (const platform::Status& s : status)
    if (!s.ok()) return s;
  return {};
}

// The chosen rows by their rowids, in batches: each a seek in the table's tree.
platform::Status fetchByRowid(platform::Connection& db, const std::string& rowId, const std::vector<std::string>& keys,
                              const std::vector<ChosenRow>& chosen, TrainingSet* out) {
  std::unordered_map<std::string, std::size_t> slotOf;
  for (std::size_t slot = 0; slot < chosen.size(); ++slot) slotOf.emplace(keys[chosen[slot].row], slot);
  for (std::size_t begin = 0; begin < chosen.size();) {
    const std::size_t end = std::min(chosen.size(), begin + kRowidsPerBatch);
    std::vector<platform::Value> params;
    std::string sql = "select " + rowId + ", ID, Image, Rpath, Raman from data where " + rowId + " in (";
    for (std::size_t slot = begin; slot < end; ++slot) {
      params.emplace_back(std::stoll(keys[chosen[slot].row]));
      sql += slot == begin ? "?" : ", ?";
    }
    platform::Result rows;
    if (platform::Status s = db.query(sql + ")", params, &rows); !s.ok()) return s;
    while (rows.next()) {
      const auto it = slotOf.find(rows.text(0));
      if (it == slotOf.end()) continue;
      LibrarySpectrum& r = out->rows[it->second];
      r.rowId = it->first;
      r.id = rows.takeText(1);
      r.image = rows.takeText(2);
      r.rpath = rows.takeText(3);
      r.raman = rows.takeText(4);
    }
    if (!rows.status().ok()) return rows.status();
    begin = end;
  }
  return {};
}

// The chosen rows by their place in one more reading of the whole table, in the same order as
// the first (a data source without rowids can find a row by nothing else: an ID may be shared,
// and a search by ID reads the whole table on the server, the texts of every row with it). Only
// the chosen rows' columns are taken; a row whose ID is not the one the first pass saw there
// (the table changed) is left without text.
platform::Status fetchByPlace(platform::Connection& db, const std::vector<std::string>& ids,
                              const std::vector<char>& hasId, const std::vector<ChosenRow>& chosen, TrainingSet* out) {
  platform::Result rows;
  if (platform::Status s = db.readTable("select ID, Image, Rpath, Raman from data", &rows); !s.ok()) return s;
  std::size_t slot = 0;
  for (std::size_t row = 0; slot < chosen.size() && rows.next(); ++row) {
    if (chosen[slot].row != row) continue;
    LibrarySpectrum& r = out->rows[slot++];
    const bool sameId = row < ids.size() && rows.isNull(0) != static_cast<bool>(hasId[row]) && rows.text(0) == ids[row];
    if (!sameId) continue;
    r.id = rows.takeText(0);
    r.image = rows.takeText(1);
    r.rpath = rows.takeText(2);
    r.raman = rows.takeText(3);
  }
  const platform::Status status = rows.status();
  rows.close();  // the rows after the last chosen one are not wanted
  return status;
}

}  // namespace

platform::Status readTrainingSet(platform::Connection& db, std::size_t perClass, TrainingSet* out,
                                 const std::function<void()>& betweenPasses) {
  *out = {};
  const std::string& rowId = db.properties().rowIdColumn;
  const std::string key = rowId.empty() ? "ID" : rowId;

  // First pass: each row's key and name.
  TrainingRowChooser chooser(perClass);
  std::vector<std::string> keys;
  std::vector<char> keyed;
  {
    std::vector<NamedRows> parts;
    if (platform::Status s = readNames(db, key, &parts); !s.ok()) return s;
    for (NamedRows& part : parts) {
      for (const std::string& name : part.names) chooser.add(name);
      std::move(part.keys.begin(), part.keys.end(), std::back_inserter(keys));
      keyed.insert(keyed.end(), part.keyed.begin(), part.keyed.end());
      part = {};
    }
  }
  if (betweenPasses) betweenPasses();

  out->classes = chooser.classes();
  const std::vector<ChosenRow> chosen = chooser.chosen();
  out->rows.resize(chosen.size());
  out->labels.resize(chosen.size());
  for (std::size_t slot = 0; slot < chosen.size(); ++slot) out->labels[slot] = chosen[slot].label;
  // Second pass: the chosen rows' fields and texts.
  const platform::Status fetched =
      rowId.empty() ? fetchByPlace(db, keys, keyed, chosen, out) : fetchByRowid(db, rowId, keys, chosen, out);
  if (!fetched.ok()) return fetched;
  for (std::size_t slot = 0; slot < chosen.size(); ++slot)
    out->rows[slot].name = out->classes[static_cast<std::size_t>(out->labels[slot])].name;
  return {};
}

}  // namespace identification
