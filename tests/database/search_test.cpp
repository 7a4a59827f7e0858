// The record search "Select": which criterion filters, the order, and what happens to the dialog
// and the connection afterwards.

#include "database/search_dialog.h"
#include "database_window_fixture.h"

namespace {

using testsupport::DataRow;

namespace ids = res::search;

// Works on the SQL text alone, with no database behind it, so it runs once and not per backend.
// The criteria pile up in the same object, which is why the later query still carries the name
// condition.
TEST(SearchQueryTest, EveryCheckedCriterionFiltersAndIdOrders) {
  platform::Connection closed;  // a closed connection leaves identifiers unquoted
  SearchCriteria c;
  EXPECT_EQ(buildSearchQuery(c, closed).sql(), "select * from data");
  c.byName = true;
  // The quote characters must never reach the SQL: the text gets a placeholder and the name
  // travels unchanged as a parameter, so it can only match as a value.
  c.name = "x' or '1'='1";
  ListingQuery q = buildSearchQuery(c, closed);
  EXPECT_EQ(q.sql(), "select * from data where Name = ?");
  ASSERT_EQ(q.params.size(), 1u);
  EXPECT_EQ(q.params[0].text(), c.name);
  c.byId = true;
  c.idFrom = 3;
  // A range that runs backwards, 3 to -9, is passed on as given; the bounds are neither swapped
  // nor rejected.
  c.idTo = -9;
  c.byTime = true;
  // Time bounds lose their fraction towards zero: 2.9 becomes 2 and 10.7 becomes 10 in the
  // expected text.
  c.timeFrom = 2.9;
  c.timeTo = 10.7;
  c.byPower = true;
  c.power = {" ", "12.5"};
  q = buildSearchQuery(c, closed);
  // The text after the first dash is what gets cast. For "W1-5" the dash is at 3, so "5" is cast;
  // an ID with no dash is cast as it stands.
  const std::string id = "CAST(CASE WHEN INSTR(ID, '-') > 0 THEN SUBSTR(ID, INSTR(ID, '-') + 1) ELSE ID END AS DOUBLE)";
  // Only the ID criterion brings an "order by", and the first two queries above have none. ID and
  // time bounds are written into the text as numbers, upper bound first, while name and power are
  // bound, so the parameters must follow the order of the placeholders.
  EXPECT_EQ(q.sql(), "select * from data where Name = ? and " + id + "<=-9 and " + id +
                         ">=3 and Acquisition time<=10 and Acquisition time>=2 and TRIM(Power) <> '' and "
                         "CAST(Power AS DOUBLE) <= ? order by ID desc");
  ASSERT_EQ(q.params.size(), 2u);
  EXPECT_EQ(q.params[1].real(), 12.5) << "a blank bound is no bound; a typed number is bound";
}

struct SearchCase {
  const char* name;
  std::function<void(DBsearch&)> fill;
  std::vector<std::string> expected;  // IDs in list order; empty: no rows
  // When false, the test sorts both sides before comparing, since the rows may then come in
  // whatever order the database returns them.
  bool ordered;                       // whether the list order is fixed by the query
};

// Rows: ID, name, acquisition time, date, operator, laser, power, temperature; the blanks (one
// space, 0) are what recording writes into a column it does not fill.
struct Row {
  const char *id, *name;
  double time;
  const char *date, *operatorName, *laser, *power;
  double temperature;
};
// Several values sit on the edge of a range used below: the last second of May and the first of
// June, the times 10 and 10.5 around a bound of 10, and powers with and without a unit.
const Row kRows[] = {
    {"1", "E. coli", 1.5, "2024-05-01 09:00:00", "Ann", "532 nm", "10 mW", 20},
    {"3", "O'Neil", 2, "2024-05-31 23:59:59", "Bob", "785 nm", "25", 37},
    {"5", "E. coli", 10, "2024-06-01 00:00:00", "Ann", "532 nm", "5.5", 25.5},
    {"7", "B. subtilis", 10.5, " ", " ", " ", " ", 0},
    {"9", "O'Neil", 11, "2023-12-31 12:00:00", "Ann", "785 nm", "40 mW", -5},
    {"12", "E. coli", 4.0, "2024-05-15 12:00:00", "Bob", "532 nm", "12", 30},
    {"W1-4", "E. coli", 3, " ", " ", " ", " ", 0},
};

void check(DBsearch& d, int box) { d.setChecked(box, true); }
// Captures by copy, because the returned function runs long after these parameters are gone; the
// pointers stay valid as they point to string literals.
std::function<void(DBsearch&)> range(int checkBox, int fromBox, const char* from, int toBox, const char* to) {
  return [=](DBsearch& d) {
    check(d, checkBox);
    d.setItemText(fromBox, from);
    d.setItemText(toBox, to);
  };
}
std::function<void(DBsearch&)> text(int checkBox, int box, const char* value) {
  return [=](DBsearch& d) {
    check(d, checkBox);
    d.setItemText(box, value);
  };
}

// In ordered cases the order is that of the ID as text, descending, although the range compares
// numbers: "W1-4" comes before "9", and "5" before "12". A date bound may be a prefix: "2024-05"
// as upper bound still takes 2024-05-31 23:59:59 but not the first of June. An empty bound leaves
// that side open.
const SearchCase kCases[] = {
    {"NothingChecked", [](DBsearch&) {}, {"1", "3", "5", "7", "9", "12", "W1-4"}, false},
    {"IdRange", range(ids::kCheckId, ids::kIdFrom, "3", ids::kIdTo, "9"), {"W1-4", "9", "7", "5", "3"}, true},
    {"IdRangeBackwards", range(ids::kCheckId, ids::kIdFrom, "9", ids::kIdTo, "3"), {}, true},
    {"NameAndIdBothHold",
     [](DBsearch& d) {
       text(ids::kCheckName, ids::kName, "E. coli")(d);
       range(ids::kCheckId, ids::kIdFrom, "1", ids::kIdTo, "5")(d);
     },
     {"W1-4", "5", "1"}, true},
    {"IdAndTimeBothHold",
     [](DBsearch& d) {
       // Each range leaves out rows the other takes: the ID 3 (time 2), the times of 7 and 9.
       range(ids::kCheckId, ids::kIdFrom, "4", ids::kIdTo, "12")(d);
       // Cut to 2 and 10, this keeps ID 5 at exactly 10 and drops ID 7 at 10.5, although 10.5 is
       // below the typed 10.7.
       range(ids::kCheckTime, ids::kTimeFrom, "2.9", ids::kTimeTo, "10.7")(d);
     },
     {"W1-4", "5", "12"}, true},
    {"TimeCutToWholeNumbers", range(ids::kCheckTime, ids::kTimeFrom, "2.9", ids::kTimeTo, "10.7"),
     {"3", "5", "12", "W1-4"}, false},
    {"QuotedName", text(ids::kCheckName, ids::kName, "O'Neil"), {"3", "9"}, false},
    {"DatesOfAMonth", range(ids::kCheckDate, ids::kDateFrom, "2024-05", ids::kDateTo, "2024-05"), {"1", "3", "12"}, false},
    {"DatesFromADay", range(ids::kCheckDate, ids::kDateFrom, "2024-05-15", ids::kDateTo, ""), {"3", "5", "12"}, false},
    {"Operator", text(ids::kCheckOperator, ids::kOperator, "Ann"), {"1", "5", "9"}, false},
    {"Laser", text(ids::kCheckLaser, ids::kLaser, "785 nm"), {"3", "9"}, false},
    {"PowerByItsNumber", range(ids::kCheckPower, ids::kPowerFrom, "10", ids::kPowerTo, "30"), {"1", "3", "12"}, false},
    {"Temperature", range(ids::kCheckTemperature, ids::kTemperatureFrom, "20", ids::kTemperatureTo, "30"),
     {"1", "5", "12"}, false},
    {"NameOperatorAndDatesAllHold",
     [](DBsearch& d) {
       text(ids::kCheckName, ids::kName, "E. coli")(d);
       text(ids::kCheckOperator, ids::kOperator, "Ann")(d);
       range(ids::kCheckDate, ids::kDateFrom, "2024-05", ids::kDateTo, "2024-06")(d);
     },
     {"1", "5"}, false},
};

class SearchTest : public DatabaseWindowTest {
 protected:
  void addRows() {
    for (const Row& r : kRows) {
      DataRow row;
      row.id = r.id;
      row.name = r.name;
      row.acquisitionTime = r.time;
      // The row has to exist before the update below can find it by ID. A failed ASSERT here
      // leaves only this helper, not the calling test.
      ASSERT_TRUE(db->insertRow(row).ok());
      ASSERT_TRUE(db->connection()
                      .execute("update data set Date = ?, Operator = ?, Laser = ?, Power = ?, Temperature = ? "
                               "where ID = ?",
                               {r.date, r.operatorName, r.laser, r.power, r.temperature, r.id})
                      .ok());
    }
  }
};

TEST_P(SearchTest, EachCriterionListsItsRowsThenClosesOrStaysOpenWhenEmpty) {
  addRows();
  for (const SearchCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // A fresh search dialog state and an open database for every case.
    if (!dlg->m_Database.isOpen()) openDatabase();
    ASSERT_EQ(Dnumber, 7);
    // All cases share one dialog object, so ticks from the previous case would otherwise add their
    // conditions to this one. Texts left in unticked boxes do not matter.
    for (int box : {ids::kCheckId, ids::kCheckName, ids::kCheckDate, ids::kCheckTime, ids::kCheckOperator,
                    ids::kCheckLaser, ids::kCheckPower, ids::kCheckTemperature})
      dlg->m_dlgSearch.setChecked(box, false);
    click(res::kIdcSearch);
    ASSERT_TRUE(dlg->m_dlgSearch.isVisible());
    c.fill(dlg->m_dlgSearch);
    prompts->messages.clear();
    press(dlg->m_dlgSearch, platform::kIdOk);
    const bool found = !c.expected.empty();
    EXPECT_EQ(messagesText(), found ? "" : "No record matches\n");

    std::vector<std::string> listed = listColumn(0);
    std::vector<std::string> expected = c.expected;
    if (!c.ordered) {
      std::sort(listed.begin(), listed.end());
      std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(listed, expected);
    // A search with hits closes both the dialog and the database, which is why the loop reopens
    // it. Without hits both stay open for another try, and the list is emptied.
    EXPECT_EQ(dlg->m_dlgSearch.isVisible(), !found);
    EXPECT_EQ(dlg->m_Database.isOpen(), !found);
    // Counts the rows of the table, not the hits, so a narrower listing leaves it at 7.
    EXPECT_EQ(Dnumber, 7);
    if (found && dlg->m_ListRecords->itemCount() > 0) {
      EXPECT_EQ(dlg->m_ListRecords->itemText(0, 25), "532");
    }
  }
}

TEST_P(SearchTest, ClosedDatabaseShowsTheOpenDialogAndAFailedQueryStillCloses) {
  click(res::kIdcSearch);
  EXPECT_EQ(dlg->Status(), "Prompt:Please open DB first");
  EXPECT_TRUE(dlg->m_dlgDBset.isVisible());
  EXPECT_FALSE(dlg->m_dlgSearch.isVisible());

  addRows();
  openDatabase();
  const int listedBefore = dlg->m_ListRecords->itemCount();
  // Dropped through the fixture's own connection while the window's stays open, so the next search
  // fails in the query itself. Unlike a search without hits, that failure closes dialog and
  // database and keeps the old listing.
  ASSERT_TRUE(db->connection().execute("drop table data").ok());
  click(res::kIdcSearch);
  press(dlg->m_dlgSearch, platform::kIdOk);
  ASSERT_EQ(prompts->messages.size(), 1u);
  EXPECT_EQ(dlg->m_ListRecords->itemCount(), listedBefore);
  EXPECT_FALSE(dlg->m_dlgSearch.isVisible());
  EXPECT_FALSE(dlg->m_Database.isOpen());
}

TEST_P(SearchTest, IdRangeComparesIdsAsNumbersOnEveryDataSource) {
  // Inserted out of order, so the expected order can only come from the query.
  for (const char* id : {"5", "45", "30", "3", "9", "10", "W1-5", "007", "3.5", "W2-40", "-6", "A-1-8"}) {
    DataRow row;
    row.id = id;
    ASSERT_TRUE(db->insertRow(row).ok());
  }
  struct Range {
    const char *from, *to;
    std::vector<std::string> expected;  // in descending order of the ID text
  };
  // A recorded ID counts by the number after its dash ("W1-5" as 5, "-6" as 6, "A-1-8" as 1),
  // any other by its leading number ("007" as 7).
  const Range ranges[] = {{"3", "9", {"W1-5", "9", "5", "3.5", "3", "007", "-6"}},
                          {"10", "45", {"W2-40", "45", "30", "10"}},
                          {"1", "1", {"A-1-8"}}};
  for (const Range& r : ranges) {
    SCOPED_TRACE(std::string(r.from) + ".." + r.to);
    // Each range finds rows and so closes the database; the first pass opens it too.
    if (!dlg->m_Database.isOpen()) openDatabase();
    click(res::kIdcSearch);
    dlg->m_dlgSearch.setChecked(ids::kCheckId, true);
    dlg->m_dlgSearch.setItemText(ids::kIdFrom, r.from);
    dlg->m_dlgSearch.setItemText(ids::kIdTo, r.to);
    press(dlg->m_dlgSearch, platform::kIdOk);
    EXPECT_TRUE(prompts->messages.empty()) << messagesText();
    EXPECT_EQ(listColumn(0), r.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, SearchTest, databaseBackends(), testsupport::backendParamName);

}  // namespace
