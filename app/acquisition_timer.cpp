// The timer handler that drives the runs, and the acquisition and real-time steps.

#include <algorithm>

#include "acquisition/instrument_wait.h"
#include "acquisition/output_files.h"
#include "acquisition/plot_sequence.h"
#include "app/celvane_dlg.h"
#include "app/workflow_steps.h"
#include "formats/number_reading.h"
#include "formats/number_text.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/list_control.h"
#include "platform/widgets/picture_control.h"
#include "platform/widgets/tab_control.h"
#include "resources/resource.h"
#include "settings/settings.h"

namespace {

constexpr int kSpectrumPauseMs = 1000;
constexpr int kRealtimeMode = 5;
constexpr int kExecShow = 0;

}  // namespace

namespace workflow {

double decimalNumber(const std::string& text) {
  return celvane::readNumber(text, celvane::NumberRule::kTyped).value_or(celvane::NumberInText{}).value;
}

namespace {

int storedAt(const CCelvaneDlg& dlg, int field) {
  return std::clamp(static_cast<int>(dlg.m_dFieldCells[field]), 0, kMaxPositionsPerField);
}

// The stored positions of the run's fields that come before position `index` of `field`.
int positionsBefore(const CCelvaneDlg& dlg, int field, int index) {
  const int fields = fieldsInRun();
  int n = 0;
  for (int f = 0; f < std::min(field, fields); ++f) n += storedAt(dlg, f);
  if (field >= 0 && field < fields) n += std::clamp(index, 0, storedAt(dlg, field));
  return n;
}

}  // namespace

void showRunProgress(CCelvaneDlg& dlg) {
  platform::RunProgress& progress = dlg.m_Progress;
  const auto show = [&](const char* what, int done, int total) {
    progress.show(platform::progressText(what, done, total), done, total);
  };
  const int fields = fieldsInRun();
  switch (dlg.m_nRunState) {
    case RUN_POSITION: show("Field", dlg.m_nPosField, fields); break;
    case RUN_SPECTRA:
      show("Spectrum", positionsBefore(dlg, dlg.m_nAcqField, dlg.m_nAcqIndex), positionsBefore(dlg, fields, 0));
      break;
    case RUN_TOUR:
      show("Stage position", positionsBefore(dlg, dlg.m_nAcqField, dlg.m_nAcqIndex), positionsBefore(dlg, fields, 0));
      break;
    default: progress.finish();
  }
}

bool nextStoredPosition(CCelvaneDlg& dlg) {
  const int fields = fieldsInRun();
  if (dlg.m_nAcqField < 0) dlg.m_nAcqField = 0;
  if (dlg.m_nAcqIndex < 0) dlg.m_nAcqIndex = 0;
  while (dlg.m_nAcqField < fields && dlg.m_nAcqIndex >= storedAt(dlg, dlg.m_nAcqField)) {
    ++dlg.m_nAcqField;
    dlg.m_nAcqIndex = 0;
  }
  return dlg.m_nAcqField < fields;
}

bool acquisitionStep(CCelvaneDlg& dlg) {
  if (!nextStoredPosition(dlg)) {
    dlg.m_nRunState = RUN_FINISHED;
    dlg.SetStatus(dlg.m_nSpectrumCount == 0 ? "Prompt: no cell positions are stored: run \"Position\" first"
                                            : "Spectrum acquisition finish");
    return true;
  }
  platform::clock().sleep(kSpectrumPauseMs);

  // The signal and picture writers end the program on a file they cannot create; a run stopped
  // here keeps its positions, counters and the files written so far.
  for (const char* folder : {kSpectrumFolder, kPictureFolder}) {
    if (!acquisition::ensureWritableFolder(folder)) {
      dlg.m_nRunState = RUN_IDLE;
      dlg.SetStatus(cannotWriteMessage(folder, "the acquisition run is stopped"));
      return true;
    }
  }
  const acquisition::StampedName spectrumName{kSpectrumPrefix, ".txt"};
  const acquisition::StampedName pictureName{kPicturePrefix, ".bmp"};
  const std::string stamp = acquisition::unusedStamp(acquisition::currentTimeStamp(), {spectrumName, pictureName});
  const std::string spectrumPath = spectrumName.with(stamp);
  const std::string imagePath = pictureName.with(stamp);

  const int g = dlg.m_nAcqField;
  const int i = dlg.m_nAcqIndex;
  const double x = dlg.m_dPosX[g][i];
  const double y = dlg.m_dPosY[g][i];
  _sub_plate& field = dlg.m_SubPlate[g];

  _rm_signal signal = field.Get_RM(static_cast<float>(x), static_cast<float>(y));
  measureThroughDetector(dlg, field, x, y, signal);
  signal.out(spectrumPath);
  field.Mark_Cell(static_cast<float>(x), static_cast<float>(y), 'r');
  field.Get_Img(imagePath);
  field.Mark_Cell(static_cast<float>(x), static_cast<float>(y), 'k');
  dlg.m_Picture->load(imagePath);

  for (int p = 0; p < CCelvaneDlg::kSpectrumPoints; ++p) {
    const _dot dot = signal.get_dot(p);
    dlg.m_dSpecX[p] = dot.x;
    dlg.m_dSpecY[p] = dot.y;
  }
  dlg.setItemText(res::kIdcX, celvane::fixedText(x));
  dlg.setItemText(res::kIdcY, celvane::fixedText(y));
  acquisition::plotSpectrum(dlg.m_ctrlGraph, spectrumPath, dlg.m_dSpecX, dlg.m_dSpecY, CCelvaneDlg::kSpectrumPoints);

  dlg.m_Tab1->setCurSel(0);
  dlg.m_pagePicture.hide();
  dlg.m_Tab2->setCurSel(1);
  dlg.PlaceCellPage();

  platform::ListControl& list = *dlg.m_pageInformation.m_List;
  const std::string position = celvane::fixedText(x) + "," + celvane::fixedText(y);
  const int row = list.insertItem(dlg.m_nSpectrumCount, std::to_string(dlg.m_nSpectrumCount));
  list.setItemText(row, 1, position);
  list.setItemText(row, 2, imagePath);
  list.setItemText(row, 3, spectrumPath);

  ++dlg.m_nAcqIndex;
  ++dlg.m_nSpectrumCount;
  if (!nextStoredPosition(dlg)) {
    dlg.m_nRunState = RUN_FINISHED;
    dlg.SetStatus("Spectrum acquisition finish");
    return true;
  }
  return false;
}

bool realtimeStep(CCelvaneDlg& dlg) {
  CNgsactivexctrl3& spectrometer = dlg.m_pageSpectrum.m_Spectrometer;
  const double integrationTime = decimalNumber(dlg.itemText(res::kIdcRtdTime));
  const int accumulations = dlg.itemInt(res::kIdcNum);
  spectrometer.Acq(kRealtimeMode, integrationTime, accumulations, 0.0, 0.0);
  acquisition::InstrumentWaitResult id = acquisition::waitForInstrument(
      [&] { return spectrometer.GetAcqID(); }, [](std::int32_t answer) { return answer > 0; });
  if (id.ranOut) {
    dlg.m_nRunState = RUN_IDLE;
    dlg.setItemText(res::kIdcRtd, "  RTD    spectrum");
    dlg.SetStatus("Prompt: the instrument did not answer: no spectrum came, the real-time acquisition is stopped");
    return true;
  }
  spectrometer.Exec(id.value, kExecShow, nullptr);
  return false;
}

}  // namespace workflow

void CCelvaneDlg::OnTimer(int nIDEvent) {
  bool stepped = true;
  bool ended = false;
  if (nIDEvent == 1 && m_nRunState == RUN_TOUR)
    ended = workflow::tourStep(*this);
  else if (nIDEvent == 2 && m_nRunState == RUN_SPECTRA)
    ended = workflow::acquisitionStep(*this);
  else if (nIDEvent == 3 && m_nRunState == RUN_REALTIME)
    ended = workflow::realtimeStep(*this);
  else if (nIDEvent == 5 && m_nRunState == RUN_POSITION)
    ended = workflow::positioningStep(*this);
  else
    stepped = false;
  // A step shows how far its run is; any tick takes the progress away once no run goes (after a
  // Stop, say).
  if (stepped || (m_nRunState != RUN_POSITION && m_nRunState != RUN_SPECTRA && m_nRunState != RUN_TOUR))
    workflow::showRunProgress(*this);
  if (ended) return;
  repaintNow();
  Dialog::OnTimer(nIDEvent);
}
