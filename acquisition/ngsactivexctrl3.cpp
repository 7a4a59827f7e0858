#include "acquisition/ngsactivexctrl3.h"

#include <utility>

using acquisition::InstrumentBackend;
using acquisition::UnconnectedInstrument;

CNgsactivexctrl3::CNgsactivexctrl3() : CNgsactivexctrl3(nullptr) {}

CNgsactivexctrl3::CNgsactivexctrl3(std::shared_ptr<InstrumentBackend> backend) {
  setBackend(std::move(backend));
}

void CNgsactivexctrl3::setBackend(std::shared_ptr<InstrumentBackend> backend) {
  backend_ = backend ? std::move(backend) : std::make_shared<UnconnectedInstrument>();
}

std::int32_t CNgsactivexctrl3::GetValue(std::int32_t ID, const QString& pName, Variant* pValue) {
  return backend_->getValue(ID, pName, pValue);
}

std::int32_t CNgsactivexctrl3::Exec(std::int32_t ID, std::int32_t Command, Variant* pParam) {
  return backend_->exec(ID, Command, pParam);
}

std::int32_t CNgsactivexctrl3::Save(std::int32_t ID, const QString& pFileName,
                                    const QString& pFormat) {
  return backend_->save(ID, pFileName, pFormat);
}

std::int32_t CNgsactivexctrl3::Load(const QString& pFileName) { return backend_->load(pFileName); }

std::int32_t CNgsactivexctrl3::Acq(std::int32_t Mode, double IntegrationTime,
                                   std::int32_t AccumulationNum, double From, double To) {
  return backend_->acq(Mode, IntegrationTime, AccumulationNum, From, To);
}

std::int32_t CNgsactivexctrl3::GetAcqID() { return backend_->getAcqId(); }

std::int32_t CNgsactivexctrl3::MoveMotor(const QString& MotorName, double PositionValue,
                                         const QString& PositionName, std::int32_t Mode) {
  return backend_->moveMotor(MotorName, PositionValue, PositionName, Mode);
}

std::int32_t CNgsactivexctrl3::loadConfig(const QString& IniName, std::int32_t ShowDialog) {
  return backend_->loadConfig(IniName, ShowDialog);
}

std::int32_t CNgsactivexctrl3::Treat(std::int32_t ID, const QString& FunctionName,
                                     std::int32_t FunctionMode, Variant* Param1, Variant* Param2,
                                     Variant* Param3, Variant* Param4, Variant* Param5,
                                     Variant* Param6) {
  return backend_->treat(ID, FunctionName, FunctionMode, Param1, Param2, Param3, Param4, Param5,
                         Param6);
}

std::int32_t CNgsactivexctrl3::GetActiveData(const QString& DataType) {
  return backend_->getActiveData(DataType);
}

std::int32_t CNgsactivexctrl3::GetMotorStatus(const QString& MotorName, std::int32_t MotorID) {
  return backend_->getMotorStatus(MotorName, MotorID);
}

std::int32_t CNgsactivexctrl3::PutDataInfo(std::int32_t ID, const QString& TableName,
                                           const QString& TableEntry, const QString& TableValue) {
  return backend_->putDataInfo(ID, TableName, TableEntry, TableValue);
}

std::int32_t CNgsactivexctrl3::Print(std::int32_t Mode) { return backend_->print(Mode); }
