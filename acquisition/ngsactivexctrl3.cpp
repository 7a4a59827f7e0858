/*
 * Forwards instrument calls to one of two shared devices and hands back the device's result.
 * Moving a motor and reading its status go to the stage, the other calls to the spectrometer. Both
 * constructors end in setDevices, which leaves neither pointer null; the forwarding methods rely
 * on that and dereference without a check.
 */
#include "acquisition/ngsactivexctrl3.h"

#include <utility>

#include "acquisition/unconnected_instrument.h"

using acquisition::Spectrometer;
using acquisition::Stage;
using acquisition::UnconnectedInstrument;

CNgsactivexctrl3::CNgsactivexctrl3() : CNgsactivexctrl3(nullptr, nullptr) {}

CNgsactivexctrl3::CNgsactivexctrl3(std::shared_ptr<Spectrometer> spectrometer, std::shared_ptr<Stage> stage) {
  setDevices(std::move(spectrometer), std::move(stage));
}

void CNgsactivexctrl3::setDevices(std::shared_ptr<Spectrometer> spectrometer, std::shared_ptr<Stage> stage) {
  // Made on every call, but kept only where a device is null. With both null the two members share
  // this one object; with one null, just that side gets it and the other keeps the caller's
  // device.
  auto unconnected = std::make_shared<UnconnectedInstrument>();
  // Assigning drops the wrapper's share of the previous device, which is destroyed if that was the
  // last one. A reference taken earlier from spectrometer() or stage() does not keep it alive.
  spectrometer_ = spectrometer ? std::move(spectrometer) : unconnected;
  stage_ = stage ? std::move(stage) : unconnected;
}

std::int32_t CNgsactivexctrl3::GetValue(std::int32_t ID, const QString& pName, Variant* pValue) {
  return spectrometer_->getValue(ID, pName, pValue);
}

std::int32_t CNgsactivexctrl3::Exec(std::int32_t ID, std::int32_t Command, Variant* pParam) {
  return spectrometer_->exec(ID, Command, pParam);
}

std::int32_t CNgsactivexctrl3::Save(std::int32_t ID, const QString& pFileName,
                                    const QString& pFormat) {
  return spectrometer_->save(ID, pFileName, pFormat);
}

std::int32_t CNgsactivexctrl3::Load(const QString& pFileName) { return spectrometer_->load(pFileName); }

std::int32_t CNgsactivexctrl3::Acq(std::int32_t Mode, double IntegrationTime,
                                   std::int32_t AccumulationNum, double From, double To) {
  return spectrometer_->acq(Mode, IntegrationTime, AccumulationNum, From, To);
}

// Asks once and does not repeat; a caller that needs the finished spectrum polls until the id is
// positive, for example with waitForInstrument.
std::int32_t CNgsactivexctrl3::GetAcqID() { return spectrometer_->getAcqId(); }

std::int32_t CNgsactivexctrl3::MoveMotor(const QString& MotorName, double PositionValue,
                                         const QString& PositionName, std::int32_t Mode) {
  return stage_->moveMotor(MotorName, PositionValue, PositionName, Mode);
}

std::int32_t CNgsactivexctrl3::loadConfig(const QString& IniName, std::int32_t ShowDialog) {
  return spectrometer_->loadConfig(IniName, ShowDialog);
}

std::int32_t CNgsactivexctrl3::Treat(std::int32_t ID, const QString& FunctionName,
                                     std::int32_t FunctionMode, Variant* Param1, Variant* Param2,
                                     Variant* Param3, Variant* Param4, Variant* Param5,
                                     Variant* Param6) {
  return spectrometer_->treat(ID, FunctionName, FunctionMode, Param1, Param2, Param3, Param4, Param5,
                         Param6);
}

std::int32_t CNgsactivexctrl3::GetActiveData(const QString& DataType) {
  return spectrometer_->getActiveData(DataType);
}

// Goes to the same stage as MoveMotor, so the status describes the device that was told to move.
std::int32_t CNgsactivexctrl3::GetMotorStatus(const QString& MotorName, std::int32_t MotorID) {
  return stage_->getMotorStatus(MotorName, MotorID);
}

std::int32_t CNgsactivexctrl3::PutDataInfo(std::int32_t ID, const QString& TableName,
                                           const QString& TableEntry, const QString& TableValue) {
  return spectrometer_->putDataInfo(ID, TableName, TableEntry, TableValue);
}

std::int32_t CNgsactivexctrl3::Print(std::int32_t Mode) { return spectrometer_->print(Mode); }
