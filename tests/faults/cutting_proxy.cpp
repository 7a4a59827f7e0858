/*
 * Relays TCP between loopback clients and one server port, with a thread that accepts and a
 * further thread for each accepted connection. Each relay thread copies bytes both ways until an
 * end closes, the proxy stops or the cut condition holds. The threads share atomic flags, while
 * the mutex guards the condition function.
 */
#include "cutting_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace faults {
namespace {

// Bounds how long a quiet thread takes to notice stopping_ and, while holding, to ask the
// condition again.
constexpr int kPollMilliseconds = 5;

int connectTo(int port) {
  const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

bool writeAll(int fd, const char* bytes, ssize_t n) {
  while (n > 0) {
    // Without MSG_NOSIGNAL, sending to an end already closed would raise SIGPIPE and could end the
    // whole test process.
    const ssize_t written = ::send(fd, bytes, static_cast<size_t>(n), MSG_NOSIGNAL);
    if (written <= 0) return false;
    bytes += written;
    n -= written;
  }
  return true;
}

}  // namespace

CuttingProxy::CuttingProxy(int serverPort) : serverPort_(serverPort) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 8) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return;
  // Binding to port 0 let the kernel choose; an earlier return leaves port_ at 0 and no acceptor
  // thread.
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread(&CuttingProxy::acceptConnections, this);
}

CuttingProxy::~CuttingProxy() {
  stopping_ = true;
  // Joined first, since this thread appends to connections_, which the loop below walks without a
  // lock.
  if (acceptor_.joinable()) acceptor_.join();
  for (std::thread& t : connections_)
    if (t.joinable()) t.join();
  if (listener_ >= 0) ::close(listener_);
}

void CuttingProxy::cutOnceTrue(std::function<bool()> tookEffect) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    tookEffect_ = std::move(tookEffect);
  }
  holding_ = true;
}

void CuttingProxy::acceptConnections() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, kPollMilliseconds) <= 0) continue;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    const int server = connectTo(serverPort_);
    if (server < 0) {
      ::close(client);
      continue;
    }
    connections_.emplace_back(&CuttingProxy::pass, this, client, server);
  }
}

void CuttingProxy::pass(int client, int server) {
  char buffer[65536];
  bool open = true;
  while (open && !stopping_) {
    pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    ::poll(ends, 2, kPollMilliseconds);
    // Hang-ups and errors are read too: recv then gives 0 or -1, which ends the loop.
    if (ends[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      open = n > 0 && writeAll(server, buffer, n);
    }
    if (open && (ends[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      // Held back bytes are read all the same, so that the server is never kept waiting on them.
      const ssize_t n = ::recv(server, buffer, sizeof buffer, 0);
      open = n > 0 && (holding_ || writeAll(client, buffer, n));
    }
    if (open && holding_) {
      std::lock_guard<std::mutex> lock(mutex_);
      // Asked under the mutex, so by one relay thread at a time.
      if (tookEffect_ && tookEffect_()) {
        // Set before the sockets close, so a client that sees the break finds cut() true.
        cut_ = true;
        open = false;
      }
    }
  }
  ::close(client);
  ::close(server);
}

}  // namespace faults
