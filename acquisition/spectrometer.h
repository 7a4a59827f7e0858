#pragma once
// The spectrometer as a device: acquisitions, the data sets (spectra) it holds, its treatments,
// its printing and its configuration, with the arguments and results of the instrument control's
// operations (the control, CNgsactivexctrl3, is an adapter over this and the Stage). The
// workstation's simulated spectrometer implements it (simulated_spectrometer.h); tests put a
// recording stub behind it.
//
// Strings are wide (UTF-16). A Variant* may be null ("no parameter"); when not null it is owned by
// the caller and may be written by the device. No call throws; each returns the control's 32-bit
// result, whose codes are named in instrument_codes.h.

#include <QString>

#include <cstdint>
#include <vector>

#include "acquisition/spectrum_data.h"
#include "acquisition/variant.h"

namespace acquisition {

class Spectrometer {
 public:
  virtual ~Spectrometer() = default;

  // Starts an acquisition: integration time in seconds, `from`/`to` the spectral window.
  virtual std::int32_t acq(std::int32_t mode, double integrationTime, std::int32_t accumulationNum,
                           double from, double to) = 0;
  // The id of the last acquired spectrum; not positive while none is ready.
  virtual std::int32_t getAcqId() = 0;
  // The intensities the detector reads of `signal` in one exposure of the spectrometer's own
  // integration time; an ideal detector reads the signal's own intensities. Not an operation of
  // the control: the acquisition run measures through it.
  virtual std::vector<double> measure(const SignalUnderLaser& signal) = 0;
  // A new slide is under the microscope, built from `slideSeed`: whatever the detector keeps per
  // slide starts again.
  virtual void newSlide(std::uint64_t slideSeed) = 0;

  // Reads the named value (e.g. "XYData", "Data") of data set `id` into `*value`.
  virtual std::int32_t getValue(std::int32_t id, const QString& name, Variant* value) = 0;
  // Runs `command` on data set `id`.
  virtual std::int32_t exec(std::int32_t id, std::int32_t command, Variant* param) = 0;
  // Writes data set `id` to `fileName`; an empty `format` means the control's own format.
  virtual std::int32_t save(std::int32_t id, const QString& fileName, const QString& format) = 0;
  // Opens a spectrum file; returns the id of the data set that holds it.
  virtual std::int32_t load(const QString& fileName) = 0;
  // Applies a treatment (e.g. "Filter") to data set `id`.
  virtual std::int32_t treat(std::int32_t id, const QString& functionName,
                             std::int32_t functionMode, Variant* param1, Variant* param2,
                             Variant* param3, Variant* param4, Variant* param5,
                             Variant* param6) = 0;
  // The id of the active data set of `dataType`; kNoActiveData while there is none.
  virtual std::int32_t getActiveData(const QString& dataType) = 0;
  // Writes one entry of the information tables of data set `id`.
  virtual std::int32_t putDataInfo(std::int32_t id, const QString& tableName,
                                   const QString& tableEntry, const QString& tableValue) = 0;
  // Loads an instrument configuration, optionally through the spectrometer's dialog.
  virtual std::int32_t loadConfig(const QString& iniName, std::int32_t showDialog) = 0;
  // Print preview, page set-up, print set-up or print (instrument_codes.h).
  virtual std::int32_t print(std::int32_t mode) = 0;
};

}  // namespace acquisition
