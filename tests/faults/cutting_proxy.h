#pragma once
// A TCP proxy on a loopback port in front of a server, passing the bytes of every connection
// both ways, that can cut its connections once a statement has taken effect and before its
// answer reaches the client: what a server killed, or a network failing, at that moment does.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace faults {

class CuttingProxy {
 public:
  // Listens on a free loopback port and passes every connection on to `serverPort`. On failure
  // port() is 0.
  explicit CuttingProxy(int serverPort);
  // Closes every connection and stops.
  ~CuttingProxy();
  CuttingProxy(const CuttingProxy&) = delete;
  CuttingProxy& operator=(const CuttingProxy&) = delete;

  int port() const { return port_; }

  // From now on the server's bytes are held back from the clients, and as soon as `tookEffect`
  // (asked on the proxy's threads every few milliseconds) says true, every connection is cut
  // without them.
  void cutOnceTrue(std::function<bool()> tookEffect);
  // Whether a connection has been cut.
  bool cut() const { return cut_; }

 private:
  void acceptConnections();
  void pass(int client, int server);

  int serverPort_;
  int port_ = 0;
  int listener_ = -1;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> holding_{false};
  std::atomic<bool> cut_{false};
  std::mutex mutex_;
  std::function<bool()> tookEffect_;
  std::thread acceptor_;
  std::vector<std::thread> connections_;
};

}  // namespace faults
