#pragma once
// A MariaDB server of one test's own, on a free loopback port, started and stopped through
// tools/mariadb.sh, so that a test can take the server away in the middle of a command and bring
// it back with its data.

#include <string>

namespace faults {

class PrivateMariaDb {
 public:
  // Starts a server in a fresh temporary folder. On failure running() is false and error() says
  // why. installed() tells whether a server can be had here at all.
  PrivateMariaDb();
  // Stops the server and removes its folder.
  ~PrivateMariaDb();
  PrivateMariaDb(const PrivateMariaDb&) = delete;
  PrivateMariaDb& operator=(const PrivateMariaDb&) = delete;

  // Whether the MariaDB server program is on this machine.
  static bool installed();

  bool running() const { return running_; }
  int port() const { return port_; }
  const std::string& error() const { return error_; }

  // Shuts the server down and returns once it no longer accepts connections.
  void stop();
  // Starts it again on the same folder and port; the databases it held are there again.
  bool restart();

 private:
  bool start();

  std::string folder_;
  int port_ = 0;
  bool running_ = false;
  std::string error_;
};

}  // namespace faults
