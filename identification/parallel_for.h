#pragma once
// Runs body(i) for i = 0 .. count-1 on every core the process may use: threads take the next index from a shared
// counter, so uneven work spreads itself. Each call must be independent of the others; the
// results do not depend on the number of threads.

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace identification {

// The processors this process may run on: those of its affinity mask (a process restricted by
// taskset or a container's cpuset has fewer than the machine), at least one.
inline unsigned usableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
  return std::max(1u, std::thread::hardware_concurrency());
}

template <typename Body>
void parallelFor(std::size_t count, Body&& body) {
  const std::size_t threads =
      std::min<std::size_t>(count, usableProcessors());
  if (threads <= 1) {
    for (std::size_t i = 0; i < count; ++i) body(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i = next.fetch_add(1); i < count; i = next.fetch_add(1)) body(i);
  };
  std::vector<std::thread> pool;
  pool.reserve(threads - 1);
  for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();
}

}  // namespace identification
