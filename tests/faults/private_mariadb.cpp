#include "private_mariadb.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace faults {
namespace {

// A loopback port nobody listens on now, below the kernel's range of ephemeral ports (from 32768
// on), so that no client connection of a parallel test takes it as its source port meanwhile.
int freeLoopbackPort(unsigned seed) {
  std::mt19937 pick(seed);
  std::uniform_int_distribution<int> range(20000, 32000);
  for (int tries = 0; tries < 50; ++tries) {
    const int port = range(pick);
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool free = ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    if (free) return port;
  }
  return 0;
}

bool acceptsConnections(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(s);
  return connected;
}

std::string script() { return std::string(CELVANE_SOURCE_DIR) + "/tools/mariadb.sh"; }

// The script leaves the server running in the background with the shell's output streams, so
// they go to a file: a pipe would not end while the server lives.
int runLogged(const std::string& command, const std::string& log) {
  const int status = std::system((command + " >>'" + log + "' 2>&1 </dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

PrivateMariaDb::PrivateMariaDb() {
  // A start can fail for reasons of the moment (a port taken between the pick and the bind): a
  // fresh folder and port are tried a few times.
  for (int attempt = 0; attempt < 3 && !running_; ++attempt) {
    if (!folder_.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(folder_, ignored);
      folder_.clear();
    }
    char folder[] = "/tmp/celvane-faults-db.XXXXXX";
    if (!mkdtemp(folder)) {
      error_ = "cannot make a temporary folder";
      return;
    }
    folder_ = folder;
    // The server runs as the mysql user when the tests run as root, and must reach its folder.
    ::chmod(folder_.c_str(), 0711);
    port_ = freeLoopbackPort(static_cast<unsigned>(::getpid()) * 31u + static_cast<unsigned>(attempt));
    if (port_ == 0) {
      error_ = "no free loopback port";
      continue;
    }
    start();
  }
}

PrivateMariaDb::~PrivateMariaDb() {
  stop();
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

bool PrivateMariaDb::start() {
  const std::string log = folder_ + "/script.log";
  const int rc = runLogged("'" + script() + "' start '" + folder_ + "/server' " + std::to_string(port_), log);
  running_ = rc == 0 && acceptsConnections(port_);
  if (!running_) {
    error_ = "the private MariaDB server did not start: " + fileText(log);
    // Whatever part of it did start must not outlive the test.
    runLogged("'" + script() + "' stop '" + folder_ + "/server'", log);
  }
  return running_;
}

bool PrivateMariaDb::installed() { return std::system("command -v mariadbd >/dev/null 2>&1") == 0; }

bool PrivateMariaDb::restart() { return running_ || start(); }

void PrivateMariaDb::stop() {
  if (!running_) return;
  // The script's shutdown waits for the server to end; the check below makes sure of it.
  runLogged("'" + script() + "' stop '" + folder_ + "/server'", folder_ + "/script.log");
  for (int tries = 0; tries < 100 && acceptsConnections(port_); ++tries) ::usleep(50'000);
  running_ = false;
}

}  // namespace faults
