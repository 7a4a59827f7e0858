#pragma once
// A dialog built from a template (dialog_template.h): its numbered controls, a command table
// that binds (control id, event) to a handler, numbered window timers, and the overridable
// window handlers of a dialog-based program. Modal (DoModal) and modeless (Create, then
// show/hide) dialogs are the same class.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/widgets/dialog_template.h"

class QWidget;
class QDialog;
class QTimer;
class QMenuBar;

namespace platform {

class ListControl;
class TabControl;
class PictureControl;
class ShadeButton;
class DialogWindow;
class DialogLayout;

// Virtual-key codes of the two dialog keys.
constexpr int kKeyReturn = 13;
constexpr int kKeyEscape = 27;

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

// What a handler may ask about the notification it is handling.
struct Notification {
  int row = -1;     // list click: the row under the pointer, -1 below the last row
  int column = -1;  // list click: the column under the pointer
  int key = 0;      // key down: the virtual-key code
};

enum class Event {
  Clicked,    // a button was pressed
  SelChange,  // a tab control's selection changed (by the user)
  Click,      // a mouse click in a list control
  KeyDown,    // a key pressed in a list control
  RowChanged, // the keyboard moved a list control to another row (notification's row)
  Command,    // a menu command
};

// A message seen before it reaches its control (PreTranslateMessage).
struct Message {
  enum class Type { KeyDown };
  Type type = Type::KeyDown;
  int key = 0;  // virtual-key code: kKeyReturn, kKeyEscape, 'A'..'Z', '0'..'9', or a Qt key
};

// True for a key-down of Enter or Esc, the keys a dialog takes for its default and Cancel buttons.
inline bool isDialogKey(const Message& m) {
  return m.type == Message::Type::KeyDown && (m.key == kKeyReturn || m.key == kKeyEscape);
}

class Dialog {
 public:
  using Handler = std::function<void()>;

  // One row of a command table: a control or command id, an event and a member handler.
  template <class D>
  struct CommandEntry {
    int id;
    Event event;
    void (D::*handler)();
    const char* name;  // the handler's name, for reports
  };

  // `tpl` must outlive the dialog. `owner` (may be null) owns the window: a modeless dialog stays
  // above its owner. A borderless template with an owner makes a page: a child of the owner's
  // client area, placed in client pixels, so that no window manager's frame moves it.
  explicit Dialog(const DialogTemplate& tpl, Dialog* owner = nullptr);
  virtual ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Builds the window and runs the modal loop until EndDialog; returns its result.
  int DoModal();
  // Builds the window hidden (a modeless dialog or page); runs OnInitDialog. True when built.
  bool Create();
  // Ends a modal loop with `result`; hides a modeless dialog.
  void EndDialog(int result);
  bool isCreated() const { return window_ != nullptr; }

  // Overridables, called on the user-interface thread.
  virtual bool OnInitDialog() { return true; }
  virtual void OnOK();      // default: EndDialog(kIdOk)
  virtual void OnCancel();  // default: EndDialog(kIdCancel)
  virtual void OnTimer(int timerId) { (void)timerId; }
  virtual void OnMove(int x, int y) { (void)x, (void)y; }
  virtual void OnSize(int type, int cx, int cy) { (void)type, (void)cx, (void)cy; }
  virtual void OnSysCommand(unsigned id, long param) { (void)id, (void)param; }
  // Called to paint a minimised window's client area; the default paints nothing.
  virtual void OnPaintMinimized() {}
  // Sees every key press of the dialog and its controls before they do. Return true to drop the
  // message. The base implementation gives Enter to the default button (or OnOK) and Esc to
  // OnCancel, and returns true for them; an override that returns false without calling it lets
  // the key reach the focused control as an ordinary key press.
  virtual bool PreTranslateMessage(const Message& message);

  // The command table.
  void bind(int id, Event event, Handler handler);
  template <class D>
  void bindTable(D* self, const CommandEntry<D>* begin, const CommandEntry<D>* end) {
    for (auto* e = begin; e != end; ++e) bind(e->id, e->event, [self, h = e->handler] { (self->*h)(); });
  }
  // Runs the handler bound to (id, event); Clicked on kIdOk / kIdCancel without a handler runs
  // OnOK / OnCancel. False when nothing handled it.
  bool dispatch(int id, Event event, const Notification& n = {});
  // Sees every dispatch after it ran, with whether a handler took it (for tests and traces).
  using DispatchObserver = std::function<void(int id, Event event, bool handled)>;
  void setDispatchObserver(DispatchObserver observer) { observer_ = std::move(observer); }
  // The notification being dispatched (valid inside a handler).
  const Notification& notification() const { return notification_; }

  // Controls by id. Text is UTF-8.
  QWidget* item(int id) const;
  void setItemText(int id, const std::string& text);
  std::string itemText(int id) const;
  // Whole numbers as a dialog reads them: leading blanks, an optional minus sign, digits up to
  // the first other character; 0 (and *ok false) when the text does not start with a number.
  int itemInt(int id, bool* ok = nullptr) const;
  // The box's text when it is a whole number and nothing else: blanks, an optional minus sign,
  // digits, blanks. Nothing for any other text (an empty one, "abc", "12abc", one out of range).
  std::optional<int> itemWholeNumber(int id) const;
  void setItemInt(int id, int value);
  void showItem(int id, bool show);
  bool isItemVisible(int id) const;  // has the visible style (whether or not the dialog is shown)
  bool isChecked(int id) const;
  void setChecked(int id, bool checked);
  ListControl* list(int id) const;
  TabControl* tab(int id) const;
  PictureControl* picture(int id) const;
  ShadeButton* shadeButton(int id) const;
  // Puts `widget` in place of the Custom control `id` (it takes the control's rectangle).
  void attachControl(int id, QWidget* widget);
  // Makes `widget`, a child of the client area placed while the dialog has its template's size,
  // follow the dialog's size as the template's controls do.
  void followLayout(QWidget* widget);
  // The control rectangle in client pixels, as converted from dialog units.
  Rect itemRect(int id) const;

  // The window.
  void show();
  void hide();
  bool isVisible() const;
  Rect windowRect() const;  // outer rectangle (frame included), screen pixels
  // True for a page (see the constructor).
  bool isPage() const;
  // Moves the window's outer top-left corner to (x, y) without resizing, raises it above its
  // owner (a page: above the owner's controls) and shows it. (x, y) are screen pixels, for a page
  // the owner's client pixels (those of itemRect).
  void placeAt(int x, int y);
  // The same, also giving the window the size of `r` (a page: the size of what it covers).
  void placeOver(const Rect& r);
  void moveTo(int x, int y);  // moves without showing; the same coordinates as placeAt
  // Whether the dialog's size may differ from its template's (see DialogTemplate::stretchX).
  bool isResizable() const;
  // A resizable window larger than the screen's free area (frame included) is made smaller, as
  // far as its layout allows; then it is centred on that area when its template says so. The
  // program does this as it shows its main window.
  void placeOnScreen();
  void setFocus();
  std::string caption() const;
  Dialog* owner() const { return owner_; }
  const DialogTemplate& dialogTemplate() const { return tpl_; }
  QDialog* window() const;

  // The window's icon, an XPM image (kept by the caller for the dialog's life).
  void setIcon(const char* const* xpm);
  // Paints `xpm` centred in the client area (the picture of a minimised window).
  void paintIconCentred(const char* const* xpm);
  // Repaints the window at once, without waiting for the event loop.
  void repaintNow();

  // The menu bar; commands arrive as Event::Command.
  void setMenu(const MenuTemplate& menu);
  // Runs a menu command as if chosen; false when the menu has no such item.
  bool triggerMenuCommand(int command);
  std::string menuItemText(int command) const;
  // The nearest thing to a system menu: items of the window's context menu that call
  // OnSysCommand(command, 0).
  void appendSystemMenuItem(const std::string& text, unsigned command);
  bool hasSystemMenu() const;

  // Window timers by number: each delivers OnTimer(timerId) every `milliseconds`.
  void setTimer(int timerId, int milliseconds);
  void killTimer(int timerId);
  int timerInterval(int timerId) const;  // 0 when not running

  // Dialog units to pixels for this dialog's font.
  int dluToPixelsX(int dlu) const;
  int dluToPixelsY(int dlu) const;

 private:
  friend class DialogWindow;
  void build();
  void createControl(const ControlTemplate& c);
  void deliverKey(const Message& m, bool* dropped);
  // Chains the controls in the template's Tab order.
  void applyTabOrder();
  // Lays the controls out for the window's size (resizable dialogs).
  void layOut();
  int menuBarHeight() const;
  bool dialogKey(const Message& m);

  const DialogTemplate& tpl_;
  Dialog* owner_;
  DialogWindow* window_ = nullptr;
  QWidget* client_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  std::unique_ptr<DialogLayout> layout_;
  std::map<int, QWidget*> items_;
  std::map<std::pair<int, Event>, Handler> handlers_;
  std::map<int, QTimer*> timers_;
  std::map<int, std::string> systemMenu_;
  Notification notification_;
  DispatchObserver observer_;
  int baseUnitX_ = 6, baseUnitY_ = 12;
  int modalResult_ = 0;
  bool modal_ = false;
};

}  // namespace platform
