/*
 * Finds, lists and operates windows of other X11 clients over one connection held by Impl. Public
 * methods first check that the connection exists, then open an ErrorTrap for the whole call, and
 * only then use the Impl helpers, which rely on that trap. Input takes two routes: XTest events go
 * through the server to the pointer or focus, while postButtonClick sends events directly to a
 * given window. The trap's final XSync also pushes out the queued requests, so the actions contain
 * no flush of their own.
 */
#include "platform/widgets/window_automation.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <mutex>

namespace platform {
namespace {

// Xlib reports protocol errors through one process-wide handler whose default prints and exits.
// Each call on our connection runs inside an ErrorTrap: errors of our display are dropped (the
// call's own result already tells that it failed), errors of any other connection go to whatever handler was installed before.
std::mutex trapMutex;
// Both are set by ErrorTrap while it holds trapMutex and have meaning only as long as a trap is
// open.
Display* trappedDisplay = nullptr;
XErrorHandler previousHandler = nullptr;

int trapHandler(Display* display, XErrorEvent* error) {
  if (display == trappedDisplay) return 0;
  return previousHandler ? previousHandler(display, error) : 0;
}

// The mutex is not recursive, so a method holding a trap must not call another that opens one; the
// same thread would block on itself.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display) : lock_(trapMutex), display_(display) {
    trappedDisplay = display;
    previousHandler = XSetErrorHandler(trapHandler);
  }
  // The round trip makes every error of the requests made inside the trap arrive while it is
  // still installed, and makes the server finish those requests before the call returns.
  ~ErrorTrap() {
    // False keeps events that are already queued instead of discarding them.
    XSync(display_, False);
    XSetErrorHandler(previousHandler);
    trappedDisplay = nullptr;
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

 private:
  // Released only after the destructor's body has run, so the previous handler is back in place
  // before another thread can install its own trap.
  std::lock_guard<std::mutex> lock_;
  Display* display_;
};

// Each Latin-1 byte is its own code point, so bytes from 0x80 up become two UTF-8 bytes: 0xE9
// gives 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
std::string latin1ToUtf8(const unsigned char* text, std::size_t length) {
  std::string out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    unsigned char c = text[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace

// Owns the connection and the atoms, which are interned once here because each lookup costs a
// round trip. A null display marks a failed connection; the other members then keep their zero
// defaults and the helpers must not be called.
struct WindowAutomation::Impl {
  Display* display = nullptr;
  Window root = 0;
  bool xtest = false;
  Atom wmState = 0;
  Atom netWmName = 0;
  Atom utf8String = 0;
  Atom compoundText = 0;

  explicit Impl(const char* name) {
    display = XOpenDisplay(name);
    if (!display) return;
    root = DefaultRootWindow(display);
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    xtest = XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor);
    // With False the atom is created if the server does not have it yet, so comparisons below work
    // even before another client has used the name.
    wmState = XInternAtom(display, "WM_STATE", False);
    netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    utf8String = XInternAtom(display, "UTF8_STRING", False);
    compoundText = XInternAtom(display, "COMPOUND_TEXT", False);
  }
  ~Impl() {
    if (display) XCloseDisplay(display);
  }

  // Returns the direct children from bottom to top. A failed query, as for a window that has just
  // gone, gives an empty list, which callers treat like a window without children.
  std::vector<Window> children(Window window) const {
    Window rootReturn = 0, parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    std::vector<Window> out;
    if (XQueryTree(display, window, &rootReturn, &parent, &list, &count) && list) {
      out.assign(list, list + count);
    }
    if (list) XFree(list);
    return out;
  }

  bool hasWmState(Window window) const {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // A length of 0 asks for the property's type without its data. A missing property still
    // returns Success, with type None, so both have to be tested.
    int status = XGetWindowProperty(display, window, wmState, 0, 0, False, AnyPropertyType, &type,
                                    &format, &items, &after, &data);
    if (data) XFree(data);
    return status == Success && type != None;
  }

  // The first window marked with WM_STATE below `frame`, depth first, as a reparenting window
  // manager leaves the client inside its frame.
  std::optional<Window> clientBelow(Window frame) const {
    for (Window child : children(frame)) {
      if (hasWmState(child)) return child;
      if (auto client = clientBelow(child)) return client;
    }
    return std::nullopt;
  }

  std::optional<std::string> utf8Property(Window window, Atom property) const {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so at most 262144 bytes are read. A property of another type
    // comes back without its data, and the type test below then yields nothing.
    int status = XGetWindowProperty(display, window, property, 0, 65536, False, utf8String, &type,
                                    &format, &items, &after, &data);
    std::optional<std::string> out;
    if (status == Success && type == utf8String && format == 8 && data) {
      out.emplace(reinterpret_cast<const char*>(data), items);
    }
    if (data) XFree(data);
    return out;
  }

  std::optional<std::string> title(Window window) const {
    // WM_NAME is consulted only if the window has no UTF-8 _NET_WM_NAME.
    if (auto name = utf8Property(window, netWmName)) return name;
    XTextProperty text{};
    if (!XGetWMName(display, window, &text) || !text.value) return std::nullopt;
    std::optional<std::string> out;
    if (text.format == 8 && text.encoding == XA_STRING) {
      out = latin1ToUtf8(text.value, text.nitems);
    } else if (text.format == 8 && text.encoding == utf8String) {
      out.emplace(reinterpret_cast<const char*>(text.value), text.nitems);
    } else if (text.encoding == compoundText) {
      char** list = nullptr;
      int count = 0;
      // A positive result counts characters that could not be converted and still delivers a list;
      // only negative values are errors.
      if (Xutf8TextPropertyToTextList(display, &text, &list, &count) >= Success && list) {
        out.emplace();
        // The pieces are joined without a separator.
        for (int i = 0; i < count; ++i) out->append(list[i]);
        XFreeStringList(list);
      }
    }
    XFree(text.value);
    return out;
  }

  // Xlib allocates the two strings separately, so each is freed by itself, including the name part
  // that is not compared.
  bool classIs(Window window, const std::string& windowClass) const {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint)) return false;
    bool same = hint.res_class && windowClass == hint.res_class;
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return same;
  }

  // The class is tested first, which spares the title requests for windows of other programs.
  bool matches(Window window, const std::string& windowClass, const std::string& wanted) const {
    if (!classIs(window, windowClass)) return false;
    auto name = title(window);
    return name && *name == wanted;
  }
};

WindowAutomation::WindowAutomation() : impl_(std::make_unique<Impl>(nullptr)) {}

WindowAutomation::WindowAutomation(const std::string& displayName)
    : impl_(std::make_unique<Impl>(displayName.empty() ? nullptr : displayName.c_str())) {}

// The destructor and moves are defined here because unique_ptr needs the complete Impl to delete
// it.
WindowAutomation::~WindowAutomation() = default;
WindowAutomation::WindowAutomation(WindowAutomation&&) noexcept = default;
WindowAutomation& WindowAutomation::operator=(WindowAutomation&&) noexcept = default;

// impl_ is null in an object that has been moved from, which therefore counts as having no
// display.
bool WindowAutomation::available() const { return impl_ && impl_->display; }

bool WindowAutomation::canSynthesizeInput() const { return available() && impl_->xtest; }

std::optional<WindowId> WindowAutomation::findTopLevelWindow(const std::string& windowClass,
                                                             const std::string& title) {
  if (!available()) return std::nullopt;
  const Impl& x = *impl_;
  ErrorTrap trap(x.display);
  std::vector<Window> topLevels = x.children(x.root);
  // XQueryTree lists bottom to top; the topmost match is the one a user sees.
  for (auto it = topLevels.rbegin(); it != topLevels.rend(); ++it) {
    Window window = *it;
    if (x.matches(window, windowClass, title)) return static_cast<WindowId>(window);
    // A window that carries WM_STATE is itself a client, so nothing below it is searched.
    // Otherwise it may be a window manager's frame, and the client inside is tried.
    if (x.hasWmState(window)) continue;
    if (auto client = x.clientBelow(window); client && x.matches(*client, windowClass, title)) {
      return static_cast<WindowId>(*client);
    }
  }
  return std::nullopt;
}

std::vector<WindowId> WindowAutomation::descendants(WindowId window) {
  std::vector<WindowId> out;
  if (!available() || window == 0) return out;
  const Impl& x = *impl_;
  ErrorTrap trap(x.display);
  // An explicit stack instead of recursion: children are pushed top first so that the bottom
  // one is popped, listed and descended into before its upper siblings.
  std::vector<Window> pending;
  // If the window has children A and B, and A has a child C, B and A are pushed, A is popped and
  // pushes C, and the result is A, C, B.
  auto pushChildren = [&](Window parent) {
    std::vector<Window> list = x.children(parent);
    pending.insert(pending.end(), list.rbegin(), list.rend());
  };
  pushChildren(static_cast<Window>(window));
  while (!pending.empty()) {
    Window next = pending.back();
    pending.pop_back();
    out.push_back(static_cast<WindowId>(next));
    pushChildren(next);
  }
  return out;
}

void WindowAutomation::setCursorPos(int x, int y) {
  if (!available()) return;
  ErrorTrap trap(impl_->display);
  // With no source window the move is unconditional, and x and y are taken relative to the root
  // window's origin.
  XWarpPointer(impl_->display, None, impl_->root, 0, 0, 0, 0, x, y);
}

std::pair<int, int> WindowAutomation::cursorPos() {
  if (!available()) return {0, 0};
  ErrorTrap trap(impl_->display);
  Window rootReturn = 0, child = 0;
  int rootX = 0, rootY = 0, winX = 0, winY = 0;
  unsigned int mask = 0;
  XQueryPointer(impl_->display, impl_->root, &rootReturn, &child, &rootX, &rootY, &winX, &winY,
                &mask);
  return {rootX, rootY};
}

void WindowAutomation::clickAtCursor() {
  if (!canSynthesizeInput()) return;
  ErrorTrap trap(impl_->display);
  // The last argument of the XTest calls is a delay in milliseconds; CurrentTime is 0, so press
  // and release follow each other at once.
  XTestFakeButtonEvent(impl_->display, Button1, True, CurrentTime);
  XTestFakeButtonEvent(impl_->display, Button1, False, CurrentTime);
}

namespace {

// One key stroke of `keysym`, with Shift held when the keysym sits on the shifted level.
void strokeKeysym(Display* display, KeySym keysym) {
  KeyCode code = XKeysymToKeycode(display, keysym);
  // A keysym that no key of the current keyboard mapping produces is skipped without a stroke.
  if (code == 0) return;
  // On a US layout "A" differs from level 0 ("a") and equals level 1, so it needs Shift; "a"
  // matches level 0 and does not. A keysym found on both levels is typed without Shift.
  bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != keysym && XkbKeycodeToKeysym(display, code, 0, 1) == keysym;
  KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
  // Shift goes down before the key and up after it, so that the server applies it to both key
  // events.
  if (shifted) XTestFakeKeyEvent(display, shift, True, CurrentTime);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  if (shifted) XTestFakeKeyEvent(display, shift, False, CurrentTime);
}

}  // namespace

void WindowAutomation::typeText(const std::string& text) {
  if (!canSynthesizeInput()) return;
  ErrorTrap trap(impl_->display);
  for (unsigned char c : text) {
    // Line ends, tabs and each byte of a non-ASCII character are dropped: UTF-8 "café" types
    // "caf". Keys such as Return go through pressKey instead. The unsigned type keeps bytes above
    // 0x7F from comparing as negative.
    if (c < 0x20 || c > 0x7E) continue;
    // Latin-1 keysyms equal the character codes of printable ASCII.
    strokeKeysym(impl_->display, static_cast<KeySym>(c));
  }
}

void WindowAutomation::pressKey(const std::string& keysymName) {
  if (!canSynthesizeInput()) return;
  // The name is looked up within Xlib, so an unknown one is turned away before a trap is opened.
  KeySym keysym = XStringToKeysym(keysymName.c_str());
  if (keysym == NoSymbol) return;
  ErrorTrap trap(impl_->display);
  strokeKeysym(impl_->display, keysym);
}

void WindowAutomation::postButtonClick(WindowId window) {
  // XTest is not required here, since XSendEvent belongs to the core protocol.
  if (!available() || window == 0) return;
  const Impl& x = *impl_;
  ErrorTrap trap(x.display);
  Window target = static_cast<Window>(window);
  int rootX = 0, rootY = 0;
  Window child = 0;
  // Fails for a window that is gone; then there is nobody to send to.
  if (!XTranslateCoordinates(x.display, target, x.root, 0, 0, &rootX, &rootY, &child)) return;

  XEvent event{};
  XButtonEvent& button = event.xbutton;
  button.type = ButtonPress;
  button.display = x.display;
  button.window = target;
  button.root = x.root;
  button.subwindow = None;
  button.time = CurrentTime;
  button.x = 0;
  button.y = 0;
  // The window's origin in root pixels, from the translation above, so that both coordinate pairs
  // name the same point.
  button.x_root = rootX;
  button.y_root = rootY;
  button.state = 0;
  button.button = Button1;
  button.same_screen = True;
  XSendEvent(x.display, target, False, ButtonPressMask, &event);
  // The same event is sent again with only its type changed, so press and release agree in all
  // other fields.
  button.type = ButtonRelease;
  XSendEvent(x.display, target, False, ButtonReleaseMask, &event);
}

// The call that returns false is counted too: stopping at the third of five children returns 3,
// and a window without children returns 0.
int forEachDescendant(WindowAutomation& automation, WindowId window,
                      const std::function<bool(int ordinal, WindowId child)>& visit) {
  int calls = 0;
  for (WindowId child : automation.descendants(window)) {
    ++calls;
    if (!visit(calls, child)) break;
  }
  return calls;
}

}  // namespace platform
