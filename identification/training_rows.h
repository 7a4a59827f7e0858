#pragma once
// Which rows of a library the open-set library trains on: a bounded, class-balanced set chosen
// from the rows' names alone, in table order, so that only the chosen rows' spectra need be
// read. A class is the rows of one name. Of a class of n rows, its k-th row (k = 0, 1, ... in
// table order) is chosen when k is a multiple of the class's stride s, the smallest power of two
// for which ceil(n / s) is at most the bound: every row of a class up to the bound, every second
// row of one up to twice it, and so on, so that the chosen rows spread over the whole table.
// The same names in the same order always give the same rows.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace identification {

// Training rows chosen of each class at most.
inline constexpr std::size_t kTrainingRowsPerClass = 200;

struct TrainingClass {
  std::string name;
  std::size_t rows = 0;  // of that name in the table
};

struct ChosenRow {
  std::size_t row = 0;  // its position in the table, from 0
  int label = 0;        // its class, an index into TrainingRowChooser::classes()
};

class TrainingRowChooser {
 public:
  // At most `perClass` rows of each class (at least one).
  explicit TrainingRowChooser(std::size_t perClass = kTrainingRowsPerClass);

  // The next row of the table, by its name.
  void add(const std::string& name);
  std::size_t rows() const { return rowClass_.size(); }

  // After the last row: the classes by name in byte order, with their rows in the table.
  std::vector<TrainingClass> classes() const;
  // After the last row: the chosen rows in table order.
  std::vector<ChosenRow> chosen() const;

 private:
  std::size_t perClass_;
  std::map<std::string, std::uint32_t> met_;  // each name and the order it was first met in
  std::vector<std::uint32_t> rowClass_;       // every row's name, by that order
};

// The stride of a class of `rows` rows when at most `perClass` are chosen.
std::size_t trainingStride(std::size_t rows, std::size_t perClass);

}  // namespace identification
