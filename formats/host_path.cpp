/*
 * Maps file names to host paths through one process-wide atomic pointer, falling back to plain
 * separator clean-up while it is null.
 */
#include "formats/host_path.h"

#include <atomic>

namespace celvane {
namespace {

std::atomic<HostPathMapper> installedMapper{nullptr};

}  // namespace

void setHostPathMapper(HostPathMapper mapper) { installedMapper.store(mapper); }

std::string defaultHostPath(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    const bool separator = c == '\\' || c == '/';
    if (separator) {
      // "C://Picture//" and "data\\rm_signal\\1.txt" both collapse to single slashes.
      if (out.empty() || out.back() != '/') out.push_back('/');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string hostPath(const std::string& name) {
  // One load serves both the test and the call, so a concurrent setHostPathMapper(nullptr) cannot
  // null the pointer between them.
  const HostPathMapper mapper = installedMapper.load();
  return mapper ? mapper(name) : defaultHostPath(name);
}

}  // namespace celvane
