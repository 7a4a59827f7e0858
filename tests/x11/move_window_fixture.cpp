// A stand-in for the spectrometer software's stage-move dialog, for the window automation tests.
//
// It opens a top-level window with WM_CLASS ("#32770", "#32770") and the title
// "XYZ Incremential moves" (in WM_NAME and _NET_WM_NAME) holding a tree of descendant windows,
// and counts the button events each window receives. Options:
//   --display NAME     the display (default $DISPLAY)
//   --children N       number of descendants (default 14), nested by the depth pattern below
//   --res-name TEXT    WM_CLASS instance part (default "#32770")
//   --res-class TEXT   WM_CLASS class part (default "#32770")
//   --title TEXT       the title, UTF-8 (default "XYZ Incremential moves")
//   --title-props P    where the title goes: both, net (_NET_WM_NAME only) or wm (WM_NAME only,
//                      as Latin-1 STRING)
//   --frame            put the dialog inside an unnamed top-level frame window and mark the
//                      dialog with WM_STATE, as a reparenting window manager would
//   --timeout S        give up after S seconds (default 60)
//
// Standard output, line by line. Once the windows are mapped and listening:
//   window ID                 the dialog (hexadecimal XID)
//   frame ID                  with --frame only
//   descendant I ID           for I = 1..N, in depth-first pre-order as the tree was built
//   ready
// On SIGTERM, SIGINT or the timeout, after taking in every event the server had queued:
//   child I PRESSES RELEASES  sent (XSendEvent) left-button events, I = 0 for the dialog itself
//   anomalies N               sent button events that were not a plain left button at (0, 0)
//   pointer-press X Y I       a real (not sent) press: root position, window index it landed on
//   end

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void onStopSignal(int) { stopRequested = 1; }

struct Options {
  const char* display = nullptr;
  int children = 14;
  std::string resName = "#32770";
  std::string resClass = "#32770";
  std::string title = "XYZ Incremential moves";
  std::string titleProps = "both";
  bool frame = false;
  int timeoutSeconds = 60;
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--frame") {
      o.frame = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const char* value = argv[++i];
    if (arg == "--display") o.display = value;
    else if (arg == "--children") o.children = std::atoi(value);
    else if (arg == "--res-name") o.resName = value;
    else if (arg == "--res-class") o.resClass = value;
    else if (arg == "--title") o.title = value;
    else if (arg == "--title-props") o.titleProps = value;
    else if (arg == "--timeout") o.timeoutSeconds = std::atoi(value);
    else return false;
  }
  return o.children >= 0 && o.timeoutSeconds > 0 &&
         (o.titleProps == "both" || o.titleProps == "net" || o.titleProps == "wm");
}

// UTF-8 down to Latin-1 for WM_NAME's STRING encoding; characters past U+00FF become '?'.
std::string utf8ToLatin1(const std::string& in) {
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    auto c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if ((c & 0xE0) == 0xC0 && i + 1 < in.size()) {
      unsigned code = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(in[++i]) & 0x3Fu);
      out.push_back(code <= 0xFF ? static_cast<char>(code) : '?');
    } else {
      out.push_back('?');
      while (i + 1 < in.size() && (static_cast<unsigned char>(in[i + 1]) & 0xC0) == 0x80) ++i;
    }
  }
  return out;
}

// Depths of the descendants in pre-order, repeated as long as needed: groups with nested
// controls, so that a breadth-first or per-level order differs from the depth-first one.
constexpr int kDepthPattern[] = {1, 2, 2, 3, 1, 2, 1};

struct Counts {
  int presses = 0;
  int releases = 0;
};

struct RealPress {
  int x = 0;
  int y = 0;
  int index = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s [--display NAME] [--children N] [--res-name TEXT] "
                 "[--res-class TEXT] [--title TEXT] [--title-props both|net|wm] [--frame] "
                 "[--timeout S]\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(options.display);
  if (!display) {
    std::fprintf(stderr, "cannot open display %s\n", options.display ? options.display : "");
    return 1;
  }
  std::signal(SIGPIPE, SIG_IGN);
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  sigset_t waitMask;
  sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);  // only unblocked inside ppoll: no lost wake-up
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  const unsigned long black = BlackPixel(display, screen);
  const unsigned long white = WhitePixel(display, screen);
  const long buttons = ButtonPressMask | ButtonReleaseMask;

  // The dialog spans (0, 0)..(799, 699), so that a click at (500, 500) lands on it under Xvfb,
  // where no window manager moves it.
  Window frame = 0;
  Window parentOfDialog = root;
  if (options.frame) {
    frame = XCreateSimpleWindow(display, root, 0, 0, 800, 700, 0, black, white);
    parentOfDialog = frame;
  }
  Window dialog = XCreateSimpleWindow(display, parentOfDialog, 0, 0, 800, 700, 0, black, white);
  XSelectInput(display, dialog, buttons);

  XClassHint hint{};
  hint.res_name = options.resName.data();
  hint.res_class = options.resClass.data();
  XSetClassHint(display, dialog, &hint);
  if (options.titleProps != "net") {
    std::string latin1 = utf8ToLatin1(options.title);
    XChangeProperty(display, dialog, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()),
                    static_cast<int>(latin1.size()));
  }
  if (options.titleProps != "wm") {
    Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, dialog, netWmName, utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(options.title.data()),
                    static_cast<int>(options.title.size()));
  }
  if (options.frame) {
    Atom wmState = XInternAtom(display, "WM_STATE", False);
    long state[2] = {NormalState, None};
    XChangeProperty(display, dialog, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(state), 2);
  }

  // Created in pre-order: siblings are stacked in creation order, so the pre-order of the tree
  // as built is the order a depth-first walk listing children bottom to top must give.
  std::vector<Window> windows{dialog};  // index 0 is the dialog, 1..N the descendants
  std::vector<Window> lastAtDepth{dialog};
  for (int i = 1; i <= options.children; ++i) {
    int depth = kDepthPattern[(i - 1) % std::size(kDepthPattern)];
    Window parent = lastAtDepth[depth - 1];
    int offset = 8 + 6 * ((i - 1) % 10);
    unsigned width = depth == 1 ? 300 : 180 / depth;
    unsigned height = depth == 1 ? 60 : 40 / depth;
    Window child = XCreateSimpleWindow(display, parent, offset, offset, width, height, 1, black,
                                       white);
    XSelectInput(display, child, buttons);
    windows.push_back(child);
    lastAtDepth.resize(depth);
    lastAtDepth.push_back(child);
  }
  XMapSubwindows(display, dialog);
  XMapWindow(display, dialog);
  if (frame) XMapWindow(display, frame);
  XSync(display, False);

  std::unordered_map<Window, int> indexOf;
  for (std::size_t i = 0; i < windows.size(); ++i) indexOf[windows[i]] = static_cast<int>(i);
  std::printf("window 0x%lx\n", dialog);
  if (frame) std::printf("frame 0x%lx\n", frame);
  for (std::size_t i = 1; i < windows.size(); ++i) std::printf("descendant %zu 0x%lx\n", i, windows[i]);
  std::printf("ready\n");
  std::fflush(stdout);

  std::vector<Counts> counts(windows.size());
  std::vector<RealPress> realPresses;
  int anomalies = 0;
  auto handleEvents = [&] {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type != ButtonPress && event.type != ButtonRelease) continue;
      const XButtonEvent& b = event.xbutton;
      auto found = indexOf.find(b.window);
      if (found == indexOf.end()) continue;
      if (!b.send_event) {
        if (b.type == ButtonPress) realPresses.push_back({b.x_root, b.y_root, found->second});
        continue;
      }
      if (b.button != Button1 || b.state != 0 || b.x != 0 || b.y != 0) ++anomalies;
      if (b.type == ButtonPress) ++counts[found->second].presses;
      else ++counts[found->second].releases;
    }
  };

  const std::time_t deadline = std::time(nullptr) + options.timeoutSeconds;
  const int fd = ConnectionNumber(display);
  while (!stopRequested && std::time(nullptr) < deadline) {
    handleEvents();
    pollfd watch{fd, POLLIN, 0};
    timespec step{0, 200'000'000};
    int ready = ppoll(&watch, 1, &step, &waitMask);
    if (ready < 0 && errno != EINTR) break;
    if (ready > 0 && (watch.revents & (POLLHUP | POLLERR))) break;
  }
  // Whatever the server queued for us before this round trip arrives ahead of its reply.
  XSync(display, False);
  handleEvents();

  for (std::size_t i = 0; i < counts.size(); ++i) {
    std::printf("child %zu %d %d\n", i, counts[i].presses, counts[i].releases);
  }
  std::printf("anomalies %d\n", anomalies);
  for (const RealPress& p : realPresses) std::printf("pointer-press %d %d %d\n", p.x, p.y, p.index);
  std::printf("end\n");
  std::fflush(stdout);
  XCloseDisplay(display);
  return 0;
}
