#include "acquisition/simulated_spectrometer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>

#include "acquisition/detector_model.h"
#include "acquisition/instrument_codes.h"
#include "acquisition/savitzky_golay.h"
#include "formats/file_writer.h"
#include "formats/number_text.h"
#include "formats/jcamp_dx.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/files.h"
#include "platform/widgets/paths.h"

namespace acquisition {
namespace {

constexpr int kMaxFilterWindow = 101;
// Spectrum files are some tens of kilobytes; this only stops a wrong pick from filling memory.
constexpr std::size_t kMaxFileBytes = 64u << 20;

constexpr const char* kLaserLabel = "$LASER WAVELENGTH";
constexpr const char* kIntegrationLabel = "$ACQUISITION TIME";
constexpr const char* kDateLabel = "LONGDATE";

std::int64_t nowMs() { return platform::clock().steadyMilliseconds(); }

std::optional<double> numberIn(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return v;
}

// "YYYY/MM/DD HH:MM:SS" in UTC, the form of the LONGDATE record.
std::string longDate(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &tm);
  return text;
}

jcamp::Spectrum toJcamp(const SpectrumData& s) {
  jcamp::Spectrum j;
  j.title = s.name;
  if (s.laserWavelengthNm > 0) j.records.emplace_back(kLaserLabel, celvane::shortestText(s.laserWavelengthNm));
  if (s.integrationTimeS > 0) j.records.emplace_back(kIntegrationLabel, celvane::shortestText(s.integrationTimeS));
  if (s.acquiredAt > 0) j.records.emplace_back(kDateLabel, longDate(s.acquiredAt));
  for (const auto& entry : s.info) j.records.push_back(entry);
  j.x = s.x;
  j.y = s.y;
  return j;
}

SpectrumData fromJcamp(jcamp::Spectrum j, const std::string& path) {
  SpectrumData s;
  s.name = j.title.empty() ? path : j.title;
  for (auto& [label, value] : j.records) {
    const std::string l = jcamp::normalizedLabel(label);
    if (l == jcamp::normalizedLabel(kLaserLabel) && numberIn(value)) s.laserWavelengthNm = *numberIn(value);
    else if (l == jcamp::normalizedLabel(kIntegrationLabel) && numberIn(value)) s.integrationTimeS = *numberIn(value);
    else s.info.emplace_back(label, value);
  }
  s.x = std::move(j.x);
  s.y = std::move(j.y);
  return s;
}

// Spectrum text: one point a line, abscissa and intensity separated by blanks or a TAB, LF or
// CR LF line ends, empty lines skipped. A line that does not begin with two numbers is refused.
std::optional<std::string> readSpectrumText(std::string_view text, SpectrumData& s) {
  int lineNumber = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    const std::size_t skip = line.find_first_not_of(" \t");
    line.remove_prefix(skip);
    double x = 0, y = 0;
    auto [xEnd, xError] = std::from_chars(line.data(), line.data() + line.size(), x);
    if (xError != std::errc())
      return "line " + std::to_string(lineNumber) + ": a spectrum line begins with its abscissa";
    std::string_view rest = line.substr(static_cast<std::size_t>(xEnd - line.data()));
    const std::size_t gap = rest.find_first_not_of(" \t");
    if (gap == 0 || gap == std::string_view::npos)
      return "line " + std::to_string(lineNumber) + ": the abscissa is not followed by an intensity";
    rest.remove_prefix(gap);
    auto [yEnd, yError] = std::from_chars(rest.data(), rest.data() + rest.size(), y);
    if (yError != std::errc())
      return "line " + std::to_string(lineNumber) + ": the abscissa is not followed by an intensity";
    s.x.push_back(x);
    s.y.push_back(y);
  }
  if (s.x.empty()) return std::string("the file holds no spectrum line");
  return std::nullopt;
}

class NoHost : public InstrumentHost {
 public:
  SignalUnderLaser signalAt(double, double) override { return {}; }
  void show(const SpectrumData&) override {}
  std::uint64_t plotGeneration() override { return 0; }
  SpectrumData plotted() override { return {}; }
  void report(const std::string&) override {}
  void print(int, const SpectrumData*) override {}
  void openSettings() override {}
};

InstrumentHost& noHost() {
  static NoHost host;
  return host;
}

}  // namespace

SimulatedSpectrometer::SimulatedSpectrometer(InstrumentHost* host, const InstrumentSettings& settings,
                                             std::shared_ptr<const Stage> stage)
    : host_(host ? host : &noHost()), settings_(settings), stage_(std::move(stage)) {}

void SimulatedSpectrometer::newSlide(std::uint64_t slideSeed) {
  slideSeed_ = slideSeed;
  acquisitions_ = 0;
}

std::vector<double> SimulatedSpectrometer::detect(const std::vector<double>& x, const std::vector<double>& y,
                                                std::int64_t cell, double exposureS) {
  const std::uint64_t number = acquisitions_++;
  if (!settings_.detectorModel) return y;
  DetectorParameters parameters;
  parameters.exposureS = exposureS > 0 ? exposureS : settings_.integrationTimeS;
  return detectorModel(x, y, parameters, {settings_.seed, slideSeed_, cell, number});
}

std::vector<double> SimulatedSpectrometer::measure(const SignalUnderLaser& signal) {
  if (!settings_.detectorModel) return signal.y;
  return detect(signal.x, signal.y, signal.cell, settings_.integrationTimeS);
}

const SpectrumData* SimulatedSpectrometer::dataSet(std::int32_t id) const {
  auto it = sets_.find(id);
  return it == sets_.end() ? nullptr : &it->second;
}

SpectrumData* SimulatedSpectrometer::find(std::int32_t id) {
  auto it = sets_.find(id);
  return it == sets_.end() ? nullptr : &it->second;
}

std::int32_t SimulatedSpectrometer::addDataSet(SpectrumData spectrum) {
  // The oldest data sets go first, never the active one: a real-time acquisition adds one every
  // few seconds for as long as it runs.
  while (sets_.size() >= kMaxDataSets) {
    auto oldest = sets_.begin();
    if (oldest->first == activeId_) ++oldest;
    sets_.erase(oldest);
  }
  const std::int32_t id = nextId_++;
  sets_.emplace(id, std::move(spectrum));
  return id;
}

void SimulatedSpectrometer::makeActive(std::int32_t id) {
  activeId_ = id;
  activeGeneration_ = host_->plotGeneration();
}

std::int32_t SimulatedSpectrometer::getValue(std::int32_t id, const QString& name, Variant* value) {
  if (!value) return -1;
  value->clear();
  const SpectrumData* s = dataSet(id);
  if (!s) return -1;
  const QString n = name.trimmed().toLower();
  if (n == "xydata") {
    std::vector<double> pairs;
    pairs.reserve(2 * s->x.size());
    for (std::size_t i = 0; i < s->x.size(); ++i) pairs.insert(pairs.end(), {s->x[i], s->y[i]});
    *value = Variant::arrayOfDoubles(pairs);
  } else if (n == "data") {
    *value = Variant::arrayOfDoubles(s->y);
  } else if (n == "title") {
    *value = Variant(QString::fromStdString(s->name));
  } else {
    return -1;
  }
  return 0;
}

std::int32_t SimulatedSpectrometer::exec(std::int32_t id, std::int32_t command, Variant*) {
  const SpectrumData* s = dataSet(id);
  if (!s) return -1;
  if (command == kExecShow) {
    host_->show(*s);
    makeActive(id);
    return 0;
  }
  if (command == kExecActivate) {
    makeActive(id);
    return 0;
  }
  return -1;
}

std::int32_t SimulatedSpectrometer::save(std::int32_t id, const QString& fileName, const QString&) {
  InstrumentHost& host = *host_;
  const SpectrumData* s = dataSet(id);
  if (!s || s->x.empty()) {
    host.report("There is no spectrum to save: show one in the plot first.");
    return -1;
  }
  const std::string path = fileName.toStdString();
  const celvane::Status written = celvane::writeWholeFile(platform::toHostPath(path), jcamp::write(toJcamp(*s)), path);
  if (!written) {
    host.report("The spectrum was not saved: " + written.message() + ".");
    return -1;
  }
  return 0;
}

std::int32_t SimulatedSpectrometer::load(const QString& fileName) {
  InstrumentHost& host = *host_;
  const std::string path = fileName.toStdString();
  bool truncated = false;
  std::optional<std::string> text = platform::readFileBytes(path, kMaxFileBytes, &truncated);
  if (!text) {
    host.report("Cannot open the spectrum file " + path);
    return -1;
  }
  if (truncated) {
    host.report("The file " + path + " is too large for a spectrum");
    return -1;
  }
  SpectrumData s;
  if (jcamp::looksLikeJcamp(*text)) {
    jcamp::ReadResult r = jcamp::read(*text);
    if (!r.ok) {
      host.report("The spectrum file " + path + " is not valid JCAMP-DX: line " + std::to_string(r.line) + ": " +
                  r.error);
      return -1;
    }
    s = fromJcamp(std::move(r.spectrum), path);
  } else {
    if (std::optional<std::string> problem = readSpectrumText(*text, s)) {
      host.report("The file " + path + " is neither JCAMP-DX nor spectrum text: " + *problem);
      return -1;
    }
    s.name = path;
  }
  return addDataSet(std::move(s));
}

std::int32_t SimulatedSpectrometer::acq(std::int32_t, double integrationTime, std::int32_t accumulationNum, double,
                                      double) {
  InstrumentHost& host = *host_;
  const double exposure =
      (integrationTime > 0 && std::isfinite(integrationTime) ? integrationTime : settings_.integrationTimeS) *
      std::max(1, accumulationNum);
  const double x = stage_->position("X"), y = stage_->position("Y");
  SignalUnderLaser signal = host.signalAt(x, y);
  Pending p;
  p.readyAtMs = nowMs() + static_cast<std::int64_t>(std::ceil(exposure * 1000.0));
  p.spectrum.y = detect(signal.x, signal.y, signal.cell, exposure);
  p.spectrum.x = std::move(signal.x);
  p.spectrum.integrationTimeS = exposure;
  p.spectrum.laserWavelengthNm = settings_.laserWavelengthNm;
  p.spectrum.acquiredAt = platform::clock().timeSeconds();
  p.spectrum.name = "Acquisition at X=" + celvane::fixedText(x, 2) + ", Y=" + celvane::fixedText(y, 2);
  pending_ = std::move(p);
  return 0;
}

std::int32_t SimulatedSpectrometer::getAcqId() {
  if (pending_) {
    if (nowMs() < pending_->readyAtMs) return 0;
    lastAcquiredId_ = addDataSet(std::move(pending_->spectrum));
    pending_.reset();
  }
  return lastAcquiredId_;
}

std::int32_t SimulatedSpectrometer::loadConfig(const QString&, std::int32_t showDialog) {
  if (showDialog != 0) host_->openSettings();
  return 0;
}

std::int32_t SimulatedSpectrometer::treat(std::int32_t id, const QString& functionName, std::int32_t, Variant*,
                                        Variant* param2, Variant*, Variant*, Variant*, Variant*) {
  const SpectrumData* s = dataSet(id);
  if (!s || functionName.trimmed().compare("Filter", Qt::CaseInsensitive) != 0) return -1;
  int window = param2 ? static_cast<int>(param2->toDouble()) : 0;
  if (window < 3 || window > kMaxFilterWindow || window % 2 == 0) window = kDefaultFilterWindow;
  SpectrumData smoothed = *s;
  smoothed.y = savitzkyGolay(s->y, window, 2);
  smoothed.name = s->name + " (smoothed)";
  const std::int32_t smoothedId = addDataSet(std::move(smoothed));
  exec(smoothedId, kExecShow, nullptr);
  return smoothedId;
}

std::int32_t SimulatedSpectrometer::getActiveData(const QString& dataType) {
  if (dataType.trimmed().compare("Spectrum", Qt::CaseInsensitive) != 0) return kNoActiveData;
  InstrumentHost& host = *host_;
  const std::uint64_t generation = host.plotGeneration();
  if (activeId_ > 0 && generation == activeGeneration_ && dataSet(activeId_)) return activeId_;
  SpectrumData shown = host.plotted();
  if (shown.x.empty()) return dataSet(activeId_) ? activeId_ : 0;
  shown.laserWavelengthNm = settings_.laserWavelengthNm;
  activeId_ = addDataSet(std::move(shown));
  activeGeneration_ = generation;
  return activeId_;
}

std::int32_t SimulatedSpectrometer::putDataInfo(std::int32_t id, const QString& tableName, const QString& tableEntry,
                                              const QString& tableValue) {
  SpectrumData* s = find(id);
  if (!s) return -1;
  if (tableEntry.trimmed().compare("Laser", Qt::CaseInsensitive) == 0) {
    if (std::optional<double> nm = numberIn(tableValue.toStdString()); nm && *nm > 0) {
      s->laserWavelengthNm = *nm;
      return 0;
    }
  }
  const std::string label = ("$" + tableName.trimmed() + " " + tableEntry.trimmed()).toUpper().toStdString();
  for (auto& [l, v] : s->info)
    if (l == label) {
      v = tableValue.toStdString();
      return 0;
    }
  s->info.emplace_back(label, tableValue.toStdString());
  return 0;
}

std::int32_t SimulatedSpectrometer::print(std::int32_t mode) {
  if (mode < kPrintPreview || mode > kPrintPrint) return -1;
  InstrumentHost& host = *host_;
  const bool needsSpectrum = mode == kPrintPreview || mode == kPrintPrint;
  const SpectrumData* s = needsSpectrum ? dataSet(getActiveData("Spectrum")) : nullptr;
  host.print(mode, s);
  return 0;
}

}  // namespace acquisition
