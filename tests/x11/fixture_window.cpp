/*
 * Starts a helper program with its standard output on a pipe and turns the lines it prints into
 * window ids at start and a button-event report at the end. Both phases read through readLine(),
 * which keeps surplus bytes in buffer_ for the next call. Pipe and fork failures end up in error_,
 * so started() must be checked before the ids are used. stop() yields a report at most once,
 * because it reaps the child and resets pid_.
 */
#include "tests/x11/fixture_window.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>

namespace celvane_test {
namespace {

// Applies to each line anew, not to the whole start or stop.
constexpr auto kLineTimeout = std::chrono::seconds(10);

platform::WindowId parseId(const std::string& text) {
  return static_cast<platform::WindowId>(std::stoull(text, nullptr, 16));
}

}  // namespace

FixtureWindow::FixtureWindow(const std::string& display, const std::vector<std::string>& options) {
  std::vector<std::string> args{CELVANE_MOVE_WINDOW_FIXTURE, "--display", display, "--timeout",
                                "60"};
  args.insert(args.end(), options.begin(), options.end());
  std::vector<char*> argv;
  // The pointers refer into the strings of args, which must not change from here until execv.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int fds[2];
  if (pipe(fds) != 0) {
    error_ = "cannot make a pipe";
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stream buffers inherited
    // from the parent, which sees just the end of output.
    _exit(127);
  }
  // With the parent's write end left open, read would never report the end of output after the
  // child exits.
  close(fds[1]);
  output_ = fds[0];
  if (pid_ < 0) {
    error_ = "cannot fork";
    return;
  }
  while (auto line = readLine()) {
    std::istringstream in(*line);
    std::string word;
    in >> word;
    if (word == "window") {
      in >> word;
      window_ = parseId(word);
    } else if (word == "frame") {
      in >> word;
      frame_ = parseId(word);
    } else if (word == "descendant") {
      int index = 0;
      in >> index >> word;
      descendants_.push_back(parseId(word));
    } else if (word == "ready") {
      started_ = window_ != 0;
      return;
    }
  }
  error_ = "the fixture program did not get ready: " + error_;
}

FixtureWindow::~FixtureWindow() {
  if (pid_ > 0) {
    // stop() sets pid_ to -1, so a child already reaped is not signalled again. waitpid keeps a
    // killed one from staying a zombie.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (output_ >= 0) close(output_);
}

std::optional<std::string> FixtureWindow::readLine() {
  const auto deadline = std::chrono::steady_clock::now() + kLineTimeout;
  for (;;) {
    // One read can bring several lines, so the buffer is searched before waiting for more.
    if (auto end = buffer_.find('\n'); end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd watch{output_, POLLIN, 0};
    if (left.count() <= 0 || poll(&watch, 1, static_cast<int>(left.count())) <= 0) {
      error_ = "no line within ten seconds";
      return std::nullopt;
    }
    char chunk[4096];
    ssize_t got = read(output_, chunk, sizeof chunk);
    if (got <= 0) {
      error_ = "output ended";
      return std::nullopt;
    }
    buffer_.append(chunk, static_cast<std::size_t>(got));
  }
}

std::optional<FixtureReport> FixtureWindow::stop() {
  if (pid_ <= 0) {
    error_ = "not running";
    return std::nullopt;
  }
  kill(pid_, SIGTERM);
  FixtureReport report;
  bool ended = false;
  while (auto line = readLine()) {
    std::istringstream in(*line);
    std::string word;
    in >> word;
    if (word == "child") {
      std::size_t index = 0;
      ButtonCounts counts;
      in >> index >> counts.presses >> counts.releases;
      // Grows the list to fit the index: child 3 arriving first gives four entries, the others
      // zero.
      if (report.sent.size() <= index) report.sent.resize(index + 1);
      report.sent[index] = counts;
    } else if (word == "anomalies") {
      in >> report.anomalies;
    } else if (word == "pointer-press") {
      PointerPress press;
      in >> press.x >> press.y >> press.index;
      report.pointerPresses.push_back(press);
    } else if (word == "end") {
      ended = true;
      break;
    }
  }
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  if (!ended) return std::nullopt;
  return report;
}

}  // namespace celvane_test
