// Which rows the open-set library trains on and how they are read: the rows chosen from the
// names alone (worked out by hand below), only those rows' texts fetched, the right one of two
// rows sharing an ID, a chosen row that is no spectrum left out, and a table that changes between
// the pass over the names and the fetch of the texts not kept.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "identification/held_open_set_library.h"
#include "identification/stored_training_rows.h"
#include "identification/training_rows.h"
#include "tests/support/test_database.h"

namespace {

namespace fs = std::filesystem;
using namespace identification;

std::vector<std::size_t> chosenRows(const std::vector<std::string>& names, std::size_t perClass) {
  TrainingRowChooser chooser(perClass);
  for (const std::string& n : names) chooser.add(n);
  std::vector<std::size_t> rows;
  for (const ChosenRow& c : chooser.chosen()) rows.push_back(c.row);
  return rows;
}

TEST(TrainingRowChoice, StridesArePowersOfTwoThatBringAClassUnderTheBound) {
  struct Case {
    std::size_t rows, perClass, stride;
  };
  // ceil(rows / stride) <= perClass at the smallest power of two: 16,667 / 64 = 261 > 200,
  // 16,667 / 128 = 131 (a sixtieth of a million).
  for (const Case& c : std::vector<Case>{{1, 200, 1}, {200, 200, 1}, {201, 200, 2}, {400, 200, 2}, {401, 200, 4},
                                         {16667, 200, 128}, {10, 3, 4}, {9, 3, 4}, {6, 3, 2}, {7, 1, 8}})
    EXPECT_EQ(trainingStride(c.rows, c.perClass), c.stride) << c.rows << " rows, " << c.perClass << " a class";
}

TEST(TrainingRowChoice, ChoosesEveryStrideThRowOfEachNameInTableOrder) {
  // "b" holds rows 0, 2, 3, 4, 6, 7, 8, 9, 10, 11 (ten: stride 4, its 0th, 4th and 8th rows are
  // rows 0, 6 and 10); "a" holds rows 1 and 5 (both).
  const std::vector<std::string> names = {"b", "a", "b", "b", "b", "a", "b", "b", "b", "b", "b", "b"};
  EXPECT_EQ(chosenRows(names, 3), (std::vector<std::size_t>{0, 1, 5, 6, 10}));
  // Without a bound every row; with one of a row, the first of each name.
  EXPECT_EQ(chosenRows(names, std::numeric_limits<std::size_t>::max()).size(), names.size());
  EXPECT_EQ(chosenRows(names, 1), (std::vector<std::size_t>{0, 1}));
  TrainingRowChooser chooser(3);
  for (const std::string& n : names) chooser.add(n);
  // Classes in byte order of their names, labelled so; each with its rows in the table.
  const std::vector<TrainingClass> classes = chooser.classes();
  ASSERT_EQ(classes.size(), 2u);
  EXPECT_EQ(classes[0].name, "a");
  EXPECT_EQ(classes[0].rows, 2u);
  EXPECT_EQ(classes[1].name, "b");
  EXPECT_EQ(classes[1].rows, 10u);
  std::vector<int> labels;
  for (const ChosenRow& c : chooser.chosen()) labels.push_back(c.label);
  EXPECT_EQ(labels, (std::vector<int>{1, 0, 0, 1, 1}));
}

std::string signalText(int k) {
  std::ifstream in(fs::path("data/rm_signal") / (std::to_string(k) + ".txt"), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class StoredTrainingRowsTest : public testsupport::DatabaseTest {
 protected:
  void insert(const std::string& id, const std::string& name, const std::string& raman, const std::string& image = " ") {
    testsupport::DataRow row;
    row.id = id;
    row.name = name;
    row.raman = raman;
    row.image = image;
    row.rpath = "C:\\Spectrum\\" + id + ".txt";
    ASSERT_TRUE(db_->insertRow(row).ok());
  }
};

TEST_P(StoredTrainingRowsTest, FetchesTheChosenRowsAloneAndTellsRowsOfOneIdApart) {
  // The names of the choice above; rows 2 and 6 share the ID "D", and only row 6 is chosen.
  const std::vector<std::string> names = {"b", "a", "b", "b", "b", "a", "b", "b", "b", "b", "b", "b"};
  for (std::size_t r = 0; r < names.size(); ++r)
    insert(r == 2 || r == 6 ? "D" : "S" + std::to_string(r), names[r], signalText(static_cast<int>(r) + 1),
           "image " + std::to_string(r));
  // On SQLite the rowids spread so far apart that the names are read in stretches side by side.
  if (GetParam() == testsupport::Backend::kSqlite) {
    ASSERT_TRUE(db_->connection().execute("update data set rowid = rowid * 25000").ok());
  }
  TrainingSet set;
  ASSERT_TRUE(readTrainingSet(db_->connection(), 3, &set).ok());
  ASSERT_EQ(set.classes.size(), 2u);
  EXPECT_EQ(set.classes[1].rows, 10u);
  const std::vector<std::size_t> rows = {0, 1, 5, 6, 10};
  ASSERT_EQ(set.rows.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const LibrarySpectrum& got = set.rows[i];
    EXPECT_EQ(got.id, rows[i] == 6 ? "D" : "S" + std::to_string(rows[i]));
    EXPECT_EQ(got.name, names[rows[i]]);
    EXPECT_EQ(set.classes[static_cast<std::size_t>(set.labels[i])].name, names[rows[i]]);
    EXPECT_EQ(got.image, "image " + std::to_string(rows[i]));
    EXPECT_EQ(got.rpath, "C:\\Spectrum\\" + got.id + ".txt");
    EXPECT_EQ(got.raman, signalText(static_cast<int>(rows[i]) + 1));
    // Found again for showing it: by its rowid where there is one, else the first row of its ID.
    if (GetParam() == testsupport::Backend::kSqlite || got.id != "D") {
      EXPECT_EQ(storedRamanText(db_->connection(), got), got.raman);
    }
  }
}

TEST_P(StoredTrainingRowsTest, AChosenRowThatIsNoSpectrumIsLeftOutAndNotReplaced) {
  for (int k = 1; k <= 8; ++k) insert("S" + std::to_string(k), k % 2 ? "odd" : "even", signalText(k));
  insert("bad", "odd", "hello");
  HeldOpenSetLibrary held;
  const celvane::Status s = held.ensure(db_->connection());
  ASSERT_TRUE(s.ok()) << s.message();
  const OpenSetLibrary& library = held.library();
  EXPECT_EQ(library.skipped(), 1);
  ASSERT_EQ(library.classes().size(), 2u);
  EXPECT_EQ(library.classes()[1].name, "odd");
  EXPECT_EQ(library.classes()[1].rows, 5u);
  EXPECT_EQ(library.classes()[1].trained, 4u);
  for (const LibrarySpectrum& r : library.rows()) EXPECT_NE(r.id, "bad");
}

TEST_P(StoredTrainingRowsTest, ATableChangedBetweenThePassesIsTrainedAgainNextTime) {
  for (int k = 1; k <= 8; ++k) insert("S" + std::to_string(k), k % 2 ? "odd" : "even", signalText(k));
  HeldOpenSetLibrary held;
  int changes = 0;
  held.runBetweenPasses([&] {
    if (changes++ == 0) insert("S9", "odd", signalText(9));
  });
  auto ensure = [&] {
    const celvane::Status s = held.ensure(db_->connection());
    EXPECT_TRUE(s.ok()) << s.message();
    return held.lastSource();
  };
  // Trained on the rows as the first pass saw them, used once, neither kept nor written.
  EXPECT_EQ(ensure(), LibraryOrigin::kTrained);
  EXPECT_EQ(held.library().classes()[1].rows, 4u);
  EXPECT_FALSE(fs::exists(HeldOpenSetLibrary::cachePath(db_->connection().properties())));
  // The table as it is now, unchanged since: kept.
  EXPECT_EQ(ensure(), LibraryOrigin::kTrained);
  EXPECT_EQ(held.library().classes()[1].rows, 5u);
  EXPECT_EQ(ensure(), LibraryOrigin::kMemory);
  HeldOpenSetLibrary restarted;
  EXPECT_TRUE(restarted.ensure(db_->connection()).ok());
  EXPECT_EQ(restarted.lastSource(), LibraryOrigin::kCacheFile);
}

INSTANTIATE_TEST_SUITE_P(Backends, StoredTrainingRowsTest, testsupport::allBackends(), testsupport::backendParamName);

}  // namespace
