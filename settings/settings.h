#pragma once
// The program-wide run-time settings. Each is one variable for the whole program, typed into the
// parameter dialogs and read by the runs, the detection, the recording and the identification.
// Nothing is saved: every setting starts at 0 or empty at each start of the program.

#include <string>

extern double X_Correct;   // added to the x of every detected cell, stage units (micrometres)
extern double Y_Correct;   // added to the y of every detected cell
extern int H_Min;          // smallest cell height, pixels (entered in micrometres x 3.6)
extern int H_Max;          // largest cell height, pixels
extern int W_Min;          // smallest cell width, pixels (entered in micrometres x 6.5)
extern int W_Max;          // largest cell width, pixels
extern int Cell_Number;    // number of simulated cells of a new specimen
extern int C_Number;       // number of fields of view to position and to visit
extern int T_ID;           // number of the next recorded record; 0: no test parameter set
extern int P_ID;           // project ID of recorded records
extern std::string DB_Name;  // name of recorded records (UTF-8)
extern std::string DB_WID;   // workspace ID, written before the record number
extern std::string Pname;    // folder whose spectrum files are recorded (a Windows path)
extern int Dnumber;        // number of records counted by the last full or connect listing

// The fields of view the main window holds; runs visit at most this many.
constexpr int kMaxFields = 10;
// The positions stored per field.
constexpr int kMaxPositionsPerField = 200;
// The cells a new specimen may have. Each holds its own copy of a 1600-point signal (25 KB), and
// 20,000 footprints of 34 x 20 pixels already cover the 6000 x 1500 slide one and a half times:
// more would only hide each other, and a number near the int limit would take terabytes.
constexpr int kMaxCellNumber = 20000;

// Puts every setting back to its start value (for tests; the program starts with them so).
void resetSettings();
