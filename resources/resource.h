#pragma once
// Numbers of the workstation's templates, menu, strings, icon and of the main window's controls.

namespace res {

// Templates, menu, icon and strings.
constexpr int kIddAboutBox = 100;
constexpr int kIdsAboutBox = 101;  // the system-menu text of the About item
constexpr int kIddCelvaneDialog = 102;
constexpr int kIdrMainFrame = 128;  // the application icon
constexpr int kIdrMenu = 130;
constexpr int kIddGraph = 132;        // the spectrum page
constexpr int kIddCoorCorrect = 144;  // "Coordinate Correction"
constexpr int kIddScell = 145;        // "Ceel Size"
constexpr int kIddCollNumber = 146;   // "Collection Number"
constexpr int kIddTparameter = 147;   // "Test Parameter"
constexpr int kIddPicture = 149;      // the Video page
constexpr int kIddInformation = 150;  // the Cell page
constexpr int kIddInstrumentSettings = 151;  // "System": the simulated instrument

// The system command of the About item.
constexpr unsigned kIdmAboutBox = 0x0010;

// Controls of the main window.
constexpr int kIdcTab1 = 1001;
constexpr int kIdcTab2 = 1002;
constexpr int kIdcStatus = 1006;
constexpr int kIdcPositions = 1007;
constexpr int kIdcSpectrum = 1009;
constexpr int kIdcXSet = 1010;
constexpr int kIdcVideo = 1011;
constexpr int kIdcFigure = 1012;
constexpr int kIdcPosition = 1013;
constexpr int kIdcYSet = 1014;
constexpr int kIdcRtd = 1016;
constexpr int kIdcUpdate = 1017;
constexpr int kIdcDelete = 1018;
constexpr int kIdcZSet = 1019;
constexpr int kIdcIdentify = 1020;
constexpr int kIdcArtiUpdate = 1021;
constexpr int kIdcX = 1034;
constexpr int kIdcY = 1035;
constexpr int kIdcZ = 1036;
constexpr int kIdcRtdTime = 1037;
constexpr int kIdcSingle = 1038;
constexpr int kIdcNum = 1039;
constexpr int kIdcArtiId = 1040;
constexpr int kIdcArtiResult = 1041;
constexpr int kIdcListRecords = 1062;
constexpr int kIdcSearch = 1074;
constexpr int kIdcListResult = 1092;
constexpr int kIdcEuclidean = 1093;
constexpr int kIdcSvm = 1094;
constexpr int kIdcGraph = 1098;
constexpr int kIdcPicture = 1100;

// Controls of the pages.
constexpr int kIdcSpectrometer = 1025;  // the spectrum page's instrument control
constexpr int kIdcPagePicture = 1089;   // the Video page's picture
constexpr int kIdcListInformation = 1099;  // the Cell page's list

// Menu commands.
constexpr int kIdFileOpen = 32771;
constexpr int kIdFileClose = 32772;
constexpr int kIdCellPosition = 32773;
constexpr int kIdCellMove = 32774;
constexpr int kIdCellCut = 32775;
constexpr int kIdCellSpectrum = 32776;
constexpr int kIdCellStop = 32777;
constexpr int kIdFilePrintPreview = 32780;
constexpr int kIdFilePrintSetup = 32781;
constexpr int kIdFileRule1 = 32782;
constexpr int kIdFilePage = 32783;
constexpr int kIdFileRule2 = 32784;
constexpr int kIdDbOpen = 32785;
constexpr int kIdDbOperation = 32786;
constexpr int kIdParaSystem = 32787;
constexpr int kIdParaCoordinate = 32788;
constexpr int kIdParaCellSet = 32789;
constexpr int kIdParaCollectionNumber = 32790;
constexpr int kIdParaDatabaseData = 32791;
constexpr int kIdAnalysisFiltration = 32792;
constexpr int kIdFileSaveAs = 57603;
constexpr int kIdFilePrint = 57607;
// The workstation's additions to the menu.
constexpr int kIdFileExportRecords = 32793;
constexpr int kIdFileExportResult = 32794;
constexpr int kIdFileExportPlot = 32795;
constexpr int kIdViewLog = 32796;
constexpr int kIdAnalysisRemoveCosmicRays = 32797;
constexpr int kIdAppExit = 57665;

}  // namespace res
