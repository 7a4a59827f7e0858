/*
 * Numbers each name when it is first met and keeps only that number per table row; both results
 * are computed from these on request. Labels come from walking the ordered map, so chosen() and
 * classes() agree on them only when no new name is added between the two calls.
 */
#include "identification/training_rows.h"

#include <algorithm>

namespace identification {

std::size_t trainingStride(std::size_t rows, std::size_t perClass) {
  perClass = std::max<std::size_t>(perClass, 1);
  // The loop's left side is ceil(rows / stride). For 450 rows and a bound of 200 it gives 450,
  // 225, then 113, so the stride is 4.
  std::size_t stride = 1;
  while ((rows - 1) / stride + 1 > perClass) stride *= 2;
  return stride;
}

TrainingRowChooser::TrainingRowChooser(std::size_t perClass) : perClass_(std::max<std::size_t>(perClass, 1)) {}

void TrainingRowChooser::add(const std::string& name) {
  // A name already met keeps its first number; the new number is ignored.
  const auto [at, added] = met_.try_emplace(name, static_cast<std::uint32_t>(met_.size()));
  rowClass_.push_back(at->second);
}

std::vector<TrainingClass> TrainingRowChooser::classes() const {
  std::vector<std::size_t> rows(met_.size(), 0);
  for (std::uint32_t c : rowClass_) ++rows[c];
  std::vector<TrainingClass> out;
  for (const auto& [name, met] : met_) out.push_back({name, rows[met]});
  return out;
}

std::vector<ChosenRow> TrainingRowChooser::chosen() const {
  // The label of each name (its place in byte order) and its stride.
  std::vector<int> label(met_.size());
  std::vector<std::size_t> rows(met_.size(), 0), stride(met_.size()), seen(met_.size(), 0);
  int next = 0;
  for (const auto& entry : met_) label[entry.second] = next++;
  for (std::uint32_t c : rowClass_) ++rows[c];
  for (std::size_t c = 0; c < rows.size(); ++c) stride[c] = trainingStride(rows[c], perClass_);
  std::vector<ChosenRow> out;
  for (std::size_t row = 0; row < rowClass_.size(); ++row) {
    const std::uint32_t c = rowClass_[row];
    // The count is tested before it grows, so the first row of each class is chosen and no class
    // is left without one.
    if (seen[c]++ % stride[c] == 0) out.push_back({row, label[c]});
  }
  return out;
}

}  // namespace identification
