// Any text as a signal file: the reader must take it without fault, and the text it writes of the
// points must read back as the same text.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "specimen/rm_signal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const _rm_signal signal = _rm_signal::fromText(std::string(reinterpret_cast<const char*>(data), size));
  const std::string written = signal.toText();
  if (_rm_signal::fromText(written).toText() != written) std::abort();
  return 0;
}
