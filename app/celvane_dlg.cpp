// The main window's construction, initialisation and window-level handlers: tabs, pages,
// keyboard filtering, closing, the About box and the minimised icon.

#include "app/celvane_dlg.h"

#include "acquisition/simulated_devices.h"
#include "database/data_table.h"
#include "platform/widgets/list_control.h"
#include "platform/widgets/picture_control.h"
#include "platform/widgets/run_log.h"
#include "platform/widgets/shade_button.h"
#include "platform/widgets/tab_control.h"
#include "resources/resource.h"
#include "resources/templates.h"
#include "formats/conversions.h"

namespace {

// The shade setting every shaded button gets.
constexpr int kShadeStyle = 7, kShadeGranularity = 8, kShadeHighlight = 20, kShadeColoring = 5;

}  // namespace

CCelvaneDlg::CCelvaneDlg(platform::Dialog* pParent)
    : Dialog(mainDialogWithMethods(), pParent),
      m_hIcon(res::applicationIconXpm()),
      m_pageSpectrum(this),
      m_dlgDBset(this),
      m_dlgInsert(this),
      m_dlgSearch(this),
      m_dlgCoor(this),
      m_dlgCollNumber(this),
      m_pageInformation(this),
      m_dlgTparameter(this),
      m_dlgScell(this),
      m_pagePicture(this) {
  BindCommandTable();
  instrumentSettings_ = acquisition::loadInstrumentSettings();
  devices_ = acquisition::simulatedDevices(&instrumentHost_, instrumentSettings_);
  m_Instrument.setDevices(devices_.spectrometer, devices_.stage);
  m_pageSpectrum.m_Spectrometer.setDevices(devices_.spectrometer, devices_.stage);
}

CCelvaneDlg::~CCelvaneDlg() = default;

void CCelvaneDlg::DoDataExchange() {
  m_Tab1 = tab(res::kIdcTab1);
  m_ListRecords = list(res::kIdcListRecords);
  m_btnVideo = shadeButton(res::kIdcVideo);
  m_btnFigure = shadeButton(res::kIdcFigure);
  m_btnRtd = shadeButton(res::kIdcRtd);
  m_btnPosition = shadeButton(res::kIdcPosition);
  m_btnSpectrum = shadeButton(res::kIdcSpectrum);
  m_btnDelete = shadeButton(res::kIdcDelete);
  m_btnUpdate = shadeButton(res::kIdcUpdate);
  m_btnXSet = shadeButton(res::kIdcXSet);
  m_btnYSet = shadeButton(res::kIdcYSet);
  m_btnZSet = shadeButton(res::kIdcZSet);
  m_btnSearch = shadeButton(res::kIdcSearch);
  m_btnIdentify = shadeButton(res::kIdcIdentify);
  m_ListResult = list(res::kIdcListResult);
  m_btnArtiUpdate = shadeButton(res::kIdcArtiUpdate);
  attachControl(res::kIdcGraph, &m_ctrlGraph);
  m_Tab2 = tab(res::kIdcTab2);
  m_Picture = picture(res::kIdcPicture);
}

bool CCelvaneDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  DoDataExchange();

  // Linux windows have no system menu of their own: the About item goes into the window's
  // context menu, the nearest thing to it.
  if (hasSystemMenu()) {
    std::string about = res::loadString(res::kIdsAboutBox);
    if (!about.empty()) appendSystemMenuItem(about, res::kIdmAboutBox);
  }
  setIcon(m_hIcon);

  for (int timer = 1; timer <= 5; ++timer) setTimer(timer, kTimerPeriodMs);

  m_nRunState = RUN_IDLE;
  m_nSpectrumCount = 0;
  m_nAcqField = 0;
  m_nFileCount = 0;
  m_dCellCount = 0.0;

  setMenu(res::mainMenu());

  setItemInt(res::kIdcRtdTime, 2);
  setItemInt(res::kIdcSingle, 1);
  setItemInt(res::kIdcNum, 1);
  setItemInt(res::kIdcX, 0);
  setItemInt(res::kIdcY, 0);
  setItemInt(res::kIdcZ, 0);

  m_Tab1->insertItem(0, "Spectrum");
  m_Tab1->insertItem(1, "Video");
  m_Tab1->setCurSel(0);
  m_Tab2->insertItem(0, "Database");
  m_Tab2->insertItem(1, "Cell");
  m_Tab2->setCurSel(0);

  CreateModelessDialogs();
  SetUpControls();
  m_Progress.attach(*this, res::kIdcStatus);
  return true;
}

void CCelvaneDlg::SetUpControls() {
  SDet();

  for (platform::ShadeButton* b : {m_btnVideo, m_btnFigure, m_btnRtd, m_btnPosition, m_btnIdentify, m_btnSpectrum,
                                   m_btnDelete, m_btnUpdate, m_btnXSet, m_btnYSet, m_btnZSet, m_btnSearch,
                                   m_btnArtiUpdate})
    b->setShade(kShadeStyle, kShadeGranularity, kShadeHighlight, kShadeColoring, platform::rgb(120, 240, 60));

  m_ctrlGraph.SetCaption("Raman Spectrum");
  m_ctrlGraph.SetElementLineColor(platform::rgb(255, 0, 0));
  m_ctrlGraph.SetPlotAreaColor(platform::rgb(125, 158, 192));
  m_ctrlGraph.SetElementIdentify(true);
  m_ctrlGraph.SetElementPointColor(platform::rgb(0, 0, 255));
  m_ctrlGraph.SetElementPointSymbol(4);
  m_ctrlGraph.SetElementName("");
  m_ctrlGraph.SetElementWidth(2);
  m_ctrlGraph.SetElementSolidPoint(false);
}

void CCelvaneDlg::OnOK() {}

void CCelvaneDlg::OnCancel() { Dialog::OnCancel(); }

bool CCelvaneDlg::PreTranslateMessage(const platform::Message& message) {
  // Enter and Esc reach the focused control as ordinary keys: they never close the window or
  // press a button.
  if (platform::isDialogKey(message)) return false;
  return Dialog::PreTranslateMessage(message);
}

void CCelvaneDlg::OnSysCommand(unsigned nID, long lParam) {
  if ((nID & 0xFFF0) == res::kIdmAboutBox) {
    CAboutDlg about(this);
    about.DoModal();
    return;
  }
  Dialog::OnSysCommand(nID, lParam);
}

void CCelvaneDlg::OnPaintMinimized() { paintIconCentred(m_hIcon); }

// The pages cover the plot and the record list, which follow the window's size.
void CCelvaneDlg::OnSize(int, int, int) {
  if (!m_Tab1 || !m_Tab2) return;
  if (m_Tab2->curSel() == 1) PlaceCellPage();
  if (m_Tab1->curSel() == 1) PlaceVideoPage();
}

void CCelvaneDlg::OnMove(int x, int y) {
  Dialog::OnMove(x, y);
  if (!m_Tab1 || !m_Tab2) return;
  if (m_Tab2->curSel() == 1) {
    PlaceCellPage();
    setFocus();
  }
  if (m_Tab1->curSel() == 1) {
    PlaceVideoPage();
    setFocus();
  }
}

// The pages were placed at fixed offsets from the outer corner of a Windows frame: (6, 80) puts
// the Cell page on the record list and (319, 188) the Video and spectrum pages on the plot. As
// children of the client area they go to those controls themselves, whatever frame a window
// manager draws, or none.
void CCelvaneDlg::PlacePage(platform::Dialog& page, int coveredId) { page.placeOver(itemRect(coveredId)); }

void CCelvaneDlg::PlaceCellPage() { PlacePage(m_pageInformation, res::kIdcListRecords); }

void CCelvaneDlg::PlaceVideoPage() { PlacePage(m_pagePicture, res::kIdcGraph); }

void CCelvaneDlg::PlaceSpectrumPage() { PlacePage(m_pageSpectrum, res::kIdcGraph); }

void CCelvaneDlg::ShowPlot() {
  m_Tab1->setCurSel(0);
  m_pagePicture.hide();
}

void CCelvaneDlg::OnTcnSelchangeTab1() {
  if (m_Tab1->curSel() == 0) {
    m_pagePicture.hide();
  } else if (m_Tab1->curSel() == 1) {
    PlaceVideoPage();
    setFocus();
  }
}

void CCelvaneDlg::OnTcnSelchangeTab2() {
  if (m_Tab2->curSel() == 0) {
    m_pageInformation.hide();
  } else if (m_Tab2->curSel() == 1) {
    PlaceCellPage();
    setFocus();
  }
}

void CCelvaneDlg::SetStatus(const std::string& text) {
  setItemText(res::kIdcStatus, text);
  platform::logEntry(text);
}

std::string CCelvaneDlg::Status() const { return itemText(res::kIdcStatus); }

double CCelvaneDlg::CStingtonumber(std::string s) { return ::CStingtonumber(std::move(s)); }

void CCelvaneDlg::CreateModelessDialogs() {
  m_dlgDBset.Create();
  m_dlgInsert.Create();
  m_dlgCoor.Create();
  m_dlgScell.Create();
  m_dlgCollNumber.Create();
  m_dlgTparameter.Create();
  m_dlgSearch.Create();
  m_pagePicture.Create();
  m_pageInformation.Create();
}

void CCelvaneDlg::SDet() {
  // One column per column of the table `data`, in table order.
  int column = 0;
  for (const data_table::ColumnLayout& c : data_table::columns())
    m_ListRecords->insertColumn(column++, std::string(c.name), c.listWidth);
  m_ListRecords->setFullRowSelect(true);
  // The widths above are the least each column gets: a listing widens them to what they hold.
  m_ListRecords->setFitColumnsToContents(true);

  // Wide enough for a recorded ID and for a distance with six decimals; the name takes the rest.
  const int id = m_ListResult->cellWidth("W10-10000");
  const int value = m_ListResult->cellWidth("-99999.999999");
  m_ListResult->insertColumn(0, "ID", id);
  m_ListResult->insertColumn(1, "Name", std::max(60, m_ListResult->viewport()->width() - id - value));
  m_ListResult->insertColumn(2, "Value", value);
}
