#pragma once
// The instrument control's command table: its dispatch ids and every code the workstation passes
// through it or receives from it, each named once. The control belongs to the spectrometer
// software; what a code does is what the simulated devices do with it (simulated_spectrometer.h,
// simulated_stage.h), which is also what the workstation's call sites expect of it.
//
// The main window's buttons keep the names the window's command table gives them, not what they
// do: `OnBnClickedTest2` is the "Spectrum" button (control 1009), which starts the acquisition run.

#include <cstdint>

namespace acquisition {

// Dispatch ids of the control's methods.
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

// Exec commands on a data set. File > Open runs Activate and then Show on the data set that Load
// gave: Load has already opened the file, so 7 makes the new data set the active one (the one
// Save as and Filtration act on) and 0 draws it.
inline constexpr std::int32_t kExecShow = 0;      // draw in the main plot and make active
inline constexpr std::int32_t kExecActivate = 7;  // make active, draw nothing

// Acquisition mode of the real-time acquisition.
inline constexpr std::int32_t kAcqModeRealtime = 5;

// MoveMotor modes.
inline constexpr std::int32_t kMoveAbsolute = 0;  // to the position value
inline constexpr std::int32_t kMoveRelative = 1;  // by the position value
inline constexpr std::int32_t kMovePrepare = 10;  // readies the axis; moves nothing
// The position value of the preparatory Y call that precedes every Y move of a stage move.
inline constexpr double kPreparePositionValue = 1.0;

// GetActiveData's answer while no data set is active.
inline constexpr std::int32_t kNoActiveData = -1;

// loadConfig's dialog argument: 0 loads silently; the workstation passes 2, which opens the
// settings dialog (any non-zero value does).
inline constexpr std::int32_t kConfigWithDialog = 2;

// Print modes.
inline constexpr std::int32_t kPrintPreview = 0;
inline constexpr std::int32_t kPrintPageSetup = 1;
inline constexpr std::int32_t kPrintSetup = 2;
inline constexpr std::int32_t kPrintPrint = 3;

}  // namespace acquisition
