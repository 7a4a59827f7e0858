#pragma once
// A stand-in spectrometer and stage for tests: records every call of the instrument control's
// operations with its arguments and answers from scripts, falling back to what an
// UnconnectedInstrument answers. What is not an operation of the control (measure, newSlide,
// position) is answered as the UnconnectedInstrument answers it and not recorded.
//
//   auto instrument = std::make_shared<acquisition::RecordingInstrument>();
//   instrument->script("GetAcqID", {0, 0, 7});      // two "not ready", then id 7
//   instrument->values["XYData"] = Variant::arrayOfDoubles({100.0, 5.0, 101.0, 6.0});
//   CNgsactivexctrl3 control(instrument, instrument);
//   ... run the code under test ...
//   EXPECT_EQ(instrument->count("GetAcqID"), 3);
//   EXPECT_EQ(instrument->calls.back().text(), "PutDataInfo(7, Acq, Filter, 0.3)");
//
// Operations are named as the control names them ("GetValue", "MoveMotor", "loadConfig", ...).

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <map>
#include <vector>

#include "acquisition/spectrometer.h"
#include "acquisition/stage.h"
#include "acquisition/unconnected_instrument.h"
#include "acquisition/variant.h"

namespace acquisition {

struct InstrumentCall {
  QString operation;
  // The arguments in call order; a Variant* argument is recorded as the value it pointed to on
  // entry, a null one as an empty variant.
  std::vector<Variant> arguments;

  // "Operation(arg, arg, ...)": strings bare, doubles in %g form, arrays as [a, b], empty as "".
  QString text() const {
    QStringList parts;
    for (const Variant& a : arguments) parts << describe(a);
    return operation + "(" + parts.join(", ") + ")";
  }

  static QString describe(const Variant& v) {
    switch (v.type()) {
      case Variant::Type::kEmpty: return QString();
      case Variant::Type::kInt32: return QString::number(v.toInt32());
      case Variant::Type::kDouble: return QString::number(v.toDouble(), 'g', 10);
      case Variant::Type::kString: return v.toString();
      case Variant::Type::kArray: {
        QStringList items;
        for (const Variant& item : v.array()) items << describe(item);
        return "[" + items.join(", ") + "]";
      }
    }
    return QString();
  }
};

class RecordingInstrument : public Spectrometer, public Stage {
 public:
  std::vector<InstrumentCall> calls;
  // Per operation, the results to give next, front first; once empty, the unconnected answer.
  std::map<QString, std::deque<std::int32_t>> answers;
  // What GetValue writes into its variant, by value name; a name not listed leaves it empty.
  std::map<QString, Variant> values;
  // Called after each recorded call (e.g. to advance a fake clock or stop a run); may be empty.
  std::function<void(const InstrumentCall&)> onCall;

  void script(const QString& operation, std::initializer_list<std::int32_t> results) {
    auto& queue = answers[operation];
    queue.insert(queue.end(), results.begin(), results.end());
  }

  int count(const QString& operation) const {
    int n = 0;
    for (const auto& c : calls) n += c.operation == operation ? 1 : 0;
    return n;
  }

  // The recorded calls of one operation, in order.
  std::vector<InstrumentCall> callsTo(const QString& operation) const {
    std::vector<InstrumentCall> out;
    for (const auto& c : calls)
      if (c.operation == operation) out.push_back(c);
    return out;
  }

  std::int32_t getValue(std::int32_t id, const QString& name, Variant* value) override {
    record("GetValue", {id, name, in(value)});
    std::int32_t result = answer("GetValue", fallback_.getValue(id, name, value));
    auto it = values.find(name);
    if (value && it != values.end()) *value = it->second;
    return result;
  }
  std::int32_t exec(std::int32_t id, std::int32_t command, Variant* param) override {
    record("Exec", {id, command, in(param)});
    return answer("Exec", fallback_.exec(id, command, param));
  }
  std::int32_t save(std::int32_t id, const QString& fileName, const QString& format) override {
    record("Save", {id, fileName, format});
    return answer("Save", fallback_.save(id, fileName, format));
  }
  std::int32_t load(const QString& fileName) override {
    record("Load", {fileName});
    return answer("Load", fallback_.load(fileName));
  }
  std::int32_t acq(std::int32_t mode, double integrationTime, std::int32_t accumulationNum,
                   double from, double to) override {
    record("Acq", {mode, integrationTime, accumulationNum, from, to});
    return answer("Acq", fallback_.acq(mode, integrationTime, accumulationNum, from, to));
  }
  std::int32_t getAcqId() override {
    record("GetAcqID", {});
    return answer("GetAcqID", fallback_.getAcqId());
  }
  std::vector<double> measure(const SignalUnderLaser& signal) override { return fallback_.measure(signal); }
  void newSlide(std::uint64_t) override {}
  double position(const QString& motorName) const override { return fallback_.position(motorName); }
  std::int32_t moveMotor(const QString& motorName, double positionValue,
                         const QString& positionName, std::int32_t mode) override {
    record("MoveMotor", {motorName, positionValue, positionName, mode});
    return answer("MoveMotor", fallback_.moveMotor(motorName, positionValue, positionName, mode));
  }
  std::int32_t loadConfig(const QString& iniName, std::int32_t showDialog) override {
    record("loadConfig", {iniName, showDialog});
    return answer("loadConfig", fallback_.loadConfig(iniName, showDialog));
  }
  std::int32_t treat(std::int32_t id, const QString& functionName, std::int32_t functionMode,
                     Variant* param1, Variant* param2, Variant* param3, Variant* param4,
                     Variant* param5, Variant* param6) override {
    record("Treat", {id, functionName, functionMode, in(param1), in(param2), in(param3),
                     in(param4), in(param5), in(param6)});
    return answer("Treat", fallback_.treat(id, functionName, functionMode, param1, param2, param3,
                                           param4, param5, param6));
  }
  std::int32_t getActiveData(const QString& dataType) override {
    record("GetActiveData", {dataType});
    return answer("GetActiveData", fallback_.getActiveData(dataType));
  }
  std::int32_t getMotorStatus(const QString& motorName, std::int32_t motorId) override {
    record("GetMotorStatus", {motorName, motorId});
    return answer("GetMotorStatus", fallback_.getMotorStatus(motorName, motorId));
  }
  std::int32_t putDataInfo(std::int32_t id, const QString& tableName, const QString& tableEntry,
                           const QString& tableValue) override {
    record("PutDataInfo", {id, tableName, tableEntry, tableValue});
    return answer("PutDataInfo", fallback_.putDataInfo(id, tableName, tableEntry, tableValue));
  }
  std::int32_t print(std::int32_t mode) override {
    record("Print", {mode});
    return answer("Print", fallback_.print(mode));
  }

 private:
  static Variant in(const Variant* v) { return v ? *v : Variant(); }

  void record(const char* operation, std::vector<Variant> arguments) {
    calls.push_back({QString::fromLatin1(operation), std::move(arguments)});
    if (onCall) onCall(calls.back());
  }

  std::int32_t answer(const char* operation, std::int32_t unconnected) {
    auto it = answers.find(QString::fromLatin1(operation));
    if (it == answers.end() || it->second.empty()) return unconnected;
    std::int32_t result = it->second.front();
    it->second.pop_front();
    return result;
  }

  UnconnectedInstrument fallback_;
};

}  // namespace acquisition
