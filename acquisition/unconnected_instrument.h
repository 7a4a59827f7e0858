#pragma once
// An instrument that is not there: no spectrometer software is connected. Both devices answer
// every call at once with a fixed result chosen so that every wait on the instrument ends on its
// first answer:
//   getMotorStatus  0 (stopped), so a stage move does not wait;
//   getAcqId        kUnconnectedAcqId (positive), so the real-time and configuration waits end;
//   getActiveData   0 (a data set that is not kNoActiveData, so Save as and Filtration stop
//                   asking, and not positive, so Filtration treats nothing);
//   load            0 (no usable data set);
//   getValue        leaves `*value` empty (never an array), so a ".ngs" file yields no spectrum;
//   measure         the signal's own intensities (an ideal detector);
//   position        0 on every axis;
//   everything else 0, or nothing.

#include "acquisition/spectrometer.h"
#include "acquisition/stage.h"

namespace acquisition {

class UnconnectedInstrument : public Spectrometer, public Stage {
 public:
  static constexpr std::int32_t kUnconnectedAcqId = 1;

  std::int32_t acq(std::int32_t mode, double integrationTime, std::int32_t accumulationNum,
                   double from, double to) override;
  std::int32_t getAcqId() override;
  std::vector<double> measure(const SignalUnderLaser& signal) override;
  void newSlide(std::uint64_t slideSeed) override;
  std::int32_t getValue(std::int32_t id, const QString& name, Variant* value) override;
  std::int32_t exec(std::int32_t id, std::int32_t command, Variant* param) override;
  std::int32_t save(std::int32_t id, const QString& fileName, const QString& format) override;
  std::int32_t load(const QString& fileName) override;
  std::int32_t treat(std::int32_t id, const QString& functionName, std::int32_t functionMode,
                     Variant* param1, Variant* param2, Variant* param3, Variant* param4,
                     Variant* param5, Variant* param6) override;
  std::int32_t getActiveData(const QString& dataType) override;
  std::int32_t putDataInfo(std::int32_t id, const QString& tableName, const QString& tableEntry,
                           const QString& tableValue) override;
  std::int32_t loadConfig(const QString& iniName, std::int32_t showDialog) override;
  std::int32_t print(std::int32_t mode) override;

  std::int32_t moveMotor(const QString& motorName, double positionValue,
                         const QString& positionName, std::int32_t mode) override;
  std::int32_t getMotorStatus(const QString& motorName, std::int32_t motorId) override;
  double position(const QString& motorName) const override;
};

}  // namespace acquisition
