#include "platform/widgets/list_control.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace platform {
namespace {

// Cells can hold whole spectrum texts; the view shows only their beginning.
constexpr int kDisplayedCharacters = 200;

const std::string& emptyText() {
  static const std::string empty;
  return empty;
}

}  // namespace

int ListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(captions_.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const std::string& text = cell(index.row(), index.column());
  // The tooltip shows what the cell shows, whole: a narrow column cuts its text short.
  if (role == Qt::DisplayRole || (role == Qt::ToolTipRole && !text.empty())) {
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
  for (auto& row : rows_) row.insert(row.begin() + column, std::string());
  endInsertColumns();
}

int ListModel::insertRowAt(int row, const std::string& firstCell) {
  row = std::clamp(row, 0, static_cast<int>(rows_.size()));
  beginInsertRows({}, row, row);
  std::vector<std::string> cells(std::max<std::size_t>(captions_.size(), 1));
  cells[0] = firstCell;
  rows_.insert(rows_.begin() + row, std::move(cells));
  endInsertRows();
  return row;
}

int ListModel::appendRows(std::vector<std::vector<std::string>>& rows) {
  const int first = static_cast<int>(rows_.size());
  if (rows.empty()) return first;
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
  beginResetModel();
  rows_.clear();
  rows_.shrink_to_fit();
  endResetModel();
}

const std::string& ListModel::caption(int column) const {
  if (column < 0 || column >= static_cast<int>(captions_.size())) return emptyText();
  return captions_[column];
}

ListControl::ListControl(QWidget* parent) : QTableView(parent) {
  setModel(&model_);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(false);
  setShowGrid(false);
  setWordWrap(false);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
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
  int index = std::clamp(column, 0, model_.columnCount() - 1);
  setColumnWidth(index, widthPixels);
  return index;
}

int ListControl::columnCount() const { return model_.columnCount(); }

std::string ListControl::columnCaption(int column) const { return model_.caption(column); }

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

int ListControl::firstSelectedRow() const {
  if (!selectionModel()) return -1;
  int first = -1;
  for (const QModelIndex& i : selectionModel()->selectedRows()) {
    if (first < 0 || i.row() < first) first = i.row();
  }
  return first;
}

void ListControl::selectRow(int row) {
  if (row < 0 || row >= itemCount()) {
    clearSelection();
    return;
  }
  QTableView::selectRow(row);
}

std::pair<int, int> ListControl::hitTest(int x, int y) const {
  QModelIndex i = indexAt(QPoint(x, y));
  if (!i.isValid()) return {-1, columnAt(x)};
  return {i.row(), i.column()};
}

void ListControl::mouseReleaseEvent(QMouseEvent* event) {
  QTableView::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  auto [row, column] = hitTest(event->position().toPoint().x(), event->position().toPoint().y());
  emit clicked(row, column);
}

void ListControl::keyPressEvent(QKeyEvent* event) {
  emit keyPressed(event->key());
  const int before = currentIndex().row();
  QTableView::keyPressEvent(event);
  const int after = currentIndex().row();
  if (after >= 0 && after != before) emit keyboardRowChanged(after);
}

}  // namespace platform
