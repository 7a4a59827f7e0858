#include "platform/widgets/dialog.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QAbstractItemView>
#include <algorithm>
#include <climits>
#include <cctype>

#include "platform/widgets/dialog_layout.h"
#include "platform/widgets/dialog_style.h"
#include "platform/widgets/dialog_window.h"
#include "platform/widgets/group_box.h"
#include "platform/widgets/label.h"
#include "platform/widgets/list_control.h"
#include "platform/widgets/menu_bar.h"
#include "platform/widgets/picture_control.h"
#include "platform/widgets/progress.h"
#include "platform/widgets/shade_button.h"
#include "platform/widgets/tab_control.h"

namespace platform {
namespace {

// How a dialog is drawn: the font of its captions, and the dialog base units (the pixels of four
// horizontal and eight vertical dialog units) that lay out its controls.
struct DialogFace {
  QFont font;
  int baseUnitX = 0, baseUnitY = 0;
};

// The fonts dialog templates name are not installed here. Their base units are facts of those
// fonts (at 96 dots per inch SimSun 9 pt measures 6 x 12 pixels, MS Shell Dlg 8 pt 6 x 13), so the
// controls keep the size and place the templates give them; the installed stand-ins are chosen
// and sized so that every caption fits in those rectangles: WenQuanYi Zen Hei Sharp at 9 points
// (12 pixels, with the Chinese texts of the About box), DejaVu Sans Condensed at 7.5 points (its
// Latin letters are wider than those of the font it stands in for).
struct KnownFace {
  const char* face;
  int points;
  int baseUnitX, baseUnitY;
  double standInPoints;
  const char* standIns[3];
};
constexpr KnownFace kKnownFaces[] = {
    {"宋体", 9, 6, 12, 9.0, {"WenQuanYi Zen Hei Sharp", "WenQuanYi Zen Hei", "Noto Sans CJK SC"}},
    {"SimSun", 9, 6, 12, 9.0, {"WenQuanYi Zen Hei Sharp", "WenQuanYi Zen Hei", "Noto Sans CJK SC"}},
    {"MS Shell Dlg", 8, 6, 13, 7.5, {"DejaVu Sans Condensed", "DejaVu Sans", "Liberation Sans"}},
};

QFont installedFont(const QStringList& candidates, double points) {
  const QStringList installed = QFontDatabase::families();
  QFont font = QApplication::font();
  for (const QString& c : candidates) {
    if (installed.contains(c)) {
      font.setFamily(c);
      break;
    }
  }
  font.setPointSizeF(points);
  return font;
}

DialogFace dialogFace(const std::string& face, int points) {
  // Base units are pixels at 96 dots per inch; a screen with more logical dots per inch has more.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double scale = screen ? screen->logicalDotsPerInchY() / 96.0 : 1.0;
  for (const KnownFace& k : kKnownFaces) {
    if (face != k.face || points != k.points) continue;
    QStringList candidates;
    for (const char* c : k.standIns) candidates << c;
    return {installedFont(candidates, k.standInPoints), std::max(1, static_cast<int>(k.baseUnitX * scale + 0.5)),
            std::max(1, static_cast<int>(k.baseUnitY * scale + 0.5))};
  }
  // Any other face: its own metrics, as Windows derives them (the average width of the Latin
  // letters, and the character height).
  DialogFace d{installedFont({QString::fromStdString(face), "DejaVu Sans Condensed", "DejaVu Sans"}, points)};
  QFontMetrics metrics(d.font);
  d.baseUnitX = std::max(1, (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2);
  d.baseUnitY = std::max(1, metrics.height());
  return d;
}

// Marks the widgets that are controls of a dialog (and so carry its key filter).
constexpr const char* kControlProperty = "celvaneControl";
// The accessible name a control's template gives it.
constexpr const char* kTemplateNameProperty = "celvaneTemplateName";

int messageKey(const QKeyEvent* e) {
  switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return kKeyReturn;
    case Qt::Key_Escape: return kKeyEscape;
    default: break;
  }
  if (e->key() >= Qt::Key_0 && e->key() <= Qt::Key_9) return e->key();
  if (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) return e->key();
  return e->key();
}

// A combo box's template height is the height of the box with its list dropped: the closed box
// is one line high, and the list shows as many rows as fit in the rest.
void fitDropDown(QComboBox* box, int templateHeight) {
  const int closed = std::min(templateHeight, box->sizeHint().height());
  box->resize(box->width(), closed);
  const int row = std::max(1, box->view()->sizeHintForRow(0) > 0 ? box->view()->sizeHintForRow(0)
                                                                  : box->fontMetrics().height() + 2);
  box->setMaxVisibleItems(std::max(1, (templateHeight - closed) / row));
}

int parseDialogInt(const std::string& text, bool* ok) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  long long value = 0;
  std::size_t digits = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) {  // out of range: not a number a box holds
      if (ok) *ok = false;
      return 0;
    }
  }
  if (negative) value = -value;
  if (digits == 0 || value > INT_MAX || value < INT_MIN) {
    if (ok) *ok = false;
    return 0;
  }
  if (ok) *ok = true;
  return static_cast<int>(value);
}

}  // namespace

DialogWindow::DialogWindow(Dialog* dialog, QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), dialog_(dialog) {
  installEventFilter(this);
}

void DialogWindow::reject() { dialog_->dispatch(kIdCancel, Event::Clicked); }

void DialogWindow::accept() { dialog_->dispatch(kIdOk, Event::Clicked); }

bool DialogWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    // A key the control ignores travels on to the window, past this filter again; the dialog sees
    // it once, at the first of its widgets that receives it. (The window is the last stop.)
    if (watched == this) {
      bool seen = event == keySeenAtControl_;
      keySeenAtControl_ = nullptr;
      if (seen) return QDialog::eventFilter(watched, event);
    } else {
      keySeenAtControl_ = event;
    }
    bool dropped = false;
    dialog_->deliverKey({Message::Type::KeyDown, messageKey(static_cast<QKeyEvent*>(event))}, &dropped);
    if (dropped) return true;
  }
  return QDialog::eventFilter(watched, event);
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
  // The dialog keys were offered to the dialog before the control saw them; here they only
  // arrive when a control ignored them, and then they do nothing.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
    event->ignore();
    return;
  }
  QDialog::keyPressEvent(event);
}

void DialogWindow::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  QPoint client = dialog_->client_ ? dialog_->client_->mapToGlobal(QPoint(0, 0)) : pos();
  dialog_->OnMove(client.x(), client.y());
}

void DialogWindow::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  dialog_->layOut();
  dialog_->OnSize(isMinimized() ? 1 : 0, width(), height());
}

void DialogWindow::closeEvent(QCloseEvent* event) {
  // The close box is the dialog's Cancel; whether the window goes is up to its handler.
  event->ignore();
  dialog_->dispatch(kIdCancel, Event::Clicked);
}

void DialogWindow::paintEvent(QPaintEvent* event) {
  if (isMinimized()) {
    dialog_->OnPaintMinimized();
    return;
  }
  QDialog::paintEvent(event);
}

void DialogWindow::contextMenuEvent(QContextMenuEvent* event) {
  if (dialog_->systemMenu_.empty()) return;
  QMenu menu(this);
  for (const auto& [command, text] : dialog_->systemMenu_) {
    QAction* action = menu.addAction(QString::fromStdString(text));
    unsigned id = static_cast<unsigned>(command);
    connect(action, &QAction::triggered, this, [this, id] { dialog_->OnSysCommand(id, 0); });
  }
  menu.exec(event->globalPos());
}

Dialog::Dialog(const DialogTemplate& tpl, Dialog* owner) : tpl_(tpl), owner_(owner) {}

Dialog::~Dialog() {
  for (auto& [id, timer] : timers_) timer->stop();
  delete window_;
}

QDialog* Dialog::window() const { return window_; }

int Dialog::DoModal() {
  modal_ = true;
  build();
  OnInitDialog();
  placeOnScreen();
  modalResult_ = window_->exec();
  return modalResult_;
}

bool Dialog::Create() {
  modal_ = false;
  build();
  OnInitDialog();
  return true;
}

void Dialog::EndDialog(int result) {
  modalResult_ = result;
  if (!window_) return;
  if (modal_) {
    window_->endModal(result);
  } else {
    window_->hide();
  }
}

void Dialog::OnOK() { EndDialog(kIdOk); }

void Dialog::OnCancel() { EndDialog(kIdCancel); }

bool Dialog::PreTranslateMessage(const Message& message) { return dialogKey(message); }

bool Dialog::dialogKey(const Message& m) {
  if (m.type != Message::Type::KeyDown) return false;
  if (m.key == kKeyEscape) {
    dispatch(kIdCancel, Event::Clicked);
    return true;
  }
  if (m.key != kKeyReturn) return false;
  // Enter presses the focused push button, or else the default button.
  if (auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
      focused && window_ && window_->isAncestorOf(focused)) {
    focused->click();
    return true;
  }
  int defaultId = kIdOk;
  for (const ControlTemplate& c : tpl_.controls) {
    if (c.style & kDefault) defaultId = c.id;
  }
  dispatch(defaultId, Event::Clicked);
  return true;
}

void Dialog::deliverKey(const Message& m, bool* dropped) { *dropped = PreTranslateMessage(m); }

void Dialog::build() {
  if (window_) return;
  Qt::WindowFlags flags;
  if (tpl_.style & kBorderless) {
    flags = (owner_ ? Qt::Tool : Qt::Window) | Qt::FramelessWindowHint;
  } else {
    flags = Qt::Dialog | Qt::CustomizeWindowHint;
    if (tpl_.style & kCaption) flags |= Qt::WindowTitleHint;
    if (tpl_.style & kSysMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (tpl_.style & kMinimizeBox) flags |= Qt::WindowMinimizeButtonHint;
    if (tpl_.style & kMaximizeBox) flags |= Qt::WindowMaximizeButtonHint;
  }
  if (tpl_.style & kTopMost) flags |= Qt::WindowStaysOnTopHint;
  const bool page = isPage() && owner_->client_;
  window_ = new DialogWindow(this, page ? owner_->client_ : owner_ ? owner_->window() : nullptr, flags);
  if (page) {
    // A dialog is a top-level window unless told otherwise; a page is a plain child widget, and
    // stays hidden when its owner is shown until it is placed.
    window_->setWindowFlags(Qt::Widget);
    window_->hide();
  }
  window_->setModal(false);
  window_->setWindowTitle(QString::fromStdString(tpl_.caption));
  window_->setAccessibleName(QString::fromStdString(tpl_.caption));
  window_->setObjectName(QString("dialog_%1").arg(tpl_.id));
  const DialogFace face = dialogFace(tpl_.fontFace, tpl_.fontPoints);
  window_->setFont(face.font);
  baseUnitX_ = face.baseUnitX;
  baseUnitY_ = face.baseUnitY;

  client_ = new QWidget(window_);
  client_->setObjectName("client");
  client_->setGeometry(0, 0, dluToPixelsX(tpl_.width), dluToPixelsY(tpl_.height));
  layout_ = std::make_unique<DialogLayout>(client_->size(), tpl_.stretchX < 0 ? -1 : dluToPixelsX(tpl_.stretchX),
                                           tpl_.stretchY < 0 ? -1 : dluToPixelsY(tpl_.stretchY));
  window_->resize(client_->size());
  if (!isResizable()) window_->setFixedSize(client_->size());

  for (const ControlTemplate& c : tpl_.controls) createControl(c);
  if (isResizable() && !page) {
    window_->setMinimumSize(layout_->minimum());
    window_->setSizeGripEnabled(true);
  }
  // Group boxes are frames behind the controls they surround.
  for (QGroupBox* box : client_->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) box->lower();
  applyTabOrder();
}

void Dialog::createControl(const ControlTemplate& c) {
  const QString text = QString::fromStdString(c.text);
  QWidget* w = nullptr;
  const int id = c.id;
  switch (c.kind) {
    case ControlKind::PushButton:
    case ControlKind::ShadeButton: {
      QPushButton* b;
      if (c.kind == ControlKind::ShadeButton) {
        auto* shaded = new ShadeButton(client_);
        shaded->setMultiLine(c.style & kMultiLine);
        b = shaded;
      } else {
        b = new QPushButton(client_);
      }
      b->setText(text);
      b->setAutoDefault(false);
      if (!c.shortcut.empty()) b->setShortcut(QKeySequence(QString::fromStdString(c.shortcut)));
      QObject::connect(b, &QPushButton::clicked, window_, [this, id] { dispatch(id, Event::Clicked); });
      w = b;
      break;
    }
    case ControlKind::GroupBox: {
      auto* g = new GroupBox(text, client_);
      g->setAttribute(Qt::WA_TransparentForMouseEvents);
      g->setFocusPolicy(Qt::NoFocus);
      w = g;
      break;
    }
    case ControlKind::Label: {
      w = new Label(text, client_);
      break;
    }
    case ControlKind::Edit: {
      if (c.style & kMultiLine) {
        auto* e = new QPlainTextEdit(client_);
        e->setVerticalScrollBarPolicy(c.style & kVScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        // A template's multi-line box has no horizontal scroll bar: a line longer than the box
        // continues on the next row, so that every line can be read whole.
        e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        e->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        // In a dialog Tab goes on to the next control, as it does from a Windows edit box that
        // does not ask for tabs; the box holds no tabs of its own.
        e->setTabChangesFocus(true);
        e->setReadOnly(c.style & kReadOnly);
        w = e;
      } else {
        auto* e = new QLineEdit(client_);
        if (c.style & kPassword) e->setEchoMode(QLineEdit::Password);
        e->setReadOnly(c.style & kReadOnly);
        w = e;
      }
      break;
    }
    case ControlKind::List: {
      auto* l = new ListControl(client_);
      QObject::connect(l, &ListControl::clicked, window_,
                       [this, id](int row, int column) { dispatch(id, Event::Click, {row, column, 0}); });
      QObject::connect(l, &ListControl::keyPressed, window_,
                       [this, id](int key) { dispatch(id, Event::KeyDown, {-1, -1, key}); });
      QObject::connect(l, &ListControl::keyboardRowChanged, window_,
                       [this, id](int row) { dispatch(id, Event::RowChanged, {row, -1, 0}); });
      w = l;
      break;
    }
    case ControlKind::Tab: {
      auto* t = new TabControl(client_);
      QObject::connect(t, &TabControl::selectionChanged, window_, [this, id] { dispatch(id, Event::SelChange); });
      w = t;
      break;
    }
    case ControlKind::Radio:
    case ControlKind::CheckBox: {
      QAbstractButton* b = c.kind == ControlKind::Radio ? static_cast<QAbstractButton*>(new QRadioButton(text, client_))
                                                         : new QCheckBox(text, client_);
      b->setStyle(dialogButtonStyle());
      QObject::connect(b, &QAbstractButton::clicked, window_, [this, id] { dispatch(id, Event::Clicked); });
      w = b;
      break;
    }
    case ControlKind::ComboBox: {
      auto* box = new QComboBox(client_);
      box->setEditable(true);
      if (c.style & kSorted) box->setInsertPolicy(QComboBox::InsertAlphabetically);
      w = box;
      break;
    }
    case ControlKind::Picture:
      w = new PictureControl(client_);
      break;
    case ControlKind::Custom:
      w = new QWidget(client_);
      break;
  }
  w->setGeometry(dluToPixelsX(c.x), dluToPixelsY(c.y), dluToPixelsX(c.width), dluToPixelsY(c.height));
  if (auto* box = qobject_cast<QComboBox*>(w)) fitDropDown(box, dluToPixelsY(c.height));
  layout_->add(w, w->geometry());
  if (id >= 0) w->setObjectName(QString::number(id));
  QString name = QString::fromStdString(c.accessibleName);
  if (name.isEmpty() && c.kind != ControlKind::Label && c.kind != ControlKind::GroupBox && c.text.empty()) {
    // A control without a caption is named by the label before it, as screen readers do.
    for (auto it = tpl_.controls.begin(); &*it != &c; ++it)
      if (it->kind == ControlKind::Label && !it->text.empty()) name = QString::fromStdString(it->text);
  }
  if (!name.isEmpty()) w->setAccessibleName(name);
  w->setProperty(kTemplateNameProperty, name);
  w->installEventFilter(window_);
  w->setProperty(kControlProperty, true);
  if (c.style & kHidden) w->hide();
  if (id >= 0 && !items_.count(id)) items_[id] = w;
}

void Dialog::bind(int id, Event event, Handler handler) { handlers_[{id, event}] = std::move(handler); }

bool Dialog::dispatch(int id, Event event, const Notification& n) {
  // A handler's long loop is running: no second command may start under it (progress.h).
  if (LongWork::running()) {
    if (observer_) observer_(id, event, false);
    return false;
  }
  Notification saved = notification_;
  notification_ = n;
  bool handled = true;
  if (auto it = handlers_.find({id, event}); it != handlers_.end()) {
    it->second();
  } else if (event == Event::Clicked && id == kIdOk) {
    OnOK();
  } else if (event == Event::Clicked && id == kIdCancel) {
    OnCancel();
  } else {
    handled = false;
  }
  notification_ = saved;
  if (observer_) observer_(id, event, handled);
  return handled;
}

QWidget* Dialog::item(int id) const {
  auto it = items_.find(id);
  return it == items_.end() ? nullptr : it->second;
}

void Dialog::setItemText(int id, const std::string& text) {
  QWidget* w = item(id);
  QString t = QString::fromStdString(text);
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setText(t);
    e->setCursorPosition(0);
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    p->setPlainText(t.replace("\r\n", "\n"));
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    l->setText(t);
    // A label that shows messages is read out by its text, or by its own name while it is empty.
    l->setAccessibleName(t.isEmpty() ? l->property(kTemplateNameProperty).toString() : t);
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    b->setText(t);
    b->update();
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
    g->setTitle(t);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    c->setEditText(t);
  }
}

std::string Dialog::itemText(int id) const {
  QWidget* w = item(id);
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().toStdString();
  // Multi-line edit boxes hand out their lines with CR LF, as Windows edit controls do.
  if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText().replace("\n", "\r\n").toStdString();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text().toStdString();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text().toStdString();
  if (auto* g = qobject_cast<QGroupBox*>(w)) return g->title().toStdString();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText().toStdString();
  return {};
}

int Dialog::itemInt(int id, bool* ok) const { return parseDialogInt(itemText(id), ok); }

std::optional<int> Dialog::itemWholeNumber(int id) const {
  const std::string text = itemText(id);
  bool ok = false;
  const int value = parseDialogInt(text, &ok);
  if (!ok) return std::nullopt;
  // parseDialogInt stops at the first character after the digits: only blanks may follow.
  const std::size_t digitsEnd = text.find_first_of("0123456789") + 1;
  const std::size_t rest = text.find_first_not_of("0123456789", digitsEnd);
  if (rest != std::string::npos && text.find_first_not_of(" \t", rest) != std::string::npos) return std::nullopt;
  return value;
}

void Dialog::setItemInt(int id, int value) { setItemText(id, std::to_string(value)); }

void Dialog::showItem(int id, bool show) {
  if (QWidget* w = item(id)) w->setVisible(show);
}

bool Dialog::isItemVisible(int id) const {
  QWidget* w = item(id);
  return w && !w->isHidden();
}

bool Dialog::isChecked(int id) const {
  auto* b = qobject_cast<QAbstractButton*>(item(id));
  return b && b->isChecked();
}

void Dialog::setChecked(int id, bool checked) {
  if (auto* b = qobject_cast<QAbstractButton*>(item(id))) b->setChecked(checked);
}

ListControl* Dialog::list(int id) const { return qobject_cast<ListControl*>(item(id)); }
TabControl* Dialog::tab(int id) const { return qobject_cast<TabControl*>(item(id)); }
PictureControl* Dialog::picture(int id) const { return qobject_cast<PictureControl*>(item(id)); }
ShadeButton* Dialog::shadeButton(int id) const { return qobject_cast<ShadeButton*>(item(id)); }

void Dialog::attachControl(int id, QWidget* widget) {
  QWidget* placeholder = item(id);
  if (!placeholder || !widget || placeholder == widget) return;
  widget->setParent(client_);
  widget->setGeometry(placeholder->geometry());
  widget->setObjectName(QString::number(id));
  widget->setVisible(!placeholder->isHidden());
  widget->stackUnder(placeholder);
  widget->installEventFilter(window_);
  widget->setProperty(kControlProperty, true);
  items_[id] = widget;
  layout_->replace(placeholder, widget);
  delete placeholder;
  applyTabOrder();
}

void Dialog::applyTabOrder() {
  std::vector<QWidget*> order;
  const auto append = [&](int id) {
    QWidget* w = item(id);
    if (w && std::find(order.begin(), order.end(), w) == order.end()) order.push_back(w);
  };
  for (int id : tpl_.tabOrder) append(id);
  for (const ControlTemplate& c : tpl_.controls)
    if (c.id >= 0) append(c.id);
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void Dialog::followLayout(QWidget* widget) {
  if (layout_ && widget) layout_->add(widget, widget->geometry());
}

Rect Dialog::itemRect(int id) const {
  QWidget* w = item(id);
  if (!w) return {};
  QRect g = w->geometry();
  return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void Dialog::show() {
  if (!window_) return;
  window_->show();
  window_->raise();
}

void Dialog::hide() {
  if (window_) window_->hide();
}

bool Dialog::isVisible() const { return window_ && window_->isVisible(); }

Rect Dialog::windowRect() const {
  if (!window_) return {};
  QRect f = window_->frameGeometry();
  if (window_->parentWidget() && !window_->isWindow())
    f.moveTopLeft(window_->parentWidget()->mapToGlobal(f.topLeft()));
  return {f.left(), f.top(), f.left() + f.width(), f.top() + f.height()};
}

bool Dialog::isPage() const { return (tpl_.style & kBorderless) && owner_; }

void Dialog::moveTo(int x, int y) {
  if (window_) window_->move(x, y);
}

void Dialog::placeAt(int x, int y) {
  if (!window_) return;
  window_->move(x, y);
  window_->show();
  window_->raise();
}

void Dialog::placeOver(const Rect& r) {
  if (!window_) return;
  window_->setGeometry(r.left, r.top, r.width(), r.height());
  window_->show();
  window_->raise();
}

bool Dialog::isResizable() const { return (tpl_.style & kResizable) || tpl_.stretchX >= 0 || tpl_.stretchY >= 0; }

int Dialog::menuBarHeight() const { return menuBar_ ? menuBar_->height() : 0; }

void Dialog::layOut() {
  if (!window_ || !client_ || !isResizable()) return;
  const QSize client(window_->width(), window_->height() - menuBarHeight());
  if (menuBar_) menuBar_->resize(window_->width(), menuBar_->height());
  client_->resize(client);
  layout_->apply(client);
}

void Dialog::placeOnScreen() {
  if (!window_ || isPage()) return;
  const QScreen* screen = window_->screen() ? window_->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  if (tpl_.style & kResizable) {
    // The frame a window manager adds is known once the window is framed; before that, room for
    // a title bar and borders is left.
    QSize frame = window_->frameGeometry().size() - window_->size();
    if (frame.isEmpty()) frame = QSize(8, 32);
    const QSize room = area.size() - frame;
    const QSize fitted = window_->size().boundedTo(room).expandedTo(window_->minimumSize());
    if (fitted != window_->size()) window_->resize(fitted);
  }
  if (tpl_.style & kCentered) {
    const QSize outer = window_->frameGeometry().size().expandedTo(window_->size());
    const QPoint corner = area.center() - QPoint(outer.width() / 2, outer.height() / 2);
    window_->move(std::max(corner.x(), area.left()), std::max(corner.y(), area.top()));
  }
}

void Dialog::setFocus() {
  if (!window_) return;
  window_->activateWindow();
  window_->setFocus(Qt::OtherFocusReason);
}

std::string Dialog::caption() const { return window_ ? window_->windowTitle().toStdString() : tpl_.caption; }

void Dialog::setIcon(const char* const* xpm) {
  if (window_ && xpm) window_->setWindowIcon(QIcon(QPixmap(xpm)));
  if (auto* p = window_ ? window_->findChild<PictureControl*>() : nullptr; p && xpm && tpl_.id != 0) {
    // A dialog whose only unnamed picture is its icon (the About box) shows it there.
    if (p->objectName().isEmpty()) p->setImage(QPixmap(xpm).toImage());
  }
}

void Dialog::paintIconCentred(const char* const* xpm) {
  if (!window_ || !xpm) return;
  QPixmap icon(xpm);
  QPainter painter(window_);
  painter.fillRect(window_->rect(), window_->palette().window());
  painter.drawPixmap((window_->width() - icon.width() + 1) / 2, (window_->height() - icon.height() + 1) / 2, icon);
}

void Dialog::repaintNow() {
  if (window_) window_->repaint();
}

void Dialog::setMenu(const MenuTemplate& menu) {
  if (!window_) return;
  delete menuBar_;
  menuBar_ = buildMenuBar(menu, window_, [this](int command) { dispatch(command, Event::Command); });
  int barHeight = menuBar_->sizeHint().height();
  menuBar_->setGeometry(0, 0, client_->width(), barHeight);
  client_->move(0, barHeight);
  const QSize outer(client_->width(), client_->height() + barHeight);
  if (isResizable()) {
    window_->setMinimumSize(layout_->minimum() + QSize(0, barHeight));
    window_->resize(outer);
  } else {
    window_->setFixedSize(outer);
  }
  menuBar_->show();
}

bool Dialog::triggerMenuCommand(int command) {
  if (!menuBar_) return false;
  for (QAction* a : menuBar_->findChildren<QAction*>()) {
    if (a->data().isValid() && a->data().toInt() == command && !a->menu()) {
      a->trigger();
      return true;
    }
  }
  return false;
}

std::string Dialog::menuItemText(int command) const {
  if (!menuBar_) return {};
  for (QAction* a : menuBar_->findChildren<QAction*>()) {
    if (a->data().isValid() && a->data().toInt() == command && !a->menu()) return templateText(*a);
  }
  return {};
}

void Dialog::appendSystemMenuItem(const std::string& text, unsigned command) {
  systemMenu_[static_cast<int>(command)] = text;
}

bool Dialog::hasSystemMenu() const { return tpl_.style & kSysMenu; }

void Dialog::setTimer(int timerId, int milliseconds) {
  if (!window_) return;
  QTimer*& timer = timers_[timerId];
  if (!timer) {
    timer = new QTimer(window_);
    // No tick during a handler's long loop, as no tick reaches a window whose handler is busy.
    QObject::connect(timer, &QTimer::timeout, window_, [this, timerId] {
      if (!LongWork::running()) OnTimer(timerId);
    });
  }
  timer->start(milliseconds);
}

void Dialog::killTimer(int timerId) {
  if (auto it = timers_.find(timerId); it != timers_.end()) it->second->stop();
}

int Dialog::timerInterval(int timerId) const {
  auto it = timers_.find(timerId);
  return it != timers_.end() && it->second->isActive() ? it->second->interval() : 0;
}

int Dialog::dluToPixelsX(int dlu) const { return (dlu * baseUnitX_ + 2) / 4; }

int Dialog::dluToPixelsY(int dlu) const { return (dlu * baseUnitY_ + 4) / 8; }

}  // namespace platform
