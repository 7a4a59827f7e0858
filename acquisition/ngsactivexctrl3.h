#pragma once
// The wrapper of the spectrometer software's instrument control: motors, acquisition, spectrum
// files (".ngs") and treatment. Each operation stands for one dispatch method of the control and
// forwards to the InstrumentBackend behind the wrapper; without one set, the wrapper talks to an
// UnconnectedInstrument (see instrument_backend.h for what that answers).
//
// All operations return the backend's 32-bit result unchanged (backends do not throw). A null
// Variant* passes "no parameter"; otherwise the caller owns the variant.

#include <QString>

#include <cstdint>
#include <memory>

#include "acquisition/instrument_backend.h"
#include "acquisition/variant.h"

namespace acquisition {

inline constexpr std::int32_t kDispidGetValue = 1;
inline constexpr std::int32_t kDispidExec = 2;
inline constexpr std::int32_t kDispidSave = 4;
inline constexpr std::int32_t kDispidLoad = 6;
inline constexpr std::int32_t kDispidAcq = 7;
inline constexpr std::int32_t kDispidGetAcqID = 8;
inline constexpr std::int32_t kDispidMoveMotor = 9;
inline constexpr std::int32_t kDispidLoadConfig = 20;
inline constexpr std::int32_t kDispidTreat = 21;
inline constexpr std::int32_t kDispidGetActiveData = 26;
inline constexpr std::int32_t kDispidGetMotorStatus = 28;
inline constexpr std::int32_t kDispidPutDataInfo = 39;
inline constexpr std::int32_t kDispidPrint = 63;

}  // namespace acquisition

class CNgsactivexctrl3 {
 public:
  using Variant = acquisition::Variant;

  // Talks to an UnconnectedInstrument.
  CNgsactivexctrl3();
  // Talks to `backend`; a null backend means an UnconnectedInstrument.
  explicit CNgsactivexctrl3(std::shared_ptr<acquisition::InstrumentBackend> backend);

  // Replaces the backend (null: an UnconnectedInstrument again). The wrapper shares ownership.
  void setBackend(std::shared_ptr<acquisition::InstrumentBackend> backend);
  acquisition::InstrumentBackend& backend() const { return *backend_; }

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
  std::shared_ptr<acquisition::InstrumentBackend> backend_;
};
