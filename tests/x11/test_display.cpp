#include "tests/x11/test_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <thread>

#include "platform/widgets/window_automation.h"

namespace celvane_test {
namespace {

constexpr auto kStartTimeout = std::chrono::seconds(10);

bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::stringstream dirs(path);
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0) return true;
  }
  return false;
}

// An X server resets when its last client leaves and refuses connections for a moment while it
// does. The first connection that succeeds stays open for the life of the process, so that the
// server does not reset between the cases and the fixture programs they start.
bool waitForServer(const std::string& name) {
  static std::optional<platform::WindowAutomation> keepAlive;
  const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
  for (;;) {
    keepAlive.emplace(name);
    if (keepAlive->available()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// An Xvfb of this process. -displayfd lets the server pick a free display number and report it
// once it accepts connections, so parallel test processes never race for a number.
class PrivateXvfb {
 public:
  ~PrivateXvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  std::string start(std::string& problem) {
    int fds[2];
    if (pipe(fds) != 0) {
      problem = "cannot make a pipe for Xvfb";
      return {};
    }
    pid_ = fork();
    if (pid_ == 0) {
      int devNull = open("/dev/null", O_RDWR);
      dup2(devNull, 0);
      dup2(devNull, 1);
      dup2(devNull, 2);
      dup2(fds[1], 3);
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", "-noreset", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) {
      close(fds[0]);
      problem = "cannot start Xvfb";
      return {};
    }
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (number.empty() || number.back() != '\n') {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd watch{fds[0], POLLIN, 0};
      if (left.count() <= 0 || poll(&watch, 1, static_cast<int>(left.count())) <= 0) break;
      char c;
      if (read(fds[0], &c, 1) != 1) break;
      number.push_back(c);
    }
    close(fds[0]);
    if (number.empty() || number.back() != '\n') {
      problem = "Xvfb did not report a display within ten seconds";
      return {};
    }
    number.pop_back();
    return ":" + number;
  }

 private:
  pid_t pid_ = -1;
};

TestDisplay findDisplay() {
  TestDisplay display;
  if (const char* given = std::getenv("CELVANE_TEST_DISPLAY"); given && *given) {
    if (waitForServer(given)) {
      display.name = given;
    } else {
      display.problem = std::string("CELVANE_TEST_DISPLAY=") + given + " accepts no connection";
    }
    return display;
  }
  if (!onPath("Xvfb")) {
    display.problem = "CELVANE_TEST_DISPLAY is unset and Xvfb is not on PATH";
    display.skip = true;
    return display;
  }
  static PrivateXvfb xvfb;
  std::string name = xvfb.start(display.problem);
  if (!name.empty() && waitForServer(name)) display.name = name;
  else if (display.problem.empty()) display.problem = "the private Xvfb accepts no connection";
  return display;
}

}  // namespace

const TestDisplay& testDisplay() {
  static const TestDisplay display = findDisplay();
  return display;
}

}  // namespace celvane_test
