#pragma once
// The main window "Tavro": the owner of the whole workstation's state, its command table and its
// window handlers. Built on template 102 with menu 130.

#include <memory>
#include <string>
#include <vector>

#include "acquisition/devices.h"
#include "acquisition/instrument_settings.h"
#include "acquisition/ngsactivexctrl3.h"
#include "acquisition/ntgraphctrl1.h"
#include "acquisition/workflow_data.h"
#include "acquisition/workflow_host.h"
#include "app/instrument_host.h"
#include "app/instrument_settings_dialog.h"
#include "app/method_choice.h"
#include "app/pages.h"
#include "database/acquired_spectra.h"
#include "database/db_set.h"
#include "database/insert_dialog.h"
#include "database/record_host.h"
#include "database/search_dialog.h"
#include "identification/identification_method.h"
#include "identification/methods.h"
#include "platform/widgets/dialog.h"
#include "platform/odbc/odbc.h"
#include "platform/widgets/log_window.h"
#include "platform/widgets/progress.h"
#include "settings/parameter_dialogs.h"
#include "settings/settings.h"

namespace platform {
class ListControl;
class TabControl;
class PictureControl;
class ShadeButton;
}  // namespace platform

// The fields the runs work on (the run state, the position tables, the specimen, ...) are the
// window's through its WorkflowData base; the runs reach the window through WorkflowHost.
class CCelvaneDlg : public platform::Dialog,
                   public RecordHost,
                   public acquisition::WorkflowData,
                   public acquisition::WorkflowHost {
 public:
  static constexpr int kTimerPeriodMs = 50;        // all five timers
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
  // Shows `page` over the control `coveredId` of the client area, with the control's place and
  // size (which follow the window's size).
  void PlacePage(platform::Dialog& page, int coveredId);
  void PlaceCellPage();
  void PlaceVideoPage();
  void PlaceSpectrumPage();
  // Selects "Spectrum" on the view tabs and hides the Video page: the plot is what shows a
  // spectrum (the spectrum page of the outside control has nothing to show in this build).
  void ShowPlot();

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
  // Analysis > Remove Cosmic Rays: the plotted spectrum despiked as the identification's
  // preprocessing despikes it (identification/cosmic_rays.h) and drawn again.
  void OnAnalysisRemoveCosmicRays();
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
  // The workstation's additions: the arrow keys in the record list, File > Exit, and the exports
  // of File > Export... (export_commands.cpp).
  void OnLvnItemchangedList1();
  void OnAppExit();
  void OnFileExportRecords();
  void OnFileExportResult();
  void OnFileExportPlot();
  void OnViewLog();
  // Asks for a CSV file and writes `list` to it; the status line names the file, `what` the list.
  void ExportList(const platform::ListControl& list, const std::string& what);

  // The status line (control 1006): replaced, never cleared. Every text is also an entry of the
  // run log (run_log.h); the passing progress texts are not.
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
  // Keeps of `files` the spectrum files the user ticks in a checklist (all ticked at first);
  // false when the user cancels.
  bool ChooseSpectraToRecord(std::vector<std::string>& files);
  // The record list's row `row` as a record on display: spectrum, pictures, tabs and pages.
  void ShowRecord(int row);
  // What the database dialogs reach through RecordHost.
  platform::Connection& recordDatabase() override { return m_Database; }
  platform::ListControl& recordList() override { return *m_ListRecords; }
  void setRecordStatus(const std::string& text) override { SetStatus(text); }
  platform::Dialog& recordWindow() override { return *this; }

  // What the runs reach through WorkflowHost (workflow_host.cpp, video_commands.cpp).
  CNgsactivexctrl3& stageControl() override { return m_Instrument; }
  CNgsactivexctrl3& spectrometerControl() override { return m_pageSpectrum.m_Spectrometer; }
  acquisition::Camera& camera() override { return *devices_.camera; }
  void setRunStatus(const std::string& text) override { SetStatus(text); }
  void showPositionList(const std::string& text) override;
  void showOnVideoPage(const std::string& path) override;
  void showMeasuredCell(const acquisition::MeasuredCell& cell) override;
  acquisition::RealtimeRequest realtimeRequest() override;
  void realtimeStopped() override;
  void showRunProgress(const std::string& what, int done, int total) override;
  void hideRunProgress() override;

  // Identification (identification_commands.cpp). The method whose button is checked, first in
  // the list's order; null when none is.
  identification::IdentificationMethod* CheckedMethod() const;
  // Loads the test spectrum and identifies it by `method` against the stored spectra.
  void Get_Data(identification::IdentificationMethod& method);
  // The laser value, then the "Open" dialog for the test spectrum file into m_dTestSpectrum and
  // m_dTestAxis, and whole into testX_, testY_ (a cancelled dialog keeps the previous one);
  // `*testName` becomes "Test spectrum <path>" (the plot's legend name of the test spectrum).
  // False, after a message box and the status line, when the chosen file cannot be read or is not
  // a spectrum.
  bool LoadTestSpectrum(std::string* testName);
  // `method`'s identification of m_dTestSpectrum on m_Database with the window kept painted: on
  // this thread with the stored spectra counted, or, for a method that cannot report, on a
  // thread of its own with the seconds counted.
  celvane::Expected<identification::Identification> RunIdentification(identification::IdentificationMethod& method);
  // The result rows under a value column titled by what `method`'s values are, the stored
  // spectrum shown with the test spectrum over it, its picture, the status line (which for a
  // method that compares index by index says where the test spectrum's abscissae differ from the
  // shown one's; for any other the test spectrum is drawn on its own axis) and the best row in the
  // run log.
  void ShowIdentification(const identification::Identification& result, const std::string& testName,
                          const identification::MethodInfo& method);

  // Members, in the order the workstation's data model gives them.
  const char* const* m_hIcon;
  unsigned long m_hMoveWnd = 0;
  int m_nFileCount = 0;
  std::string m_strSelectedID;
  int m_nClickX = 0, m_nClickY = 0;
  // The instrument's devices behind m_Instrument and the spectrum page's m_Spectrometer (one
  // instrument, as one spectrometer program serves both controls), its settings, its view of this
  // window and its settings dialog. The devices are chosen in the constructor.
  acquisition::InstrumentSettings instrumentSettings_;
  WorkstationInstrumentHost instrumentHost_{*this};
  acquisition::Devices devices_;
  InstrumentSettingsDialog m_dlgSystem{instrumentSettings_, this};
  CNgsactivexctrl3 m_Instrument;
  CGraph m_pageSpectrum;
  double m_dTestSpectrum[1600] = {};
  // The abscissae of m_dTestSpectrum's compared points (0 past the file's end); empty until a
  // test spectrum file was read.
  std::vector<double> m_dTestAxis;
  // The same test spectrum whole, with its abscissae, for the methods that compare by abscissa.
  std::vector<double> testX_, testY_;
  // The identification methods of identification/methods.h, each kept between searches (a
  // trained model), and the Analysis group's button of each.
  std::vector<std::unique_ptr<identification::IdentificationMethod>> identificationMethods_ =
      identification::makeIdentificationMethods();
  std::vector<int> methodButtons_ = methodButtons(dialogTemplate(), identificationMethods_);
  std::vector<double> m_vecSpectrum;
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
  // View > Log.
  platform::LogWindow logWindow_;
  // The spectra acquired since the window opened, with what the acquisition knows of each.
  AcquiredSpectra acquiredSpectra_;

 private:
  void BindCommandTable();
  void CreateModelessDialogs();
  void SetUpControls();
};
