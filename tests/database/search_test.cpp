// The record search "Select": which criterion filters, the order, and what happens to the dialog
// and the connection afterwards.

#include "database/search_dialog.h"
#include "database_window_fixture.h"

namespace {

using testsupport::DataRow;

namespace ids = res::search;

TEST(SearchQueryTest, LastCheckedOfNameIdAndTimeFiltersAndIdOrders) {
  platform::Connection closed;  // a closed connection leaves identifiers unquoted
  SearchCriteria c;
  EXPECT_EQ(buildSearchQuery(c, closed).sql(), "select * from data");
  c.byName = true;
  c.name = "x' or '1'='1";
  ListingQuery q = buildSearchQuery(c, closed);
  EXPECT_EQ(q.sql(), "select * from data where Name = ?");
  ASSERT_EQ(q.params.size(), 1u);
  EXPECT_EQ(q.params[0].text(), c.name);
  c.byId = true;
  c.idFrom = 3;
  c.idTo = -9;
  q = buildSearchQuery(c, closed);
  EXPECT_EQ(q.sql(),
            "select * from data where CAST(ID AS DOUBLE)<=-9 and CAST(ID AS DOUBLE)>=3 order by ID desc");
  EXPECT_TRUE(q.params.empty());
  c.byTime = true;
  c.timeFrom = 2.9;
  c.timeTo = 10.7;
  EXPECT_EQ(buildSearchQuery(c, closed).sql(),
            "select * from data where Acquisition time<=10 and Acquisition time>=2 order by ID desc");
}

struct SearchCase {
  const char* name;
  std::function<void(DBsearch&)> fill;
  std::vector<std::string> expected;  // IDs in list order; empty: no rows
  bool ordered;                       // whether the list order is fixed by the query
};

// Rows: ID, name, acquisition time.
const std::tuple<const char*, const char*, double> kRows[] = {
    {"1", "E. coli", 1.5}, {"3", "O'Neil", 2},     {"5", "E. coli", 10},   {"7", "B. subtilis", 10.5},
    {"9", "O'Neil", 11},   {"12", "E. coli", 4.0}, {"W1-4", "E. coli", 3},
};

void check(DBsearch& d, int box) { d.setChecked(box, true); }

const SearchCase kCases[] = {
    {"NothingChecked", [](DBsearch&) {}, {"1", "3", "5", "7", "9", "12", "W1-4"}, false},
    {"IdRange",
     [](DBsearch& d) {
       check(d, ids::kCheckId);
       d.setItemText(ids::kIdFrom, "3");
       d.setItemText(ids::kIdTo, "9");
     },
     {"9", "7", "5", "3"}, true},
    {"IdRangeBackwards",
     [](DBsearch& d) {
       check(d, ids::kCheckId);
       d.setItemText(ids::kIdFrom, "9");
       d.setItemText(ids::kIdTo, "3");
     },
     {}, true},
    {"NameAndId",
     [](DBsearch& d) {
       check(d, ids::kCheckName);
       d.setItemText(ids::kName, "O'Neil");
       check(d, ids::kCheckId);
       d.setItemText(ids::kIdFrom, "5");
       d.setItemText(ids::kIdTo, "7");
     },
     {"7", "5"}, true},
    {"IdAndTime",
     [](DBsearch& d) {
       check(d, ids::kCheckId);
       d.setItemText(ids::kIdFrom, "100");
       d.setItemText(ids::kIdTo, "200");
       check(d, ids::kCheckTime);
       d.setItemText(ids::kTimeFrom, "2.9");
       d.setItemText(ids::kTimeTo, "10.7");
     },
     {"W1-4", "5", "3", "12"}, true},
    {"TimeCutToWholeNumbers",
     [](DBsearch& d) {
       check(d, ids::kCheckTime);
       d.setItemText(ids::kTimeFrom, "2.9");
       d.setItemText(ids::kTimeTo, "10.7");
     },
     {"3", "5", "12", "W1-4"}, false},
    {"QuotedName",
     [](DBsearch& d) {
       check(d, ids::kCheckName);
       d.setItemText(ids::kName, "O'Neil");
     },
     {"3", "9"}, false},
    {"UnreadCriteria",
     [](DBsearch& d) {
       for (int box : {ids::kCheckDate, ids::kCheckOperator, ids::kCheckLaser, ids::kCheckPower,
                       ids::kCheckTemperature})
         check(d, box);
       d.setItemText(ids::kDateFrom, "2020");
       d.setItemText(ids::kOperator, "nobody");
       d.setItemText(ids::kPowerTo, "1");
     },
     {"1", "3", "5", "7", "9", "12", "W1-4"}, false},
};

class SearchTest : public DatabaseWindowTest {
 protected:
  void addRows() {
    for (const auto& [id, name, time] : kRows) {
      DataRow row;
      row.id = id;
      row.name = name;
      row.acquisitionTime = time;
      ASSERT_TRUE(db->insertRow(row).ok());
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
    for (int box : {ids::kCheckId, ids::kCheckName, ids::kCheckDate, ids::kCheckTime, ids::kCheckOperator,
                    ids::kCheckLaser, ids::kCheckPower, ids::kCheckTemperature})
      dlg->m_dlgSearch.setChecked(box, false);
    click(res::kIdcSearch);
    ASSERT_TRUE(dlg->m_dlgSearch.isVisible());
    c.fill(dlg->m_dlgSearch);
    press(dlg->m_dlgSearch, platform::kIdOk);
    EXPECT_TRUE(prompts->messages.empty()) << messagesText();

    std::vector<std::string> listed = listColumn(0);
    std::vector<std::string> expected = c.expected;
    if (!c.ordered) {
      std::sort(listed.begin(), listed.end());
      std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(listed, expected);
    const bool found = !c.expected.empty();
    EXPECT_EQ(dlg->m_dlgSearch.isVisible(), !found);
    EXPECT_EQ(dlg->m_Database.isOpen(), !found);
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
  ASSERT_TRUE(db->connection().execute("drop table data").ok());
  click(res::kIdcSearch);
  press(dlg->m_dlgSearch, platform::kIdOk);
  ASSERT_EQ(prompts->messages.size(), 1u);
  EXPECT_EQ(dlg->m_ListRecords->itemCount(), listedBefore);
  EXPECT_FALSE(dlg->m_dlgSearch.isVisible());
  EXPECT_FALSE(dlg->m_Database.isOpen());
}

TEST_P(SearchTest, IdRangeComparesIdsAsNumbersOnEveryDataSource) {
  for (const char* id : {"5", "45", "30", "3", "9", "10", "W1-5", "007", "3.5"}) {
    DataRow row;
    row.id = id;
    ASSERT_TRUE(db->insertRow(row).ok());
  }
  struct Range {
    const char *from, *to;
    std::vector<std::string> expected;  // in descending order of the ID text
  };
  // A text ID counts by its leading number: "007" is 7, "W1-5" is 0.
  const Range ranges[] = {{"3", "9", {"9", "5", "3.5", "3", "007"}},
                          {"10", "45", {"45", "30", "10"}},
                          {"0", "0", {"W1-5"}}};
  for (const Range& r : ranges) {
    SCOPED_TRACE(std::string(r.from) + ".." + r.to);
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
