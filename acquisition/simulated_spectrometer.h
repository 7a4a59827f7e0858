#pragma once
// The simulated spectrometer, the workstation's default spectrometer. Like a microscope program's
// demo devices it keeps its state in plain members and answers each call from them, the stage it
// looks through and the platform clock: no thread, no sleep inside a call.
//
// Data sets (spectra) by id, 1 upwards: loaded files, acquisitions, treatments and
// spectra captured from the main plot. The newest kMaxDataSets are kept.
//   Acq(mode, t, n, ...)   starts an acquisition of n accumulations of t seconds (t <= 0: the
//                          settings' integration time; n < 1: 1) of the signal under the laser
//                          at the stage's position now, through the detector model when it is on;
//                          returns 0.
//   measure(signal)        the signal through the detector model over the settings' integration
//                          time when the model is on; its own intensities when it is off.
//   GetAcqID               0 until t * n seconds have passed since Acq, then the new data set's
//                          id; afterwards that id until the next Acq (0 before any).
//   Exec(id, 0)            shows data set id in the main plot and makes it active;
//   Exec(id, 7)            makes it active. Both return 0, or -1 for an unknown id or command.
//   GetActiveData("Spectrum")  the spectrum on the main plot: the active data set while the plot
//                          shows what it showed when that one became active, otherwise the plot's
//                          curve, taken in as a new data set (an acquired, opened, recorded or
//                          identified spectrum alike); 0 when nothing was ever shown; -1 for any
//                          other data type.
//   Load(path)             reads a JCAMP-DX file (the ".ngs" format, whatever the name) or a
//                          spectrum text (lines "x TAB y"); returns the new id, or -1 after
//                          telling the user why the file was refused.
//   Save(id, path, "")     writes data set id as JCAMP-DX, whole or not at all; 0, or -1 after
//                          telling the user why.
//   GetValue(id, name, v)  "XYData": x and y alternating; "Data": y; "Title": the name; as
//                          arrays of doubles (a text for "Title"); 0, or -1 with v emptied.
//   PutDataInfo(id, table, entry, value)  keeps the entry in data set id (entry "Laser": the
//                          laser wavelength); 0, or -1 for an unknown id.
//   Treat(id, "Filter", mode, p1, p2, ...)  Savitzky-Golay smoothing, quadratic, window p2 (odd,
//                          3..101; 5 when p2 is not such a number), as a new data set that is
//                          shown and made active; returns its id, or -1.
//   Print(mode)            hands the active spectrum to the host's printing.
//   loadConfig(name, show) opens the settings dialog when show is non-zero; returns 0.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "acquisition/instrument_host.h"
#include "acquisition/instrument_settings.h"
#include "acquisition/spectrometer.h"
#include "acquisition/stage.h"

namespace acquisition {

class SimulatedSpectrometer : public Spectrometer {
 public:
  static constexpr std::size_t kMaxDataSets = 200;
  static constexpr int kDefaultFilterWindow = 5;

  // `host` may be null (nothing under the laser, no plot); `host` and `settings` must outlive the
  // spectrometer. The settings are read at each call, so changes take effect at once. The laser
  // is where `stage` stands.
  SimulatedSpectrometer(InstrumentHost* host, const InstrumentSettings& settings,
                        std::shared_ptr<const Stage> stage);

  // A new slide is under the microscope: its seed fixes the slide's axis shift and cell factors,
  // and the acquisitions on it are numbered from 0 again.
  void newSlide(std::uint64_t slideSeed) override;
  std::vector<double> measure(const SignalUnderLaser& signal) override;

  // The data set of `id`, or null.
  const SpectrumData* dataSet(std::int32_t id) const;
  // Keeps `spectrum` as a new data set; returns its id.
  std::int32_t addDataSet(SpectrumData spectrum);
  std::int32_t getValue(std::int32_t id, const QString& name, Variant* value) override;
  std::int32_t exec(std::int32_t id, std::int32_t command, Variant* param) override;
  std::int32_t save(std::int32_t id, const QString& fileName, const QString& format) override;
  std::int32_t load(const QString& fileName) override;
  std::int32_t acq(std::int32_t mode, double integrationTime, std::int32_t accumulationNum, double from,
                   double to) override;
  std::int32_t getAcqId() override;
  std::int32_t loadConfig(const QString& iniName, std::int32_t showDialog) override;
  std::int32_t treat(std::int32_t id, const QString& functionName, std::int32_t functionMode, Variant* param1,
                     Variant* param2, Variant* param3, Variant* param4, Variant* param5, Variant* param6) override;
  std::int32_t getActiveData(const QString& dataType) override;
  std::int32_t putDataInfo(std::int32_t id, const QString& tableName, const QString& tableEntry,
                           const QString& tableValue) override;
  std::int32_t print(std::int32_t mode) override;

 private:
  struct Pending {
    std::int64_t readyAtMs = 0;
    SpectrumData spectrum;
  };

  // The intensities the detector gives for signal (x, y) of `cell` over `exposureS` seconds:
  // `y` itself while the detector model is off. Counts as one acquisition on the slide.
  std::vector<double> detect(const std::vector<double>& x, const std::vector<double>& y, std::int64_t cell,
                             double exposureS);
  SpectrumData* find(std::int32_t id);
  void makeActive(std::int32_t id);

  InstrumentHost* host_;  // never null: a host that has nothing when none is given
  const InstrumentSettings& settings_;
  std::shared_ptr<const Stage> stage_;
  std::map<std::int32_t, SpectrumData> sets_;
  std::int32_t nextId_ = 1;
  std::int32_t activeId_ = 0;
  std::uint64_t activeGeneration_ = 0;
  std::optional<Pending> pending_;
  std::int32_t lastAcquiredId_ = 0;
  std::uint64_t slideSeed_ = 0;
  std::uint64_t acquisitions_ = 0;
};

}  // namespace acquisition
