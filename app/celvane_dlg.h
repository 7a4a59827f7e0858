#pragma once
// The main window "Tavro": the owner of the whole workstation's state, its command table and its
// window handlers. Built on template 102 with menu 130.

#include <string>
#include <vector>

#include "acquisition/ngsactivexctrl3.h"
#include "acquisition/simulated_instrument.h"
#include "acquisition/ntgraphctrl1.h"
#include "app/instrument_host.h"
#include "app/instrument_settings_dialog.h"
#include "app/pages.h"
#include "database/db_set.h"
#include "database/insert_dialog.h"
#include "database/record_host.h"
#include "database/search_dialog.h"
#include "imaging/bitmap.h"
#include "imaging/bitmap_parser.h"
#include "identification/nearest_spectrum.h"
#include "identification/svm_identifier.h"
#include "platform/widgets/dialog.h"
#include "platform/odbc/odbc.h"
#include "platform/widgets/progress.h"
#include "settings/parameter_dialogs.h"
#include "settings/settings.h"
#include "specimen/plate.h"

namespace platform {
class ListControl;
class TabControl;
class PictureControl;
class ShadeButton;
}  // namespace platform

// Run states of the acquisition timer steps.
enum RunState {
  RUN_IDLE = 0,      // nothing runs
  RUN_TOUR = 1,      // stage tour over the stored positions (timer 1)
  RUN_SPECTRA = 2,   // spectrum acquisition over the stored positions (timer 2)
  RUN_REALTIME = 3,  // repeated real-time acquisition (timer 3)
  RUN_FINISHED = 4,  // a tour or acquisition run has passed its last position
  RUN_POSITION = 5,  // positioning, one field per step (timer 5)
};

class CCelvaneDlg : public platform::Dialog, public RecordHost {
 public:
  static constexpr int kFields = 50;               // rows of the position tables
  static constexpr int kPositions = 200;           // positions per row
  static constexpr int kTimerPeriodMs = 50;        // all five timers
  static constexpr int kSpectrumPoints = 1581;     // points of an acquired spectrum
  static constexpr int kComparedPoints = 1404;     // points of a stored spectrum that are compared

  explicit CCelvaneDlg(platform::Dialog* pParent = nullptr);
  ~CCelvaneDlg() override;

  // Window handlers.
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool PreTranslateMessage(const platform::Message& message) override;
  void OnSysCommand(unsigned nID, long lParam) override;
  void OnPaintMinimized() override;
  void OnMove(int x, int y) override;
  void OnSize(int nType, int cx, int cy) override;
  void OnTimer(int nIDEvent) override;
  const char* const* OnQueryDragIcon() const { return m_hIcon; }
  void DoDataExchange();

  // Tab selection and page placement.
  void OnTcnSelchangeTab1();
  void OnTcnSelchangeTab2();
  // Shows `page` over the control `coveredId` of the client area: the page's top-left corner goes
  // to the control's, without resizing the page (each page has the size of what it covers).
  void PlacePage(platform::Dialog& page, int coveredId);
  void PlaceCellPage();
  void PlaceVideoPage();
  void PlaceSpectrumPage();

  // Commands of the control area and the menu.
  void OnBnClickedTest2();
  void OnBnClickedButton2();
  void OnBnClickedGspectrum();
  void OnBnClickedMovemotor();
  void OnBnClickedRtdspectrum();
  void OnBnClickedLocation();
  void OnBnClickedLocation2();
  void OnBnClickedSpectrum();
  void OnBnClickedStop();
  void OnBnClickedCut();
  void OnCellPosition();
  void OnCellMove();
  void OnCellCut();
  void OnCellSpectrum();
  void OnCellStop();
  void OnFileOpen32771();
  void OnFileSave();
  void OnFilePrintpreview();
  void OnFilePrint();
  void OnFilePrintsetup();
  void OnFilePage();
  void OnDbSet();
  void OnDbInsert();
  void OnParaSet();
  void OnParaCoordinate();
  void OnParaCellsize();
  void OnParaCollectionnumber();
  void OnParaTestparameter();
  void OnAnalysisFiltration();
  void OnLvnKeydownList1();
  void OnNMClickList1();
  void OnBnClickedUpdate();
  void OnBnClickedDelete();
  void OnBnClickedXSet();
  void OnBnClickedYSet();
  void OnBnClickedZSet();
  void OnBnClickedSearch();
  void OnBnClickedUpdate2();
  void OnBnClickedArtiUpdate();

  // The status line (control 1006): replaced, never cleared.
  void SetStatus(const std::string& text);
  std::string Status() const;

  // The text-to-number conversion the other dialogs reach through their main-window pointer.
  double CStingtonumber(std::string s);

  // The command table, for whoever needs to walk it (tests, reports).
  static const CommandEntry<CCelvaneDlg>* CommandTableBegin();
  static const CommandEntry<CCelvaneDlg>* CommandTableEnd();

  // The columns of the record list and of the identification result list.
  void SDet();

  // The database (database_commands.cpp). The full listing of the table into the record list,
  // Dnumber counted afresh.
  void GetRecord();
  // Collects every file under `folder` into `list` (see database/recording.h).
  void TraverseFolder(const std::string& folder, std::vector<std::string>& list);
  // The record list's row `row` as a record on display: spectrum, pictures, tabs and pages.
  void ShowRecord(int row);
  // What the database dialogs reach through RecordHost.
  platform::Connection& recordDatabase() override { return m_Database; }
  platform::ListControl& recordList() override { return *m_ListRecords; }
  void setRecordStatus(const std::string& text) override { SetStatus(text); }
  platform::Dialog& recordWindow() override { return *this; }

  // Identification (identification_commands.cpp).
  void Get_Data();             // loads the test spectrum and compares it with every stored one
  void EDCompare(int number);  // compares m_dRefSpectrum, stored spectrum `number`
  // The laser value, then the "Open" dialog for the test spectrum file into m_dTestSpectrum and
  // m_dTestAxis (a cancelled dialog keeps the previous one); `*testName` becomes "Test spectrum
  // <path>" (the plot's legend name of the test spectrum). False, after a message box and the
  // status line, when the chosen file cannot be read or is not a spectrum.
  bool LoadTestSpectrum(std::string* testName);
  // Identification (svm_identification_commands.cpp): classifies m_dTestSpectrum by the SVM of
  // the library and shows the most probable classes.
  void SvmIdentify();
  // m_Svm's identification of m_dTestSpectrum on m_Database, run on a thread of its own while
  // the window is kept painted, with the seconds counted in the status area.
  identification::SvmIdentification identifyKeepingTheWindowAlive();

  // Members, in the order the workstation's data model gives them.
  const char* const* m_hIcon;
  unsigned long m_hMoveWnd = 0;
  int m_nRunState = RUN_IDLE;
  int m_nSpectrumCount = 0;
  int m_nPosField = 0;
  int m_nFileCount = 0;
  double m_dCellCount = 0;
  std::string m_strSelectedID;
  std::string m_strImagePath;
  // The picture of field 0 that the last video start wrote: every positioning run starts from it,
  // whichever field's picture m_strImagePath names by then.
  std::string fieldZeroPicture_;
  int m_nAcqField = 0;
  int m_nClickX = 0, m_nClickY = 0;
  // The specimen, its fields of view and the result of the last cell detection. m_Parser points
  // into m_Bitmap.
  _bitmap m_Bitmap;
  _bitmap_parser m_Parser;
  std::vector<_point> m_CellPoints;
  _plate m_Plate;
  _sub_plate m_SubPlate[kMaxFields];
  // The simulated spectrometer and stage behind m_Instrument and the spectrum page's
  // m_Spectrometer (one instrument, as one spectrometer program serves both controls), with its
  // view of this window and its settings dialog.
  WorkstationInstrumentHost instrumentHost_{*this};
  std::shared_ptr<acquisition::SimulatedInstrument> simulator_ =
      std::make_shared<acquisition::SimulatedInstrument>(&instrumentHost_);
  InstrumentSettingsDialog m_dlgSystem{*simulator_, this};
  CNgsactivexctrl3 m_Instrument;
  CGraph m_pageSpectrum;
  int m_nAcqIndex = 0;
  double m_dPosX[kFields][kPositions] = {};
  double m_dPosY[kFields][kPositions] = {};
  double m_dFieldCells[kFields] = {};
  double m_dRefSpectrum[kComparedPoints] = {};
  double m_dTestSpectrum[1600] = {};
  // The abscissae of m_dTestSpectrum's compared points (0 past the file's end); empty until a
  // test spectrum file was read.
  std::vector<double> m_dTestAxis;
  // Only the nearest stored spectrum is kept, not one distance per stored spectrum, so that any
  // number of stored spectra can be compared.
  double m_dDistance = 0;                     // distance of the stored spectrum last compared
  identification::NearestSpectrum m_Nearest;  // the nearest so far
  identification::SvmIdentifier m_Svm;        // the library's SVM, kept between searches
  std::vector<double> m_vecSpectrum;
  std::string m_strPosLine;
  std::string m_strPosList;
  platform::TabControl* m_Tab1 = nullptr;
  platform::Connection m_Database;
  DBset m_dlgDBset;
  CInsert m_dlgInsert;
  DBsearch m_dlgSearch;
  CCoor_correct m_dlgCoor;
  CColl_Number m_dlgCollNumber;
  Show_information m_pageInformation;
  Tparameter m_dlgTparameter;
  Scell m_dlgScell;
  SPicture m_pagePicture;
  double m_dSpecX[kSpectrumPoints] = {};
  double m_dSpecY[kSpectrumPoints] = {};
  platform::ListControl* m_ListRecords = nullptr;
  platform::ShadeButton* m_btnVideo = nullptr;
  platform::ShadeButton* m_btnFigure = nullptr;
  platform::ShadeButton* m_btnRtd = nullptr;
  platform::ShadeButton* m_btnPosition = nullptr;
  platform::ShadeButton* m_btnIdentify = nullptr;
  platform::ShadeButton* m_btnSpectrum = nullptr;
  platform::ShadeButton* m_btnDelete = nullptr;
  platform::ShadeButton* m_btnUpdate = nullptr;
  platform::ShadeButton* m_btnXSet = nullptr;
  platform::ShadeButton* m_btnYSet = nullptr;
  platform::ShadeButton* m_btnZSet = nullptr;
  platform::ShadeButton* m_btnSearch = nullptr;
  platform::ShadeButton* m_btnArtiUpdate = nullptr;
  platform::ListControl* m_ListResult = nullptr;
  CNtgraphctrl1 m_ctrlGraph;
  platform::TabControl* m_Tab2 = nullptr;
  platform::PictureControl* m_Picture = nullptr;
  // How far a run is: the bar below the status line and the passing texts on it.
  platform::RunProgress m_Progress;

 private:
  void BindCommandTable();
  void CreateModelessDialogs();
  void SetUpControls();
};
