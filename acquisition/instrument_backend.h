#pragma once
// The spectrometer software's control as a narrow device interface: one call per operation of the
// instrument control, with its arguments in the same order. `CNgsactivexctrl3` forwards to a
// backend: the workstation puts its SimulatedInstrument (simulated_instrument.h) behind both of
// its controls; a wrapper on its own talks to an `UnconnectedInstrument`, and tests put a
// recording stub behind it.
//
// Every call returns the control's 32-bit result. Strings are wide (UTF-16). A Variant* may be
// null ("no parameter"); when not null it is owned by the caller and may be written by the backend.

#include <QString>

#include <cstdint>

#include "acquisition/variant.h"

namespace acquisition {

class InstrumentBackend {
 public:
  virtual ~InstrumentBackend() = default;

  // Reads the named value (e.g. "XYData", "Data") of data set `id` into `*value`.
  virtual std::int32_t getValue(std::int32_t id, const QString& name, Variant* value) = 0;
  // Runs `command` on data set `id`.
  virtual std::int32_t exec(std::int32_t id, std::int32_t command, Variant* param) = 0;
  // Writes data set `id` to `fileName`; an empty `format` means the control's own format.
  virtual std::int32_t save(std::int32_t id, const QString& fileName, const QString& format) = 0;
  // Opens a spectrum file; returns the id of the data set that holds it.
  virtual std::int32_t load(const QString& fileName) = 0;
  // Starts an acquisition: integration time in seconds, `from`/`to` the spectral window.
  virtual std::int32_t acq(std::int32_t mode, double integrationTime,
                           std::int32_t accumulationNum, double from, double to) = 0;
  // The id of the last acquired spectrum; not positive while none is ready.
  virtual std::int32_t getAcqId() = 0;
  // Moves an axis ("X", "Y") to `positionValue` in the stage's units.
  virtual std::int32_t moveMotor(const QString& motorName, double positionValue,
                                 const QString& positionName, std::int32_t mode) = 0;
  // Loads an instrument configuration, optionally through the control's dialog.
  virtual std::int32_t loadConfig(const QString& iniName, std::int32_t showDialog) = 0;
  // Applies a treatment (e.g. "Filter") to data set `id`.
  virtual std::int32_t treat(std::int32_t id, const QString& functionName,
                             std::int32_t functionMode, Variant* param1, Variant* param2,
                             Variant* param3, Variant* param4, Variant* param5,
                             Variant* param6) = 0;
  // The id of the active data set of `dataType`; -1 while there is none.
  virtual std::int32_t getActiveData(const QString& dataType) = 0;
  // 0 once the axis has stopped, non-zero while it moves.
  virtual std::int32_t getMotorStatus(const QString& motorName, std::int32_t motorId) = 0;
  // Writes one entry of the information tables of data set `id`.
  virtual std::int32_t putDataInfo(std::int32_t id, const QString& tableName,
                                   const QString& tableEntry, const QString& tableValue) = 0;
  // Print preview 0, page 1, print setup 2, print 3.
  virtual std::int32_t print(std::int32_t mode) = 0;
};

// An instrument that is not there: no spectrometer software is connected. Every call returns at once
// with a fixed result chosen so that every wait on the instrument ends on its first answer:
//   getMotorStatus  0 (stopped), so a stage move does not wait;
//   getAcqId        kUnconnectedAcqId (positive), so the real-time and configuration waits end;
//   getActiveData   0 (a data set that is not -1 "none active", so Save as and Filtration stop
//                   asking, and not positive, so Filtration treats nothing);
//   load            0 (no usable data set);
//   getValue        leaves `*value` empty (never an array), so a ".ngs" file yields no spectrum;
//   everything else 0.
class UnconnectedInstrument : public InstrumentBackend {
 public:
  static constexpr std::int32_t kUnconnectedAcqId = 1;

  std::int32_t getValue(std::int32_t id, const QString& name, Variant* value) override;
  std::int32_t exec(std::int32_t id, std::int32_t command, Variant* param) override;
  std::int32_t save(std::int32_t id, const QString& fileName, const QString& format) override;
  std::int32_t load(const QString& fileName) override;
  std::int32_t acq(std::int32_t mode, double integrationTime, std::int32_t accumulationNum,
                   double from, double to) override;
  std::int32_t getAcqId() override;
  std::int32_t moveMotor(const QString& motorName, double positionValue,
                         const QString& positionName, std::int32_t mode) override;
  std::int32_t loadConfig(const QString& iniName, std::int32_t showDialog) override;
  std::int32_t treat(std::int32_t id, const QString& functionName, std::int32_t functionMode,
                     Variant* param1, Variant* param2, Variant* param3, Variant* param4,
                     Variant* param5, Variant* param6) override;
  std::int32_t getActiveData(const QString& dataType) override;
  std::int32_t getMotorStatus(const QString& motorName, std::int32_t motorId) override;
  std::int32_t putDataInfo(std::int32_t id, const QString& tableName, const QString& tableEntry,
                           const QString& tableValue) override;
  std::int32_t print(std::int32_t mode) override;
};

}  // namespace acquisition
