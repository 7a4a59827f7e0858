#pragma once
// The templates of the three database dialogs and the numbers of their items.

#include "platform/widgets/dialog_template.h"

namespace res {

constexpr int kIddDbSet = 142;     // "Open"
constexpr int kIddInsert = 143;    // "Operation", the record editor
constexpr int kIddDbSearch = 148;  // "Select", the record search

const platform::DialogTemplate& dbSetDialog();
const platform::DialogTemplate& insertDialog();
const platform::DialogTemplate& dbSearchDialog();

// "Open".
namespace dbset {
constexpr int kDataSource = 1050;
constexpr int kServer = 1051;
constexpr int kPort = 1052;
constexpr int kUser = 1053;
constexpr int kPassword = 1054;
}  // namespace dbset

// "Operation".
namespace insert {
constexpr int kWorkspaceId = 1059;
constexpr int kProjectId = 1052;
constexpr int kOperator = 1054;
constexpr int kDate = 1062;
constexpr int kName = 1050;
constexpr int kMedium = 1051;
constexpr int kTemperatureC = 1060;
constexpr int kShaking = 1053;
constexpr int kIncubationTime = 1066;
constexpr int kOd = 1067;
constexpr int kSampleNote = 1068;
constexpr int kSlide = 1079;
constexpr int kLaserPower = 1069;
constexpr int kTemperature = 1070;
constexpr int kHumidity = 1058;
constexpr int kInstrumentNote = 1071;
constexpr int kRaman = 1056;
constexpr int kRamanFile = 1064;
constexpr int kImage = 1055;
constexpr int kImageFile = 1063;
constexpr int kUpdate = 3;
constexpr int kDelete = 4;
constexpr int kStatus = 1065;
// Items the handlers read although the template has none: they always read as empty.
constexpr int kCoordinate = 1061;
constexpr int kIdentify = 1057;
}  // namespace insert

// "Select".
namespace search {
constexpr int kCheckId = 1087;
constexpr int kIdFrom = 1082;
constexpr int kIdTo = 1055;
constexpr int kCheckName = 1088;
constexpr int kName = 1034;
constexpr int kCheckDate = 1089;
constexpr int kDateFrom = 1084;
constexpr int kDateTo = 1057;
constexpr int kCheckTime = 1090;
constexpr int kTimeFrom = 1086;
constexpr int kTimeTo = 1058;
constexpr int kCheckOperator = 1092;
constexpr int kOperator = 1091;
constexpr int kCheckLaser = 1098;
constexpr int kLaser = 1097;
constexpr int kCheckPower = 1094;
constexpr int kPowerFrom = 1093;
constexpr int kPowerTo = 1059;
constexpr int kCheckTemperature = 1096;
constexpr int kTemperatureFrom = 1095;
constexpr int kTemperatureTo = 1060;
}  // namespace search

}  // namespace res
