#pragma once
// The wrapper of the spectrometer software's instrument control: motors, acquisition, spectrum
// files (".ngs") and treatment. Each operation stands for one dispatch method of the control
// (instrument_codes.h) and is an adapter over one of the two devices behind it: the motor
// operations reach the Stage, all others the Spectrometer. Without devices set, the wrapper talks
// to an UnconnectedInstrument (see unconnected_instrument.h for what that answers).
//
// All operations return the device's 32-bit result unchanged (devices do not throw). A null
// Variant* passes "no parameter"; otherwise the caller owns the variant.

#include <QString>

#include <cstdint>
#include <memory>

#include "acquisition/spectrometer.h"
#include "acquisition/stage.h"
#include "acquisition/variant.h"

class CNgsactivexctrl3 {
 public:
  using Variant = acquisition::Variant;

  // Talks to an UnconnectedInstrument.
  CNgsactivexctrl3();
  // Talks to `spectrometer` and `stage`; a null device means an UnconnectedInstrument in its place.
  CNgsactivexctrl3(std::shared_ptr<acquisition::Spectrometer> spectrometer,
                   std::shared_ptr<acquisition::Stage> stage);

  // Replaces the devices (null: an UnconnectedInstrument again). The wrapper shares ownership.
  void setDevices(std::shared_ptr<acquisition::Spectrometer> spectrometer,
                  std::shared_ptr<acquisition::Stage> stage);
  acquisition::Spectrometer& spectrometer() const { return *spectrometer_; }
  acquisition::Stage& stage() const { return *stage_; }

  // Dispatch 1: reads value `pName` of data set `ID` into `*pValue`. For "XYData" a connected
  // control gives an array of doubles, abscissa and intensity alternating; for "Data" the
  // intensities only.
  std::int32_t GetValue(std::int32_t ID, const QString& pName, Variant* pValue);
  // Dispatch 2: runs `Command` on data set `ID`.
  std::int32_t Exec(std::int32_t ID, std::int32_t Command, Variant* pParam);
  // Dispatch 4: saves data set `ID` as `pFileName`; an empty `pFormat` is the control's format.
  std::int32_t Save(std::int32_t ID, const QString& pFileName, const QString& pFormat);
  // Dispatch 6: opens a spectrum file; returns its data set id.
  std::int32_t Load(const QString& pFileName);
  // Dispatch 7: starts an acquisition.
  std::int32_t Acq(std::int32_t Mode, double IntegrationTime, std::int32_t AccumulationNum,
                   double From, double To);
  // Dispatch 8: the id of the acquired spectrum, positive once it is ready.
  std::int32_t GetAcqID();
  // Dispatch 9: moves axis `MotorName` ("X", "Y").
  std::int32_t MoveMotor(const QString& MotorName, double PositionValue,
                         const QString& PositionName, std::int32_t Mode);
  // Dispatch 20: loads an instrument configuration.
  std::int32_t loadConfig(const QString& IniName, std::int32_t ShowDialog);
  // Dispatch 21: applies treatment `FunctionName` to data set `ID`.
  std::int32_t Treat(std::int32_t ID, const QString& FunctionName, std::int32_t FunctionMode,
                     Variant* Param1, Variant* Param2, Variant* Param3, Variant* Param4,
                     Variant* Param5, Variant* Param6);
  // Dispatch 26: the active data set of `DataType`; -1 while there is none.
  std::int32_t GetActiveData(const QString& DataType);
  // Dispatch 28: 0 once the axis has stopped, non-zero while it moves.
  std::int32_t GetMotorStatus(const QString& MotorName, std::int32_t MotorID);
  // Dispatch 39: writes one information entry of data set `ID`.
  std::int32_t PutDataInfo(std::int32_t ID, const QString& TableName, const QString& TableEntry,
                           const QString& TableValue);
  // Dispatch 63: print preview 0, page 1, print setup 2, print 3.
  std::int32_t Print(std::int32_t Mode);

 private:
  std::shared_ptr<acquisition::Spectrometer> spectrometer_;
  std::shared_ptr<acquisition::Stage> stage_;
};
