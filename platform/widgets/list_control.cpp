/*
 * Shows rows of texts in a table that the user can sort without changing the row numbers the
 * program uses. ListModel stores the texts, SortedRows orders them with sortsBefore, and
 * ListControl is the view on top of that proxy. Two kinds of row number therefore meet here: rows
 * of the model, used in the public methods and signals, and rows as shown, used by Qt's view
 * calls. shownRow and rowShownAt translate between them, and a row number has to pass through one
 * of them whenever it crosses that border.
 */
#include "platform/widgets/list_control.h"

#include <QHeaderView>
#include <QStyle>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/widgets/paths.h"

namespace platform {
namespace {

// Cells can hold whole spectrum texts; the view shows only their beginning.
constexpr int kDisplayedCharacters = 200;

// cell and caption return references, so their out-of-range answer must be a string that outlives
// the call.
const std::string& emptyText() {
  static const std::string empty;
  return empty;
}

// Rows whose texts the columns are fitted to: enough for a screenful and more, so fitting a
// listing of thousands of rows stays quick.
constexpr int kFittedRows = 200;

// The whole text as a number, when it is one (blanks around it allowed).
bool wholeNumber(const std::string& text, double* value) {
  const char* begin = text.c_str();
  char* end = nullptr;
  *value = std::strtod(begin, &end);
  // strtod converted nothing, as with an empty text or a word. A text such as "12 " passes the
  // check below, while "12a" fails at the "a".
  if (end == begin) return false;
  while (*end == ' ' || *end == '\t') ++end;
  return *end == '\0';
}

}  // namespace

bool sortsBefore(const std::string& a, const std::string& b) {
  double x = 0, y = 0;
  // Numbers of equal value go on to the text comparison, so "1" and "1.0" still get a fixed order:
  // "1" comes first, as the text that ends earlier.
  if (wholeNumber(a, &x) && wholeNumber(b, &y) && x != y) return x < y;
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const auto ca = static_cast<unsigned char>(a[i]), cb = static_cast<unsigned char>(b[j]);
    if (std::isdigit(ca) && std::isdigit(cb)) {
      // Two runs of digits: the shorter one without its leading zeros is the smaller number.
      std::size_t ea = i, eb = j;
      while (ea < a.size() && std::isdigit(static_cast<unsigned char>(a[ea]))) ++ea;
      while (eb < b.size() && std::isdigit(static_cast<unsigned char>(b[eb]))) ++eb;
      std::size_t sa = i, sb = j;
      while (sa + 1 < ea && a[sa] == '0') ++sa;
      while (sb + 1 < eb && b[sb] == '0') ++sb;
      // In "W1-9" and "W1-10" the runs "1" are equal, then "9" has one digit against two and sorts
      // first. Comparing lengths and then digits needs no conversion to an integer, so a run of
      // any length can't overflow. The loops above keep a run's last digit, so "000" counts as
      // "0".
      if (ea - sa != eb - sb) return ea - sa < eb - sb;
      const int order = a.compare(sa, ea - sa, b, sb, eb - sb);
      if (order != 0) return order < 0;
      i = ea;
      j = eb;
      continue;
    }
    const int la = std::tolower(ca), lb = std::tolower(cb);
    if (la != lb) return la < lb;
    ++i;
    ++j;
  }
  // One text ended first, and it sorts before the longer one.
  if (i < a.size() || j < b.size()) return j < b.size() && i >= a.size();
  // Both texts are used up, so they differ at most in case or leading zeros. The byte comparison
  // settles those: "W01" comes before "W1", and identical texts give false, as a strict ordering
  // requires.
  return a < b;
}

// Compares the stored texts instead of what data returns, so neither the shortening nor the
// readable form of paths affects the order. The cast relies on the source model being a ListModel,
// as the ListControl constructor sets it.
bool SortedRows::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  const auto* rows = static_cast<const ListModel*>(sourceModel());
  return sortsBefore(rows->cell(left.row(), left.column()), rows->cell(right.row(), right.column()));
}

// A table's cells have no children, so a valid parent has no rows.
int ListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(captions_.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const std::string& stored = cell(index.row(), index.column());
  std::string readable;
  if (pathColumns_.count(index.column())) readable = readablePath(stored);
  // Refers to one of the two strings without copying it; readable is declared outside the if so
  // that it lives as long as this reference.
  const std::string& text = pathColumns_.count(index.column()) ? readable : stored;
  // The tooltip shows what the cell shows, whole: a narrow column cuts its text short.
  if (role == Qt::DisplayRole || (role == Qt::ToolTipRole && !text.empty())) {
    // The text is cut before the replacements and the conversion, so a very long cell costs these
    // steps only its beginning. Line breaks and tabs become blanks to keep the cell on one line.
    std::string shown = text.substr(0, kDisplayedCharacters);
    std::replace(shown.begin(), shown.end(), '\r', ' ');
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    std::replace(shown.begin(), shown.end(), '\t', ' ');
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
  }
  if (role == Qt::AccessibleTextRole) return QString::fromUtf8(text.substr(0, kDisplayedCharacters));
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= static_cast<int>(captions_.size()))
    return {};
  if (role == Qt::DisplayRole) return QString::fromStdString(captions_[section]);
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

void ListModel::insertColumnAt(int column, const std::string& caption) {
  column = std::clamp(column, 0, static_cast<int>(captions_.size()));
  beginInsertColumns({}, column, column);
  captions_.insert(captions_.begin() + column, caption);
  // Each row gets an empty cell at the same place, which keeps the cells lined up with the
  // captions. The begin and end calls around the change keep the proxy's row and column mapping in
  // step.
  for (auto& row : rows_) row.insert(row.begin() + column, std::string());
  endInsertColumns();
}

int ListModel::insertRowAt(int row, const std::string& firstCell) {
  row = std::clamp(row, 0, static_cast<int>(rows_.size()));
  beginInsertRows({}, row, row);
  // At least one cell, even before any column exists, because the first cell is written next.
  std::vector<std::string> cells(std::max<std::size_t>(captions_.size(), 1));
  cells[0] = firstCell;
  rows_.insert(rows_.begin() + row, std::move(cells));
  endInsertRows();
  return row;
}

int ListModel::appendRows(std::vector<std::vector<std::string>>& rows) {
  const int first = static_cast<int>(rows_.size());
  // An empty range can't be announced: the last row given to beginInsertRows would lie before the
  // first.
  if (rows.empty()) return first;
  // The range includes its last row: with 10 rows present and 3 to add, it runs from 10 to 12. One
  // announcement covers the whole batch, so the proxy and the view update once.
  beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
  const std::size_t columns = std::max<std::size_t>(captions_.size(), 1);
  for (std::vector<std::string>& cells : rows) {
    cells.resize(columns);
    rows_.push_back(std::move(cells));
  }
  endInsertRows();
  rows.clear();
  return first;
}

bool ListModel::setCell(int row, int column, const std::string& text) {
  if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 ||
      column >= static_cast<int>(rows_[row].size()))
    return false;
  rows_[row][column] = text;
  QModelIndex i = index(row, column);
  // The proxy listens to this signal. While the list is sorted by this column, the row may move at
  // once, so a shown position taken before the change may no longer hold.
  emit dataChanged(i, i, {Qt::DisplayRole});
  return true;
}

const std::string& ListModel::cell(int row, int column) const {
  if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 ||
      column >= static_cast<int>(rows_[row].size()))
    return emptyText();
  return rows_[row][column];
}

bool ListModel::removeRowAt(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return false;
  beginRemoveRows({}, row, row);
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
  return true;
}

void ListModel::clear() {
  // A reset drops the rows in one step; the captions and columns stay.
  beginResetModel();
  rows_.clear();
  rows_.shrink_to_fit();
  endResetModel();
}

void ListModel::setCaption(int column, const std::string& caption) {
  if (column < 0 || column >= static_cast<int>(captions_.size())) return;
  captions_[column] = caption;
  emit headerDataChanged(Qt::Horizontal, column, column);
}

const std::string& ListModel::caption(int column) const {
  if (column < 0 || column >= static_cast<int>(captions_.size())) return emptyText();
  return captions_[column];
}

ListControl::ListControl(QWidget* parent) : QTableView(parent) {
  sorted_.setSourceModel(&model_);
  setModel(&sorted_);
  // Unsorted until a header is clicked: the rows as they were added.
  horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  horizontalHeader()->setSortIndicatorShown(true);
  // Enabling sorting sorts at once by the header's current indicator, so the indicator must
  // already be at -1 here for the list to start unsorted.
  setSortingEnabled(true);
  horizontalHeader()->setResizeContentsPrecision(kFittedRows);
  // Each start of a running timer restarts it, so a burst of row and cell changes leads to one
  // fitting, once control is back in the event loop.
  fitTimer_.setSingleShot(true);
  fitTimer_.setInterval(0);
  connect(&fitTimer_, &QTimer::timeout, this, &ListControl::fitColumnsToContents);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(false);
  setShowGrid(false);
  setWordWrap(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A list is one stop of the Tab order, as a list view is: the arrow keys move from row to row,
  // and Tab goes on to the next control instead of from cell to cell of every row.
  setTabKeyNavigation(false);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setTextElideMode(Qt::ElideRight);
  // A double-click on a column divider fits the column to its contents: QTableView connects the
  // header's handle double-click to resizeColumnToContents while the column is resized by hand.
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
}

int ListControl::insertColumn(int column, const std::string& caption, int widthPixels) {
  model_.insertColumnAt(column, caption);
  // Gives the index the model used: with 3 columns, a request for 9 is clamped to 3 there, and
  // with 4 columns now present it is clamped to 3 here too.
  int index = std::clamp(column, 0, model_.columnCount() - 1);
  setColumnWidth(index, widthPixels);
  // Kept in column order, since fitColumnsToContents takes these widths as lower limits.
  givenWidths_.insert(givenWidths_.begin() + std::min<std::size_t>(index, givenWidths_.size()), widthPixels);
  return index;
}

void ListControl::setPathColumn(int column) {
  model_.setPathColumn(column);
  // The model emits no signal when a column becomes a path column, so the repaint is requested
  // here.
  viewport()->update();
}

void ListControl::setFitColumnsToContents(bool on) {
  const auto schedule = [this] { fitTimer_.start(); };
  if (!on) {
    // Removes just the connections made below. The view's own connections come from the proxy, and
    // the proxy's have the proxy as receiver, so both stay.
    disconnect(&model_, nullptr, this, nullptr);
    return;
  }
  connect(&model_, &QAbstractItemModel::rowsInserted, this, schedule);
  connect(&model_, &QAbstractItemModel::dataChanged, this, schedule);
  connect(&model_, &QAbstractItemModel::modelReset, this, schedule);
}

int ListControl::contentWidth(int column) const {
  return std::max(sizeHintForColumn(column), horizontalHeader()->sectionSizeHint(column));
}

void ListControl::fitColumnsToContents() {
  for (int c = 0; c < columnCount(); ++c) {
    const int content = contentWidth(c);
    const int given = c < static_cast<int>(givenWidths_.size()) ? givenWidths_[c] : 0;
    // The limit applies to the content, not to the given width: content of 500 is held to 320, but
    // a column given 400 stays at 400.
    setColumnWidth(c, std::max(given, std::min(content, kMaxFittedWidth)));
  }
}

void ListControl::fitColumnsAround(int stretch) {
  int others = 0;
  for (int c = 0; c < columnCount(); ++c) {
    if (c == stretch) continue;
    const int content = contentWidth(c);
    setColumnWidth(c, content);
    others += content;
  }
  // In a viewport of 300 pixels with 220 taken by the others, the stretched column gets 80. When
  // the others need more than the viewport, it gets the header's minimum.
  if (stretch >= 0 && stretch < columnCount())
    setColumnWidth(stretch, std::max(horizontalHeader()->minimumSectionSize(), viewport()->width() - others));
}

int ListControl::cellWidth(const std::string& text) const {
  // The cell's own margins on either side of the text, as the view's delegate draws it.
  const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 8;
  return fontMetrics().horizontalAdvance(QString::fromStdString(text)) + margins;
}

// From a model row to its place on screen; -1 when the row doesn't exist.
int ListControl::shownRow(int row) const {
  const QModelIndex shown = sorted_.mapFromSource(model_.index(row, 0));
  return shown.isValid() ? shown.row() : -1;
}

// The reverse of shownRow, also with -1 for a place that doesn't exist.
int ListControl::rowShownAt(int shown) const {
  const QModelIndex row = sorted_.mapToSource(sorted_.index(shown, 0));
  return row.isValid() ? row.row() : -1;
}

std::vector<int> ListControl::rowsAsShown() const {
  std::vector<int> rows;
  rows.reserve(static_cast<std::size_t>(itemCount()));
  // The proxy only sorts and has no filter set, so it shows as many rows as the model holds.
  for (int shown = 0; shown < itemCount(); ++shown) rows.push_back(rowShownAt(shown));
  return rows;
}

QRect ListControl::cellRect(int row, int column) const {
  // Only the row needs translating, as the proxy leaves the columns in place. A row out of range
  // gives an invalid index and so an empty rectangle.
  return visualRect(sorted_.index(shownRow(row), column));
}

int ListControl::columnCount() const { return model_.columnCount(); }

std::string ListControl::columnCaption(int column) const { return model_.caption(column); }

void ListControl::setColumnCaption(int column, const std::string& caption) { model_.setCaption(column, caption); }

int ListControl::columnWidthPixels(int column) const { return columnWidth(column); }

int ListControl::insertItem(int row, const std::string& text) { return model_.insertRowAt(row, text); }

int ListControl::appendRows(std::vector<std::vector<std::string>>& rows) { return model_.appendRows(rows); }

bool ListControl::setItemText(int row, int column, const std::string& text) {
  return model_.setCell(row, column, text);
}

std::string ListControl::itemText(int row, int column) const { return model_.cell(row, column); }

int ListControl::itemCount() const { return model_.rowCount(); }

bool ListControl::deleteItem(int row) { return model_.removeRowAt(row); }

void ListControl::deleteAllItems() { model_.clear(); }

void ListControl::setFullRowSelect(bool on) { fullRow_ = on; }

// The lowest row number among the selected, which in a sorted list need not be the topmost on
// screen.
int ListControl::firstSelectedRow() const {
  const std::vector<int> rows = selectedRows();
  return rows.empty() ? -1 : rows.front();
}

std::vector<int> ListControl::selectedRows() const {
  std::vector<int> rows;
  if (!selectionModel()) return rows;
  for (const QModelIndex& i : selectionModel()->selectedRows()) rows.push_back(rowShownAt(i.row()));
  // Sorted after the translation, because the order on screen says nothing about the order of the
  // model's rows.
  std::sort(rows.begin(), rows.end());
  return rows;
}

void ListControl::selectRow(int row) {
  // A row out of range, such as -1, removes the selection.
  if (row < 0 || row >= itemCount()) {
    clearSelection();
    return;
  }
  QTableView::selectRow(shownRow(row));
}

std::pair<int, int> ListControl::hitTest(int x, int y) const {
  QModelIndex i = indexAt(QPoint(x, y));
  // Beside or below the rows the column can still be known, so it is reported with row -1.
  if (!i.isValid()) return {-1, columnAt(x)};
  return {rowShownAt(i.row()), i.column()};
}

void ListControl::mouseReleaseEvent(QMouseEvent* event) {
  // The base class goes first, so that receivers of clicked find the selection as the mouse left
  // it.
  QTableView::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  auto [row, column] = hitTest(event->position().toPoint().x(), event->position().toPoint().y());
  emit clicked(row, column);
}

void ListControl::keyPressEvent(QKeyEvent* event) {
  // Sent before the table handles the key, so receivers still see the old current row.
  emit keyPressed(event->key());
  const int before = currentIndex().row();
  QTableView::keyPressEvent(event);
  const int after = currentIndex().row();
  // Both numbers are places on screen, and only the one sent is translated. A key that leaves the
  // current row where it was, such as Up on the first row, sends nothing.
  if (after >= 0 && after != before) emit keyboardRowChanged(rowShownAt(after));
}

}  // namespace platform
