// Any text as the settings file. What is read is written and read again: the same settings must
// come back, and writing them again must give the same text.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "formats/number_reading.h"
#include "formats/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const celvane::SettingsMap settings = celvane::readSettingsText(text);
  const std::string written = celvane::writeSettingsText(settings);
  if (celvane::readSettingsText(written) != settings) std::abort();
  if (celvane::writeSettingsText(celvane::readSettingsText(written)) != written) std::abort();
  // The instrument takes its numbers from the values, as whole numbers.
  for (const auto& entry : settings) (void)celvane::wholeNumber(entry.second, celvane::NumberRule::kCDecimal);
  return 0;
}
