/*
 * Checks the instrument control's value type, its answers with no device connected, and its
 * routing of calls to two devices, a spectrometer and a stage. A default-built control gives the
 * unconnected case; the other control tests pass in RecordingInstrument doubles, call the control
 * and compare what the doubles logged. The routing test is driven by a table that pairs each call
 * with its expected log text and device. Where one recorder serves as both devices, its log holds
 * the calls of both.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "acquisition/ngsactivexctrl3.h"
#include "tests/doubles/recording_instrument.h"
#include "acquisition/variant.h"

using acquisition::RecordingInstrument;
using acquisition::UnconnectedInstrument;
using acquisition::Variant;

namespace {

TEST(Variant, HoldsTheTypesTheControlExchanges) {
  EXPECT_TRUE(Variant().isEmpty());
  EXPECT_EQ(Variant(5).type(), Variant::Type::kInt32);
  EXPECT_EQ(Variant(5).toInt32(), 5);
  EXPECT_DOUBLE_EQ(Variant(5).toDouble(), 5.0);
  // Conversion goes one way: an int32 widens to double, but a double read as int32 gives 0, not a
  // truncated 2.
  EXPECT_EQ(Variant(2.5).toInt32(), 0);
  EXPECT_EQ(Variant("Filter").toString(), "Filter");
  EXPECT_TRUE(Variant("Filter").array().empty());

  // Each element is itself a Variant, so index 2 is tested for its own type before its value,
  // 101.5.
  const Variant xy = Variant::arrayOfDoubles({100.5, 7.0, 101.5, 8.0});
  ASSERT_TRUE(xy.isArray());
  ASSERT_EQ(xy.array().size(), 4u);
  EXPECT_EQ(xy.array()[2].type(), Variant::Type::kDouble);
  EXPECT_DOUBLE_EQ(xy.array()[2].toDouble(), 101.5);

  Variant copy = xy;
  EXPECT_EQ(copy, xy);
  copy.clear();
  EXPECT_TRUE(copy.isEmpty());
  EXPECT_TRUE(xy.isArray()) << "copies are independent";
  EXPECT_FALSE(Variant(5) == Variant(5.0));
}

// Every wait of the program must end on the first answer of the unconnected instrument.
TEST(UnconnectedInstrument, AnswersEndEveryWait) {
  CNgsactivexctrl3 control;
  EXPECT_EQ(control.GetMotorStatus("X", 0), 0) << "stage moves see the axis stopped";
  EXPECT_GT(control.GetAcqID(), 0) << "acquisition and configuration get an id";
  // The two checks together admit 0. They rule out -1, on which callers would ask again, and
  // positive ids, which would name data to treat.
  const std::int32_t active = control.GetActiveData("Spectrum");
  EXPECT_NE(active, -1) << "Save as and Filtration stop asking";
  EXPECT_FALSE(active > 0) << "Filtration treats nothing";
  EXPECT_EQ(control.Load("C:\\Spectrum\\a.ngs"), 0);
}

// The variant starts with two doubles, so a GetValue that returned 0 but left its output untouched
// would fail here; a caller could otherwise take old values for a new reading.
TEST(UnconnectedInstrument, GetValueGivesNoArrayEvenIntoAUsedVariant) {
  CNgsactivexctrl3 control;
  Variant value = Variant::arrayOfDoubles({1.0, 2.0});
  EXPECT_EQ(control.GetValue(0, "XYData", &value), 0);
  EXPECT_TRUE(value.isEmpty());
  EXPECT_EQ(control.GetValue(0, "Data", nullptr), 0) << "a null variant is accepted";
}

TEST(UnconnectedInstrument, OtherOperationsReturnZero) {
  CNgsactivexctrl3 control;
  // Treat gets this variant's address five times, so the comparison at the end shows whether the
  // call wrote through any of those pointers.
  Variant five(5);
  EXPECT_EQ(control.Exec(1, 0, nullptr), 0);
  EXPECT_EQ(control.Save(0, "C:\\out.ngs", ""), 0);
  EXPECT_EQ(control.Acq(5, 0.5, 3, 0.0, 0.0), 0);
  EXPECT_EQ(control.MoveMotor("Y", 1.0, "", 10), 0);
  EXPECT_EQ(control.loadConfig("", 2), 0);
  EXPECT_EQ(control.Treat(0, "Filter", 0, nullptr, &five, &five, &five, &five, &five), 0);
  EXPECT_EQ(control.PutDataInfo(1, "Acq", "Filter", "0.3"), 0);
  for (int mode = 0; mode <= 3; ++mode) EXPECT_EQ(control.Print(mode), 0) << mode;
  EXPECT_EQ(five, Variant(5)) << "parameters are left alone";
}

enum class Device { kSpectrometer, kStage };

// One row of the routing table. The text is the operation name followed by its arguments in
// parentheses, as the recorder logs it, and the name part also serves as the script key. The
// device defaults to the spectrometer, so just the two motor operations name the stage.
struct ForwardCase {
  const char* name;
  std::function<std::int32_t(CNgsactivexctrl3&)> call;
  QString text;
  Device device = Device::kSpectrometer;
};

class InstrumentForwarding : public ::testing::TestWithParam<ForwardCase> {};

// Separate recorders make a misrouted call visible: the expected device must log exactly one call
// and the other none.
TEST_P(InstrumentForwarding, EachOperationReachesItsDeviceWithItsArguments) {
  const ForwardCase& c = GetParam();
  auto spectrometer = std::make_shared<RecordingInstrument>();
  auto stage = std::make_shared<RecordingInstrument>();
  CNgsactivexctrl3 control(spectrometer, stage);
  RecordingInstrument& reached = c.device == Device::kStage ? *stage : *spectrometer;
  RecordingInstrument& passed = c.device == Device::kStage ? *spectrometer : *stage;
  // "MoveMotor(X, -12.625, , 0)" gives the key "MoveMotor". The scripted -42 is not the 0 that an
  // unconnected device returns for most operations, so it proves that the result came from this
  // device.
  const QString operation = c.text.left(c.text.indexOf('('));
  reached.script(operation, {-42});

  EXPECT_EQ(c.call(control), -42) << "the device's result comes back unchanged";
  // A fatal check, because the next line reads the first entry, which an empty log would not have.
  ASSERT_EQ(reached.calls.size(), 1u);
  EXPECT_EQ(reached.calls[0].text(), c.text);
  EXPECT_TRUE(passed.calls.empty());
}

// Has static lifetime because the Treat row's lambda captures nothing and runs after the table has
// been built.
Variant five(5);

// In the expected texts a null pointer and an empty string both appear as nothing between the
// commas, and 0.0 appears as 0. The last lambda turns each row's name into the test's name, so
// names must be unique and hold only characters that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(
    Operations, InstrumentForwarding,
    ::testing::Values(
        ForwardCase{"GetValue", [](auto& c) { return c.GetValue(3, "XYData", nullptr); },
                    "GetValue(3, XYData, )"},
        ForwardCase{"Exec", [](auto& c) { return c.Exec(9, 7, nullptr); }, "Exec(9, 7, )"},
        ForwardCase{"Save", [](auto& c) { return c.Save(4, "C:\\s\\a.ngs", ""); },
                    "Save(4, C:\\s\\a.ngs, )"},
        ForwardCase{"Load", [](auto& c) { return c.Load("Z:\\tmp\\b.ngs"); },
                    "Load(Z:\\tmp\\b.ngs)"},
        ForwardCase{"Acq", [](auto& c) { return c.Acq(5, 0.25, 3, 0.0, 0.0); },
                    "Acq(5, 0.25, 3, 0, 0)"},
        ForwardCase{"GetAcqID", [](auto& c) { return c.GetAcqID(); }, "GetAcqID()"},
        ForwardCase{"MoveMotor", [](auto& c) { return c.MoveMotor("X", -12.625, "", 0); },
                    "MoveMotor(X, -12.625, , 0)", Device::kStage},
        ForwardCase{"loadConfig", [](auto& c) { return c.loadConfig("", 2); },
                    "loadConfig(, 2)"},
        ForwardCase{"Treat",
                    [](auto& c) {
                      // The five pointers lead to one variant, and the log shows the value pointed
                      // to, hence five 5s; the null before them shows as nothing.
                      return c.Treat(6, "Filter", 0, nullptr, &five, &five, &five, &five, &five);
                    },
                    "Treat(6, Filter, 0, , 5, 5, 5, 5, 5)"},
        ForwardCase{"GetActiveData", [](auto& c) { return c.GetActiveData("Spectrum"); },
                    "GetActiveData(Spectrum)"},
        ForwardCase{"GetMotorStatus", [](auto& c) { return c.GetMotorStatus("Y", 0); },
                    "GetMotorStatus(Y, 0)", Device::kStage},
        ForwardCase{"PutDataInfo", [](auto& c) { return c.PutDataInfo(7, "Acq", "Filter", "0.3"); },
                    "PutDataInfo(7, Acq, Filter, 0.3)"},
        ForwardCase{"Print", [](auto& c) { return c.Print(3); }, "Print(3)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Scripted answers are used up in order, one per call: 0, -1, 7, and the fourth call falls back to
// the unconnected id. All four are counted, whichever source answered.
TEST(RecordingInstrument, ScriptedAnswersComeFirstThenTheUnconnectedOnes) {
  auto recorder = std::make_shared<RecordingInstrument>();
  CNgsactivexctrl3 control(recorder, recorder);
  recorder->script("GetAcqID", {0, -1, 7});
  EXPECT_EQ(control.GetAcqID(), 0);
  EXPECT_EQ(control.GetAcqID(), -1);
  EXPECT_EQ(control.GetAcqID(), 7);
  EXPECT_EQ(control.GetAcqID(), UnconnectedInstrument::kUnconnectedAcqId);
  EXPECT_EQ(control.GetMotorStatus("X", 0), 0) << "scripts are per operation";
  EXPECT_EQ(recorder->count("GetAcqID"), 4);
  EXPECT_EQ(recorder->callsTo("GetMotorStatus").size(), 1u);
}

// The second call reuses the variant filled by the first, so it also shows that a name without a
// value clears old contents.
TEST(RecordingInstrument, GetValueWritesTheScriptedValueByName) {
  auto recorder = std::make_shared<RecordingInstrument>();
  CNgsactivexctrl3 control(recorder, recorder);
  recorder->values["XYData"] = Variant::arrayOfDoubles({400.0, 10.0, 401.9, 11.0});
  Variant value;
  control.GetValue(1, "XYData", &value);
  ASSERT_TRUE(value.isArray());
  EXPECT_EQ(value.array().size(), 4u);
  control.GetValue(1, "Data", &value);
  EXPECT_TRUE(value.isEmpty()) << "an unlisted name leaves the variant empty";
}

// Comparing whole lists checks the order of the calls as well as their names.
TEST(RecordingInstrument, OnCallSeesEachCallAsItHappens) {
  auto recorder = std::make_shared<RecordingInstrument>();
  CNgsactivexctrl3 control(recorder, recorder);
  QStringList seen;
  recorder->onCall = [&](const acquisition::InstrumentCall& call) { seen << call.operation; };
  control.Print(0);
  control.loadConfig("", 2);
  EXPECT_EQ(seen, (QStringList{"Print", "loadConfig"}));
}

// setDevices takes both devices at once, so the one to keep is passed again. The casts work on
// pointers, where a wrong type gives null and a failed expectation instead of an exception.
TEST(CNgsactivexctrl3, ANullDeviceMeansUnconnected) {
  auto recorder = std::make_shared<RecordingInstrument>();
  CNgsactivexctrl3 control(recorder, recorder);
  control.setDevices(nullptr, recorder);
  EXPECT_NE(dynamic_cast<UnconnectedInstrument*>(&control.spectrometer()), nullptr);
  control.GetAcqID();
  // Must come before the motor call, which adds an entry to this same recorder through the stage.
  EXPECT_TRUE(recorder->calls.empty());
  control.GetMotorStatus("X", 0);
  EXPECT_EQ(recorder->count("GetMotorStatus"), 1) << "the stage stays";
  control.setDevices(recorder, nullptr);
  EXPECT_NE(dynamic_cast<UnconnectedInstrument*>(&control.stage()), nullptr);
}

}  // namespace
