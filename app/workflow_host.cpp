// What the runs see of the main window (acquisition/workflow_host.h): the position box, the Video
// page, a measured cell on the plot, the tabs and the Cell page, and the run's progress.

#include "acquisition/plot_sequence.h"
#include "app/celvane_dlg.h"
#include "formats/number_text.h"
#include "platform/widgets/list_control.h"
#include "platform/widgets/picture_control.h"
#include "platform/widgets/tab_control.h"
#include "resources/resource.h"

void CCelvaneDlg::showPositionList(const std::string& text) { setItemText(res::kIdcPositions, text); }

void CCelvaneDlg::showOnVideoPage(const std::string& path) {
  m_Tab1->setCurSel(1);
  PlaceVideoPage();
  m_pageSpectrum.hide();
  m_pagePicture.show();
  m_pagePicture.m_Picture->load(path);
}

void CCelvaneDlg::showMeasuredCell(const acquisition::MeasuredCell& cell) {
  m_Picture->load(cell.imagePath);
  setItemText(res::kIdcX, celvane::fixedText(cell.x));
  setItemText(res::kIdcY, celvane::fixedText(cell.y));
  acquisition::plotSpectrum(m_ctrlGraph, cell.spectrumPath, cell.spectrumX, cell.spectrumY, cell.points);

  m_Tab1->setCurSel(0);
  m_pagePicture.hide();
  m_Tab2->setCurSel(1);
  PlaceCellPage();

  platform::ListControl& list = *m_pageInformation.m_List;
  const int row = list.insertItem(cell.row, std::to_string(cell.row));
  list.setItemText(row, 1, celvane::fixedText(cell.x) + "," + celvane::fixedText(cell.y));
  list.setItemText(row, 2, cell.imagePath);
  list.setItemText(row, 3, cell.spectrumPath);
}

void CCelvaneDlg::showRunProgress(const std::string& what, int done, int total) {
  m_Progress.show(platform::progressText(what, done, total), done, total);
}

void CCelvaneDlg::hideRunProgress() { m_Progress.finish(); }
