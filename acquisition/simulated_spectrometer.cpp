/*
 * Answers the spectrometer calls from a map of spectra keyed by id. An acquisition is computed in
 * full when it is requested and held in pending_; polling getAcqId moves it into the map once its
 * exposure time has passed. Showing or activating a data set stores the host's plot generation
 * with its id, and getActiveData compares that generation with the current one to decide whether
 * the id still stands for what is plotted.
 */
#include "acquisition/simulated_spectrometer.h"

#include <algorithm>
#include <cmath>

#include "acquisition/detector_model.h"
#include "acquisition/instrument_codes.h"
#include "acquisition/savitzky_golay.h"
#include "formats/file_writer.h"
#include "formats/jcamp_dx.h"
#include "formats/number_reading.h"
#include "formats/number_text.h"
#include "formats/spectrum_file.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/paths.h"

namespace acquisition {
namespace {

constexpr int kMaxFilterWindow = 101;

// toJcamp writes these labels and fromFile looks for the first two, so changing one sends the
// values of files saved earlier to info instead of their own fields.
constexpr const char* kLaserLabel = "$LASER WAVELENGTH";
constexpr const char* kIntegrationLabel = "$ACQUISITION TIME";
constexpr const char* kDateLabel = "LONGDATE";

std::int64_t nowMs() { return platform::clock().steadyMilliseconds(); }

// A record's value, "532.06" or "0.5 s": the number it begins with.
std::optional<double> numberIn(std::string_view text) {
  const std::optional<celvane::NumberInText> n = celvane::readNumber(text, celvane::NumberRule::kTyped);
  if (!n) return std::nullopt;
  return n->value;
}

// "YYYY/MM/DD HH:MM:SS" in UTC, the form of the LONGDATE record.
std::string longDate(std::int64_t seconds) { return platform::utcText(seconds, "%Y/%m/%d %H:%M:%S"); }

jcamp::Spectrum toJcamp(const SpectrumData& s) {
  jcamp::Spectrum j;
  j.title = s.name;
  // Zero or less stands for an unknown value here and below, and gets no record.
  if (s.laserWavelengthNm > 0) j.records.emplace_back(kLaserLabel, celvane::shortestText(s.laserWavelengthNm));
  if (s.integrationTimeS > 0) j.records.emplace_back(kIntegrationLabel, celvane::shortestText(s.integrationTimeS));
  if (s.acquiredAt > 0) j.records.emplace_back(kDateLabel, longDate(s.acquiredAt));
  for (const auto& entry : s.info) j.records.push_back(entry);
  j.x = s.x;
  j.y = s.y;
  return j;
}

SpectrumData fromFile(celvane::LoadedSpectrum file, const std::string& path) {
  SpectrumData s;
  s.name = file.title.empty() ? path : file.title;
  for (auto& [label, value] : file.records) {
    const std::string l = jcamp::normalizedLabel(label);
    // A laser or time record without a leading number falls through to info, so its text is kept.
    // A LONGDATE record goes there too, not into acquiredAt.
    if (l == jcamp::normalizedLabel(kLaserLabel) && numberIn(value)) s.laserWavelengthNm = *numberIn(value);
    else if (l == jcamp::normalizedLabel(kIntegrationLabel) && numberIn(value)) s.integrationTimeS = *numberIn(value);
    else s.info.emplace_back(label, value);
  }
  s.x = std::move(file.x);
  s.y = std::move(file.y);
  return s;
}

// Stands in for a null host, so the methods can call host_ without checking it. Its constant plot
// generation means that an active data set never counts as replaced on the plot.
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

// Changes only what detect passes to the detector model; stored data sets and a pending
// acquisition stay.
void SimulatedSpectrometer::newSlide(std::uint64_t slideSeed) {
  slideSeed_ = slideSeed;
  acquisitions_ = 0;
}

std::vector<double> SimulatedSpectrometer::detect(const std::vector<double>& x, const std::vector<double>& y,
                                                std::int64_t cell, double exposureS) {
  // Counted before the model is checked, so acquisitions made with the model off still move the
  // number on.
  const std::uint64_t number = acquisitions_++;
  if (!settings_.detectorModel) return y;
  DetectorParameters parameters;
  parameters.exposureS = exposureS > 0 ? exposureS : settings_.integrationTimeS;
  return detectorModel(x, y, parameters, {settings_.seed, slideSeed_, cell, number});
}

// Returns before detect when the model is off, so unlike acq it then leaves the acquisition count
// alone.
std::vector<double> SimulatedSpectrometer::measure(const SignalUnderLaser& signal) {
  if (!settings_.detectorModel) return signal.y;
  return detect(signal.x, signal.y, signal.cell, settings_.integrationTimeS);
}

// The pointer survives the adding of other sets but dangles once addDataSet drops its own, so
// finish with it before adding.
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
    // Ids only grow, so the map's first entry is the oldest. With ids 1 to 200 held and 1 active,
    // 2 is dropped.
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
    // x = {1, 2} and y = {10, 20} become 1, 10, 2, 20; y must be at least as long as x.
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
    // Show comes first so that makeActive stores the generation as it is after the plot has
    // changed; otherwise getActiveData could take this data set for a replaced one.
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
  celvane::Expected<celvane::LoadedSpectrum> file = celvane::loadSpectrum(path, celvane::SpectrumLoadOptions::instrument());
  if (!file) {
    switch (file.status().code()) {
      case celvane::StatusCode::kCannotRead: host.report("Cannot open the spectrum file " + path); break;
      case celvane::StatusCode::kTooLarge: host.report("The file " + path + " is too large for a spectrum"); break;
      default: host.report(file.message());
    }
    return -1;
  }
  // The loaded set is neither shown nor made active; that takes a call of exec with the returned
  // id.
  return addDataSet(fromFile(std::move(*file), path));
}

std::int32_t SimulatedSpectrometer::acq(std::int32_t, double integrationTime, std::int32_t accumulationNum, double,
                                      double) {
  InstrumentHost& host = *host_;
  // A zero, negative, infinite or NaN time falls back to the settings. The accumulations become
  // one long exposure: 0.5 s times 4 is 2 s, ready after 2000 ms.
  const double exposure =
      (integrationTime > 0 && std::isfinite(integrationTime) ? integrationTime : settings_.integrationTimeS) *
      std::max(1, accumulationNum);
  // The position is read once, at the request, so moving the stage during the exposure doesn't
  // change the spectrum.
  const double x = stage_->position("X"), y = stage_->position("Y");
  SignalUnderLaser signal = host.signalAt(x, y);
  Pending p;
  p.readyAtMs = nowMs() + static_cast<std::int64_t>(std::ceil(exposure * 1000.0));
  // detect still needs signal.x, so the axis is moved out only after this call.
  p.spectrum.y = detect(signal.x, signal.y, signal.cell, exposure);
  p.spectrum.x = std::move(signal.x);
  p.spectrum.integrationTimeS = exposure;
  p.spectrum.laserWavelengthNm = settings_.laserWavelengthNm;
  p.spectrum.acquiredAt = platform::clock().timeSeconds();
  p.spectrum.name = "Acquisition at X=" + celvane::fixedText(x, 2) + ", Y=" + celvane::fixedText(y, 2);
  // Replaces an acquisition that is still pending; the earlier spectrum is dropped and never gets
  // an id.
  pending_ = std::move(p);
  return 0;
}

std::int32_t SimulatedSpectrometer::getAcqId() {
  if (pending_) {
    if (nowMs() < pending_->readyAtMs) return 0;
    // Stored on the first poll after the exposure; clearing pending_ keeps later polls from adding
    // it again. They return the same id even if addDataSet has since dropped that set.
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
  // A null param2 gives 0, which the next check turns into the default window, as it does 4 or
  // 103.
  int window = param2 ? static_cast<int>(param2->toDouble()) : 0;
  if (window < 3 || window > kMaxFilterWindow || window % 2 == 0) window = kDefaultFilterWindow;
  // The copy keeps the wavelength, time and info of the source, which itself stays unchanged. A
  // spectrum shorter than the window keeps its intensities but still becomes a new data set.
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
  // With nothing plotted, the active data set still counts if it is held.
  if (shown.x.empty()) return dataSet(activeId_) ? activeId_ : 0;
  // The captured curve gets the settings' wavelength, whatever the plot reported.
  shown.laserWavelengthNm = settings_.laserWavelengthNm;
  activeId_ = addDataSet(std::move(shown));
  // Storing the generation makes the next call return this id instead of capturing the same curve
  // again.
  activeGeneration_ = generation;
  return activeId_;
}

std::int32_t SimulatedSpectrometer::putDataInfo(std::int32_t id, const QString& tableName, const QString& tableEntry,
                                              const QString& tableValue) {
  SpectrumData* s = find(id);
  if (!s) return -1;
  if (tableEntry.trimmed().compare("Laser", Qt::CaseInsensitive) == 0) {
    // A laser value that isn't a positive number is kept as an ordinary info entry below.
    if (std::optional<double> nm = numberIn(tableValue.toStdString()); nm && *nm > 0) {
      s->laserWavelengthNm = *nm;
      return 0;
    }
  }
  // Table "Sample" with entry "Name" gives "$SAMPLE NAME"; a repeated label overwrites its value
  // instead of adding a second entry.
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
  // getActiveData may add the plotted curve as a new data set. Its 0 matches no id, since ids
  // start at 1, so the host then gets a null spectrum.
  const SpectrumData* s = needsSpectrum ? dataSet(getActiveData("Spectrum")) : nullptr;
  host.print(mode, s);
  return 0;
}

}  // namespace acquisition
