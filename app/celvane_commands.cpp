// The main window's command table and the handlers that are small enough to live beside it:
// run control, the dialog commands, the print requests and the instrument configuration.

#include "app/celvane_dlg.h"

#include "acquisition/acquisition_run.h"
#include "acquisition/instrument_codes.h"
#include "acquisition/positioning.h"
#include "acquisition/run_timer.h"
#include "acquisition/stage_tour.h"
#include "platform/widgets/list_control.h"
#include "platform/widgets/prompts.h"
#include "platform/widgets/run_log.h"
#include "platform/widgets/tab_control.h"
#include "resources/resource.h"
#include "settings/settings.h"

namespace {

using D = CCelvaneDlg;
using platform::Event;

// Every source, event and handler of the window, as the command table lists them. Commands
// without an entry (File > Close, the two rule items) do nothing.
const platform::Dialog::CommandEntry<D> kCommandTable[] = {
    // The "Spectrum" button: starts the acquisition run, as Cell > Spectrum does.
    {res::kIdcSpectrum, Event::Clicked, &D::OnBnClickedTest2, "OnBnClickedTest2"},
    {res::kIdcVideo, Event::Clicked, &D::OnBnClickedButton2, "OnBnClickedButton2"},
    {res::kIdCellPosition, Event::Command, &D::OnCellPosition, "OnCellPosition"},
    {res::kIdCellMove, Event::Command, &D::OnCellMove, "OnCellMove"},
    {res::kIdCellCut, Event::Command, &D::OnCellCut, "OnCellCut"},
    {res::kIdCellSpectrum, Event::Command, &D::OnCellSpectrum, "OnCellSpectrum"},
    {res::kIdCellStop, Event::Command, &D::OnCellStop, "OnCellStop"},
    {res::kIdcFigure, Event::Clicked, &D::OnBnClickedGspectrum, "OnBnClickedGspectrum"},
    {res::kIdcPosition, Event::Clicked, &D::OnBnClickedMovemotor, "OnBnClickedMovemotor"},
    {res::kIdcRtd, Event::Clicked, &D::OnBnClickedRtdspectrum, "OnBnClickedRtdspectrum"},
    {res::kIdcTab1, Event::SelChange, &D::OnTcnSelchangeTab1, "OnTcnSelchangeTab1"},
    {res::kIdFileOpen, Event::Command, &D::OnFileOpen32771, "OnFileOpen32771"},
    {res::kIdFileSaveAs, Event::Command, &D::OnFileSave, "OnFileSave"},
    {res::kIdFilePrintPreview, Event::Command, &D::OnFilePrintpreview, "OnFilePrintpreview"},
    {res::kIdFilePrint, Event::Command, &D::OnFilePrint, "OnFilePrint"},
    {res::kIdFilePrintSetup, Event::Command, &D::OnFilePrintsetup, "OnFilePrintsetup"},
    {res::kIdFilePage, Event::Command, &D::OnFilePage, "OnFilePage"},
    {res::kIdDbOpen, Event::Command, &D::OnDbSet, "OnDbSet"},
    {res::kIdDbOperation, Event::Command, &D::OnDbInsert, "OnDbInsert"},
    {res::kIdParaSystem, Event::Command, &D::OnParaSet, "OnParaSet"},
    {res::kIdcListRecords, Event::KeyDown, &D::OnLvnKeydownList1, "OnLvnKeydownList1"},
    {res::kIdcListRecords, Event::Click, &D::OnNMClickList1, "OnNMClickList1"},
    {res::kIdcUpdate, Event::Clicked, &D::OnBnClickedUpdate, "OnBnClickedUpdate"},
    {res::kIdcDelete, Event::Clicked, &D::OnBnClickedDelete, "OnBnClickedDelete"},
    {res::kIdcXSet, Event::Clicked, &D::OnBnClickedXSet, "OnBnClickedXSet"},
    {res::kIdcYSet, Event::Clicked, &D::OnBnClickedYSet, "OnBnClickedYSet"},
    {res::kIdcZSet, Event::Clicked, &D::OnBnClickedZSet, "OnBnClickedZSet"},
    {res::kIdParaCoordinate, Event::Command, &D::OnParaCoordinate, "OnParaCoordinate"},
    {res::kIdParaCellSet, Event::Command, &D::OnParaCellsize, "OnParaCellsize"},
    {res::kIdParaCollectionNumber, Event::Command, &D::OnParaCollectionnumber, "OnParaCollectionnumber"},
    {res::kIdParaDatabaseData, Event::Command, &D::OnParaTestparameter, "OnParaTestparameter"},
    {res::kIdAnalysisFiltration, Event::Command, &D::OnAnalysisFiltration, "OnAnalysisFiltration"},
    {res::kIdAnalysisRemoveCosmicRays, Event::Command, &D::OnAnalysisRemoveCosmicRays, "OnAnalysisRemoveCosmicRays"},
    {res::kIdcSearch, Event::Clicked, &D::OnBnClickedSearch, "OnBnClickedSearch"},
    {res::kIdcIdentify, Event::Clicked, &D::OnBnClickedUpdate2, "OnBnClickedUpdate2"},
    {res::kIdcArtiUpdate, Event::Clicked, &D::OnBnClickedArtiUpdate, "OnBnClickedArtiUpdate"},
    {res::kIdcTab2, Event::SelChange, &D::OnTcnSelchangeTab2, "OnTcnSelchangeTab2"},
    // The workstation's additions.
    {res::kIdcListRecords, Event::RowChanged, &D::OnLvnItemchangedList1, "OnLvnItemchangedList1"},
    {res::kIdFileExportRecords, Event::Command, &D::OnFileExportRecords, "OnFileExportRecords"},
    {res::kIdFileExportResult, Event::Command, &D::OnFileExportResult, "OnFileExportResult"},
    {res::kIdFileExportPlot, Event::Command, &D::OnFileExportPlot, "OnFileExportPlot"},
    {res::kIdViewLog, Event::Command, &D::OnViewLog, "OnViewLog"},
    {res::kIdAppExit, Event::Command, &D::OnAppExit, "OnAppExit"},
};

// The instrument configuration asks for an acquisition id at most this many times.
constexpr int kAcqIdCalls = 6;

}  // namespace

const platform::Dialog::CommandEntry<CCelvaneDlg>* CCelvaneDlg::CommandTableBegin() { return std::begin(kCommandTable); }
const platform::Dialog::CommandEntry<CCelvaneDlg>* CCelvaneDlg::CommandTableEnd() { return std::end(kCommandTable); }

void CCelvaneDlg::BindCommandTable() { bindTable(this, CommandTableBegin(), CommandTableEnd()); }

void CCelvaneDlg::OnBnClickedTest2() { OnBnClickedSpectrum(); }
void CCelvaneDlg::OnCellPosition() { OnBnClickedMovemotor(); }
void CCelvaneDlg::OnCellMove() { OnBnClickedLocation(); }
void CCelvaneDlg::OnCellCut() { OnBnClickedCut(); }
void CCelvaneDlg::OnCellSpectrum() { OnBnClickedSpectrum(); }
void CCelvaneDlg::OnCellStop() { OnBnClickedStop(); }

// None of the run commands looks at the current run state: a new run replaces a running one.
// Each run's start goes into the run log; its end is the status line's text, which does too.
void CCelvaneDlg::OnBnClickedLocation() {
  acquisition::startTour(*this);
  platform::logEntry("Stage tour started");
}

// The status line says that the run stopped and where, in place of the text of its last step.
void CCelvaneDlg::OnBnClickedStop() {
  const std::string where = acquisition::stoppedText(*this);
  m_nRunState = RUN_IDLE;
  if (!where.empty()) SetStatus(where);
}

void CCelvaneDlg::OnBnClickedMovemotor() {
  acquisition::startPositioning(*this);
  platform::logEntry("Positioning started: " + std::to_string(C_Number) + " field(s)");
}

void CCelvaneDlg::OnBnClickedSpectrum() {
  acquisition::startAcquisitionRun(*this);
  m_pageInformation.m_List->deleteAllItems();
  ShowPlot();
  platform::logEntry("Spectrum acquisition started");
}

void CCelvaneDlg::OnParaCoordinate() { m_dlgCoor.show(); }
void CCelvaneDlg::OnParaCellsize() { m_dlgScell.show(); }
void CCelvaneDlg::OnParaCollectionnumber() { m_dlgCollNumber.show(); }
void CCelvaneDlg::OnParaTestparameter() { m_dlgTparameter.show(); }

void CCelvaneDlg::OnFilePrintpreview() { m_Instrument.Print(acquisition::kPrintPreview); }
void CCelvaneDlg::OnFilePage() { m_Instrument.Print(acquisition::kPrintPageSetup); }
void CCelvaneDlg::OnFilePrintsetup() { m_Instrument.Print(acquisition::kPrintSetup); }
void CCelvaneDlg::OnFilePrint() { m_Instrument.Print(acquisition::kPrintPrint); }

void CCelvaneDlg::OnParaSet() {
  m_Instrument.loadConfig("", acquisition::kConfigWithDialog);
  int id = m_Instrument.GetAcqID();
  for (int calls = 1; id <= 0 && calls < kAcqIdCalls; ++calls) id = m_Instrument.GetAcqID();
  m_Instrument.PutDataInfo(id, "Acq", "Filter", "0.3");
}

void CCelvaneDlg::OnLvnKeydownList1() {}

void CCelvaneDlg::OnAppExit() { OnCancel(); }

void CCelvaneDlg::OnViewLog() { logWindow_.show(*this); }

void CCelvaneDlg::OnBnClickedXSet() {}
void CCelvaneDlg::OnBnClickedYSet() {}
void CCelvaneDlg::OnBnClickedZSet() {}
void CCelvaneDlg::OnBnClickedArtiUpdate() {}
