// Template 102, the main window "Tavro", and its menu bar 130. The template's size is the
// window's default; it may be resized and maximised (the stretch lines at the end).

#include "resources/resource.h"
#include "resources/templates.h"

namespace res {

using K = platform::ControlKind;
using namespace platform;  // style bits

const DialogTemplate& mainDialog() {
  static const DialogTemplate t{
      kIddCelvaneDialog,
      "Tavro",
      952,
      499,
      "宋体",
      9,
      kCaption | kSysMenu | kMinimizeBox | kMaximizeBox | kResizable | kTopMost | kCentered,
      {
          {1001, K::Tab, "", 211, 82, 741, 14, kFixedWidth | kTabStop, "View"},
          {1011, K::ShadeButton, "  Video    start", 217, 17, 54, 27, kMultiLine | kTabStop},
          {1012, K::ShadeButton, "   Full     figure", 217, 46, 54, 27, kMultiLine | kTabStop},
          {1016, K::ShadeButton, "  RTD    spectrum", 547, 12, 54, 27, kMultiLine | kHidden | kTabStop},
          {-1, K::GroupBox, "Control", 209, 0, 741, 80},
          {1006, K::Label, "", 4, 472, 203, 14, 0, "Status"},
          {-1, K::GroupBox, "Acquisition", 720, 5, 68, 70, kHidden},
          {-1, K::Label, "RTD", 729, 19, 19, 8, kHidden},
          {1037, K::Edit, "", 751, 18, 32, 12, kHidden | kTabStop, "RTD"},
          {-1, K::Label, "Single", 725, 41, 25, 8, kHidden},
          {1038, K::Edit, "", 751, 39, 32, 12, kHidden | kTabStop, "Single"},
          {-1, K::Label, "NUM", 729, 61, 18, 8, kHidden},
          {1039, K::Edit, "", 751, 59, 32, 12, kHidden | kTabStop, "NUM"},
          {-1, K::GroupBox, "Analysis", 210, 415, 740, 69},
          {1062, K::List, "", 1, 21, 205, 257, kEditLabels | kTabStop, "Records"},
          {-1, K::GroupBox, "Artificial", 460, 421, 175, 62},
          {1017, K::ShadeButton, "Update", 129, 440, 54, 27, kMultiLine | kTabStop},
          {1018, K::ShadeButton, "Delete", 5, 440, 54, 27, kMultiLine | kTabStop},
          {1034, K::Edit, "", 470, 19, 43, 14, kTabStop, "X"},
          {-1, K::GroupBox, "XYZ Coords", 453, 7, 80, 70},
          {-1, K::Label, "X", 461, 21, 9, 8},
          {-1, K::Label, "Y", 461, 42, 8, 8},
          {-1, K::Label, "Z", 461, 63, 18, 8},
          {1035, K::Edit, "", 470, 39, 43, 14, kTabStop, "Y"},
          {1036, K::Edit, "", 470, 60, 43, 14, kTabStop, "Z"},
          {1010, K::ShadeButton, "", 516, 19, 13, 14, kTabStop, "X set"},
          {1014, K::ShadeButton, "", 516, 39, 13, 14, kTabStop, "Y set"},
          {1019, K::ShadeButton, "", 516, 59, 13, 14, kTabStop, "Z set"},
          {1074, K::ShadeButton, "Search", 67, 440, 54, 27, kTabStop},
          {-1, K::GroupBox, "Auto", 212, 8, 238, 68},
          {-1, K::GroupBox, "Result", 306, 421, 149, 62},
          {1092, K::List, "", 309, 430, 142, 49, kEditLabels | kTabStop, "Result"},
          {1093, K::Radio, "Euclidean Distance", 221, 456, 88, 10, kTabStop},
          {1094, K::Radio, "SVM", 221, 471, 28, 10, kTabStop},
          {1020, K::ShadeButton, "Search", 222, 426, 70, 27, kMultiLine | kTabStop, "", "Ctrl+I"},
          {1040, K::Edit, "", 502, 435, 43, 14, kTabStop, "ID"},
          {-1, K::Label, "ID", 487, 437, 9, 8},
          {-1, K::Label, "Result", 473, 457, 25, 8},
          {1041, K::Edit, "", 503, 455, 43, 14, kTabStop, "Result"},
          {1021, K::ShadeButton, "Update", 554, 439, 70, 27, kMultiLine | kTabStop},
          {1098, K::Custom, "", 211, 95, 739, 320, kTabStop, "Raman Spectrum"},
          {1002, K::Tab, "", 1, 9, 206, 14, kFixedWidth | kTabStop, "Information"},
          {-1, K::GroupBox, "Information", 0, 0, 208, 472},
          {1009, K::ShadeButton, "Spectrum", 279, 46, 54, 27, kTabStop},
          {1013, K::ShadeButton, "Position", 279, 17, 54, 27, kMultiLine | kTabStop},
          {1007, K::Edit, "", 339, 15, 104, 58, kMultiLine | kVScroll | kTabStop, "Positions"},
          {1100, K::Picture, "", 1, 286, 204, 134, 0, "Picture"},
      },
      // The window may be resized: the vertical line runs through the plot (and the tabs and
      // groups above and below it) right of every button, the horizontal one through the plot and
      // the record list, below the control area. So the plot takes the extra width and height, the
      // record list the extra height; the Analysis row, the small picture, the buttons and the
      // status line keep their size at the bottom.
      640,
      250,
      // Tab goes through the information area, the control area, the plot and the Analysis row,
      // each from left to right and top to bottom.
      {1002, 1062, 1018, 1074, 1017, 1011, 1012, 1013, 1009, 1007, 1034, 1010, 1035, 1014, 1036, 1019, 1001, 1098,
       1020, 1093, 1094, 1092, 1040, 1041, 1021}};
  return t;
}

// Every menu and item has an access key; the common commands have shortcuts. The items after
// the second rule item and the "View" menu are the workstation's additions to menu 130.
const MenuTemplate& mainMenu() {
  static const MenuTemplate m{
      kIdrMenu,
      {
          {"File",
           {{"Open...", kIdFileOpen, 'O', "Ctrl+O"},
            {"Close", kIdFileClose, 'C'},
            {"Save as...", kIdFileSaveAs, 'S', "Ctrl+S"},
            {"------------------", kIdFileRule1},
            {"Print...", kIdFilePrint, 'P', "Ctrl+P"},
            {"Print Preview", kIdFilePrintPreview, 'v'},
            {"Print Setup...", kIdFilePrintSetup, 'u'},
            {"Page...", kIdFilePage, 'g'},
            {"------------------", kIdFileRule2},
            {"Export Records (CSV)...", kIdFileExportRecords, 'd'},
            {"Export Result (CSV)...", kIdFileExportResult, 'l'},
            {"Export Plot (PNG, SVG)...", kIdFileExportPlot, 't'},
            {"Exit", kIdAppExit, 'x', "Ctrl+Q"}},
           'F'},
          {"Cell",
           {{"Position", kIdCellPosition, 'P'},
            {"Move", kIdCellMove, 'M'},
            {"Cut", kIdCellCut, 'u'},
            {"Spectrum", kIdCellSpectrum, 'S'},
            {"Stop", kIdCellStop, 't'}},
           'C'},
          {"DB", {{"Open...", kIdDbOpen, 'O', "Ctrl+D"}, {"Operation...", kIdDbOperation, 'p'}}, 'D'},
          {"Para",
           {{"System ...", kIdParaSystem, 'y'},
            {"Cell Set...", kIdParaCellSet, 'C'},
            {"Database Data...", kIdParaDatabaseData, 'D'},
            {"Collection Number...", kIdParaCollectionNumber, 'N'},
            {"Coordinate Correction...", kIdParaCoordinate, 'r'}},
           'P'},
          {"Analysis",
           {{"Filtration", kIdAnalysisFiltration, 'F'},
            {"Remove Cosmic Rays", kIdAnalysisRemoveCosmicRays, 'R', "Ctrl+R"}},
           'A'},
          {"View", {{"Log", kIdViewLog, 'L', "Ctrl+L"}}, 'V'},
      }};
  return m;
}

}  // namespace res
