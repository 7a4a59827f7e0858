#pragma once
// The list control in report view, as a Qt model/view table: columns with captions and widths,
// rows of cell texts, full-row selection. A cell's text is its tooltip, and a double-click on a
// column divider fits the column to its contents. The model holds the texts, so thousands of rows with
// long cells (spectrum texts) stay fast to add, scroll and read.
//
// A click on a column's header sorts the rows shown by that column (again: the other way round),
// numbers by their value and texts with their digits read as numbers ("W1-9" before "W1-10").
// The program's rows keep their own order: every row number below is the row's place among the
// rows as they were added, whatever order the list shows them in.

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <set>
#include <string>
#include <vector>

namespace platform {

class ListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  void insertColumnAt(int column, const std::string& caption);
  int insertRowAt(int row, const std::string& firstCell);
  bool setCell(int row, int column, const std::string& text);
  // Moves `rows` in after the last row, each cut or padded to one text per column (at least one).
  int appendRows(std::vector<std::vector<std::string>>& rows);
  const std::string& cell(int row, int column) const;
  bool removeRowAt(int row);
  void clear();
  const std::string& caption(int column) const;
  void setCaption(int column, const std::string& caption);
  void setPathColumn(int column) { pathColumns_.insert(column); }

 private:
  std::set<int> pathColumns_;  // shown readable
  std::vector<std::string> captions_;
  std::vector<std::vector<std::string>> rows_;  // each row has one text per column
};

// The rows in the order the header asks for.
class SortedRows : public QSortFilterProxyModel {
  Q_OBJECT
 protected:
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

// Whether `a` sorts before `b`: both numbers, by value; otherwise runs of digits by their value
// and the rest without regard to case, then byte by byte.
bool sortsBefore(const std::string& a, const std::string& b);

class ListControl : public QTableView {
  Q_OBJECT
 public:
  explicit ListControl(QWidget* parent = nullptr);

  // Adds a left-aligned column `caption` of `widthPixels` at `column`; returns its index.
  int insertColumn(int column, const std::string& caption, int widthPixels);
  int columnCount() const;
  std::string columnCaption(int column) const;
  void setColumnCaption(int column, const std::string& caption);
  int columnWidthPixels(int column) const;

  // Inserts a row at `row` (clamped to the end) whose first cell is `text`; returns its index.
  int insertItem(int row, const std::string& text);
  // Adds `rows` after the last row in one step, their texts moved in (the vector is left empty):
  // each row is cut or padded to the columns, and keeps at least its first cell. Returns the index
  // of the first row added. Much cheaper than a row and its cells at a time for long listings.
  int appendRows(std::vector<std::vector<std::string>>& rows);
  // Sets cell (row, column); false when either is out of range.
  bool setItemText(int row, int column, const std::string& text);
  // Cell text; empty when out of range.
  std::string itemText(int row, int column) const;
  int itemCount() const;
  bool deleteItem(int row);
  void deleteAllItems();

  // Column `column` holds paths: shown readable (readablePath of paths.h), read back as they were
  // set.
  void setPathColumn(int column);
  // With `on`, the columns widen to their contents (never below the width they were given, nor
  // past kMaxFittedWidth) whenever rows come or change.
  void setFitColumnsToContents(bool on);
  // Fits the columns now.
  void fitColumnsToContents();
  // Sizes every column but `stretch` to its widest text, heading included, and gives `stretch`
  // the room left in the viewport (at least the header's least section), so that a narrow list
  // shows the other columns whole and the stretched one as far as it can.
  void fitColumnsAround(int stretch);
  static constexpr int kMaxFittedWidth = 320;
  // The pixels `text` takes in a cell (for sizing a column to the texts it will hold).
  int cellWidth(const std::string& text) const;

  void setFullRowSelect(bool on);
  bool fullRowSelect() const { return fullRow_; }
  // The first selected row, or -1.
  int firstSelectedRow() const;
  // Every selected row, in ascending order.
  std::vector<int> selectedRows() const;
  void selectRow(int row);

  // Every row, in the order the list shows them.
  std::vector<int> rowsAsShown() const;
  // The row and column at a point of the viewport (-1 when not on a row).
  std::pair<int, int> hitTest(int x, int y) const;
  // The rectangle, in viewport pixels, where cell (row, column) is shown.
  QRect cellRect(int row, int column) const;

 signals:
  // A mouse click anywhere in the list (row -1 below the last row).
  void clicked(int row, int column);
  void keyPressed(int key);
  // The keyboard made `row` the current row (arrow keys, Page Up and Down).
  void keyboardRowChanged(int row);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int shownRow(int row) const;
  int rowShownAt(int shown) const;
  // The width column `column` needs for its widest text, its heading included.
  int contentWidth(int column) const;

  ListModel model_;
  SortedRows sorted_;
  std::vector<int> givenWidths_;
  QTimer fitTimer_;
  bool fullRow_ = false;
};

}  // namespace platform
