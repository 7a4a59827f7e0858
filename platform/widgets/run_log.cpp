/*
 * Builds one line per entry, appends it to the log file and then hands the same line to a single
 * listener. The file is opened anew for each append and each read, so the listener is the only
 * state kept between calls.
 */
#include "platform/widgets/run_log.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/widgets/clock.h"
#include "platform/widgets/paths.h"

namespace platform {
namespace {

std::function<void(const std::string&)>& listener() {
  static std::function<void(const std::string&)> l;
  return l;
}

}  // namespace

void logEntry(const std::string& text) {
  std::string line = dateTimeText(clock().timeSeconds()) + "  " + text;
  std::replace(line.begin(), line.end(), '\r', ' ');
  std::replace(line.begin(), line.end(), '\n', ' ');
  const std::filesystem::path file = toHostPath(kRunLogPath);
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream(file, std::ios::binary | std::ios::app) << line << '\n';
  // The temporary stream is already destroyed here, so the line is flushed and the file closed
  // before the listener runs.
  if (listener()) listener()(line);
}

std::string runLogText() {
  std::ifstream in(toHostPath(kRunLogPath), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void setRunLogListener(std::function<void(const std::string& line)> l) { listener() = std::move(l); }

}  // namespace platform
