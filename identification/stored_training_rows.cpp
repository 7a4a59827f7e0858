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

// Keys asked for in one statement at most (their values take at most half the data source's
// statement limit).
constexpr std::size_t kKeysPerBatch = 500;
// Readers of the names side by side at most, and the rowids each takes at least.
constexpr unsigned long long kNameReaders = 8;
constexpr unsigned long long kRowidsPerNameReader = 20000;

// A key's rows in table order and which of them are chosen.
struct KeyRows {
  std::size_t seen = 0;                                  // rows of the key met so far
  std::vector<std::pair<std::size_t, std::size_t>> chosen;  // (its place among them, its slot)
  std::size_t next = 0;                                  // the next of `chosen` to be met
};

// The rows of one stretch of the table, in table order: each row's key (and whether it has one)
// and name.
struct NamedRows {
  std::vector<std::string> keys, names;
  std::vector<char> keyed;
};

platform::Status readNamesBy(platform::Connection& db, const std::string& sql, const std::vector<platform::Value>& params,
                             NamedRows* out) {
  platform::Result rows;
  platform::Status s = params.empty() ? db.readTable(sql, &rows) : db.query(sql, params, &rows);
  if (!s.ok()) return s;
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
    return readNamesBy(db, sql, {}, &(*parts)[0]);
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
    std::vector<platform::Value> bounds{from(k)};
    std::string where = sql + " where " + key + " >= ?";
    if (k + 1 < stretches) where += " and " + key + " < ?", bounds.emplace_back(from(k + 1));
    status[k] = readNamesBy(k == 0 ? db : *beside[k - 1], where + " order by " + key, bounds, &(*parts)[k]);
  };
  std::vector<std::thread> threads;
  for (std::size_t k = 1; k < stretches; ++k) threads.emplace_back(read, k);
  read(0);
  for (std::thread& t : threads) t.join();
  for (const platform::Status& s : status)
    if (!s.ok()) return s;
  return {};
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
  std::unordered_map<std::string, KeyRows> wanted;
  std::vector<std::string> order;  // the keys asked for, by their first chosen row
  std::vector<std::size_t> slotOf(keys.size(), chosen.size());
  for (std::size_t slot = 0; slot < chosen.size(); ++slot) {
    const std::size_t row = chosen[slot].row;
    out->labels[slot] = chosen[slot].label;
    if (!keyed[row]) continue;
    slotOf[row] = slot;
    if (wanted.try_emplace(keys[row]).second) order.push_back(keys[row]);
  }
  // Which of each key's rows are the chosen ones.
  for (std::size_t row = 0; row < keys.size(); ++row) {
    if (!keyed[row]) continue;
    const auto it = wanted.find(keys[row]);
    if (it == wanted.end()) continue;
    KeyRows& k = it->second;
    if (slotOf[row] < chosen.size()) k.chosen.push_back({k.seen, slotOf[row]});
    ++k.seen;
  }
  for (auto& entry : wanted) entry.second.seen = 0;
  std::vector<std::string>().swap(keys);

  // Second pass: the chosen rows' fields and texts, by key in batches.
  const std::size_t statementBytes = db.properties().maxStatementBytes ? db.properties().maxStatementBytes / 2 : 0;
  for (std::size_t begin = 0; begin < order.size();) {
    std::vector<platform::Value> params;
    std::string sql = "select " + key + ", ID, Image, Rpath, Raman from data where " + key + " in (";
    std::size_t bytes = sql.size(), end = begin;
    while (end < order.size() && params.size() < kKeysPerBatch &&
           (statementBytes == 0 || params.empty() || bytes + order[end].size() + 2 < statementBytes)) {
      bytes += order[end].size() + 2;
      params.emplace_back(rowId.empty() ? platform::Value(order[end]) : platform::Value(std::stoll(order[end])));
      sql += params.size() == 1 ? "?" : ", ?";
      ++end;
    }
    sql += ")";
    platform::Result rows;
    if (platform::Status s = db.query(sql, params, &rows); !s.ok()) return s;
    while (rows.next()) {
      const auto it = wanted.find(rows.text(0));
      if (it == wanted.end()) continue;
      KeyRows& k = it->second;
      const std::size_t place = k.seen++;
      if (k.next >= k.chosen.size() || k.chosen[k.next].first != place) continue;
      LibrarySpectrum& r = out->rows[k.chosen[k.next++].second];
      if (!rowId.empty()) r.rowId = rows.text(0);
      r.id = rows.takeText(1);
      r.image = rows.takeText(2);
      r.rpath = rows.takeText(3);
      r.raman = rows.takeText(4);
    }
    if (!rows.status().ok()) return rows.status();
    begin = end;
  }
  for (std::size_t slot = 0; slot < chosen.size(); ++slot) out->rows[slot].name = out->classes[static_cast<std::size_t>(out->labels[slot])].name;
  return {};
}

}  // namespace identification
