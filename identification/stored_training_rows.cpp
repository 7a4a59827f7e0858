#include "identification/stored_training_rows.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace identification {

namespace {

// Keys asked for in one statement at most, and the share of the data source's statement limit
// their values may take.
constexpr std::size_t kKeysPerBatch = 500;

// A key's rows in table order and which of them are chosen.
struct KeyRows {
  std::size_t seen = 0;                                  // rows of the key met so far
  std::vector<std::pair<std::size_t, std::size_t>> chosen;  // (its place among them, its slot)
  std::size_t next = 0;                                  // the next of `chosen` to be met
};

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
    platform::Result rows;
    if (platform::Status s = db.readTable("select " + key + ", Name from data", &rows); !s.ok()) return s;
    std::string name;
    while (rows.next()) {
      keyed.push_back(!rows.isNull(0));
      keys.push_back(rows.takeText(0));
      rows.swapText(1, name);
      chooser.add(name);
    }
    if (!rows.status().ok()) return rows.status();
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
