/*
 * Loads, checks and stores the simulated instrument's settings as text under fixed keys. Loading
 * lays each readable value over the defaults and then puts the whole set through
 * instrumentSettingsProblem. Saving does not run that check, and a set that fails it comes back as
 * the defaults on the next load.
 */
#include "acquisition/instrument_settings.h"

#include <charconv>
#include <optional>
#include <type_traits>

#include "formats/number_reading.h"
#include "formats/number_text.h"
#include "platform/widgets/settings_store.h"

namespace acquisition {
namespace {

// Loading and saving share these keys; after renaming one, a value stored under the old key is no
// longer found and the default applies.
constexpr const char* kIntegration = "instrument/integration_time_s";
constexpr const char* kSpeed = "instrument/stage_speed_mm_per_s";
constexpr const char* kDetector = "instrument/detector_model";
constexpr const char* kSeed = "instrument/seed";
constexpr const char* kLaser = "instrument/laser_wavelength_nm";

// Gives nothing when the key is absent or its text is not a T, which lets the caller keep its
// default.
template <class T>
std::optional<T> stored(const char* key) {
  std::optional<std::string> text = platform::readSetting(key);
  if (!text) return std::nullopt;
  if constexpr (std::is_floating_point_v<T>) {
    return celvane::wholeNumber(*text, celvane::NumberRule::kCDecimal);
  } else {
    T value{};
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    // The number must fill the whole text: "7x" stops before the x and is refused, as are a value
    // too large for T and a minus sign for an unsigned T.
    if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return value;
  }
}

}  // namespace

std::string instrumentSettingsProblem(const InstrumentSettings& s) {
  // Written as a negated range so that NaN, which fails every comparison, is refused as well.
  if (!(s.integrationTimeS > 0.0 && s.integrationTimeS <= 3600.0))
    return "The integration time must be above 0 and at most 3600 s.";
  if (!(s.stageSpeedMmPerS > 0.0 && s.stageSpeedMmPerS <= 100.0))
    return "The stage speed must be above 0 and at most 100 mm/s.";
  if (!(s.laserWavelengthNm > 0.0)) return "The laser wavelength must be above 0 nm.";
  return {};
}

InstrumentSettings loadInstrumentSettings() {
  InstrumentSettings s;
  if (auto v = stored<double>(kIntegration)) s.integrationTimeS = *v;
  if (auto v = stored<double>(kSpeed)) s.stageSpeedMmPerS = *v;
  if (auto v = stored<int>(kDetector)) s.detectorModel = *v != 0;
  if (auto v = stored<std::uint32_t>(kSeed)) s.seed = *v;
  if (auto v = stored<double>(kLaser)) s.laserWavelengthNm = *v;
  // A hand-edited file with a value out of bounds must not stall the stage or the acquisitions.
  if (!instrumentSettingsProblem(s).empty()) return InstrumentSettings{};
  return s;
}

celvane::Status saveInstrumentSettings(const InstrumentSettings& s) {
  return platform::writeSettings({{kIntegration, celvane::shortestText(s.integrationTimeS)},
                                  {kSpeed, celvane::shortestText(s.stageSpeedMmPerS)},
                                  {kDetector, s.detectorModel ? "1" : "0"},
                                  {kSeed, std::to_string(s.seed)},
                                  {kLaser, celvane::shortestText(s.laserWavelengthNm)}});
}

}  // namespace acquisition
