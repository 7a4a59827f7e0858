// The three toggle buttons of the control area (video, figure, real-time spectrum) and the
// spectrum file commands of the File menu.

#include "acquisition/realtime.h"
#include "acquisition/specimen_build.h"
#include "acquisition/spectrum_files.h"
#include "app/celvane_dlg.h"
#include "app/spectrum_file_dialogs.h"
#include "platform/widgets/picture_control.h"
#include "platform/widgets/prompts.h"
#include "platform/widgets/tab_control.h"
#include "resources/resource.h"
#include "settings/settings.h"

namespace {

// The captions are also the buttons' state: the handlers compare the button text with them, so
// they must equal the template's captions to the space. With one blank off, the first click on
// Video would only reset the caption.
constexpr const char* kVideoStart = "  Video    start";
constexpr const char* kVideoEnd = "  Video    end";
constexpr const char* kFullFigure = "   Full     figure";
constexpr const char* kPartFigure = "   Part     figure";
constexpr const char* kRtdStart = "  RTD    spectrum";
constexpr const char* kRtdStop = "Stop";

}  // namespace

void CCelvaneDlg::OnBnClickedButton2() {
  if (itemText(res::kIdcVideo) != kVideoStart) {
    setItemText(res::kIdcVideo, kVideoStart);
    return;
  }
  // A failed build leaves the start caption in place, so the next click tries again.
  if (!acquisition::buildSpecimen(*this, *this)) return;
  setItemText(res::kIdcVideo, kVideoEnd);
  showOnVideoPage(m_strImagePath);
  // showOnVideoPage loads only the page's picture; the main window's small one is loaded here.
  m_Picture->load(m_strImagePath);
}

// The caption names the view the next click brings: "Full" shows the whole slide and turns to
// "Part", which leads back to the current field. Any other caption does nothing.
void CCelvaneDlg::OnBnClickedGspectrum() {
  const std::string caption = itemText(res::kIdcFigure);
  if (caption == kFullFigure) {
    setItemText(res::kIdcFigure, kPartFigure);
    showOnVideoPage(_plate::kWholeSlidePicture);  // the whole specimen of the last video start
  } else if (caption == kPartFigure) {
    showOnVideoPage(m_strImagePath);
    setItemText(res::kIdcFigure, kFullFigure);
  }
}

void CCelvaneDlg::OnBnClickedRtdspectrum() {
  if (itemText(res::kIdcRtd) != kRtdStart) {
    setItemText(res::kIdcRtd, kRtdStart);
    // Going idle is what ends the run; the caption alone would not.
    m_nRunState = RUN_IDLE;
    return;
  }
  m_Tab1->setCurSel(1);
  PlaceSpectrumPage();
  acquisition::requestRealtimeAcquisition(m_pageSpectrum.m_Spectrometer, realtimeRequest());
  m_nRunState = RUN_REALTIME;
  setItemText(res::kIdcRtd, kRtdStop);
}

acquisition::RealtimeRequest CCelvaneDlg::realtimeRequest() {
  return {itemText(res::kIdcRtdTime), itemInt(res::kIdcNum)};
}

// Resets the caption only and leaves m_nRunState alone. Without it the next click would count as a
// stop instead of a start.
void CCelvaneDlg::realtimeStopped() { setItemText(res::kIdcRtd, kRtdStart); }

void CCelvaneDlg::OnFileOpen32771() {
  std::optional<std::string> path = platform::prompts().fileDialog(this, openSpectrumRequest());
  if (!path) return;

  acquisition::openSpectrumFile(m_pageSpectrum.m_Spectrometer, *path);
  ShowPlot();
  setFocus();
}

void CCelvaneDlg::OnFileSave() {
  const platform::FileDialogRequest request = saveSpectrumRequest();
  std::optional<std::string> chosen = platform::prompts().fileDialog(this, request);
  if (!chosen) return;
  // The suffix is added after the dialog returns, so "cell" is written as "cell.jdx".
  const std::string path = platform::withDefaultSuffix(request, *chosen);

  // Only a failed save is reported; a successful one leaves the status line as it was.
  if (!acquisition::saveActiveSpectrum(m_pageSpectrum.m_Spectrometer, path))
    SetStatus("Prompt: the instrument did not answer: it has no active spectrum, nothing was saved");
}
