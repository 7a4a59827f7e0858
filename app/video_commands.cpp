// The three toggle buttons of the control area (video, figure, real-time spectrum) and the
// spectrum file commands of the File menu.

#include <algorithm>
#include <cstdlib>

#include "acquisition/instrument_wait.h"
#include "acquisition/output_files.h"
#include "app/celvane_dlg.h"
#include "app/spectrum_file_dialogs.h"
#include "app/workflow_steps.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/picture_control.h"
#include "platform/widgets/prompts.h"
#include "platform/widgets/tab_control.h"
#include "resources/resource.h"
#include "settings/settings.h"

namespace {

constexpr const char* kVideoStart = "  Video    start";
constexpr const char* kVideoEnd = "  Video    end";
constexpr const char* kFullFigure = "   Full     figure";
constexpr const char* kPartFigure = "   Part     figure";
constexpr const char* kRtdStart = "  RTD    spectrum";
constexpr const char* kRtdStop = "Stop";

// The whole specimen as built by the last video start, in the working directory.
constexpr const char* kWholeSlide = "all.bmp";

constexpr int kPlateWidth = 6000;
constexpr int kPlateHeight = 1500;
constexpr int kRealtimeMode = 5;
constexpr int kExecOpen = 7;
constexpr int kExecShow = 0;

}  // namespace

void CCelvaneDlg::OnBnClickedButton2() {
  if (itemText(res::kIdcVideo) != kVideoStart) {
    setItemText(res::kIdcVideo, kVideoStart);
    return;
  }
  // Building the plate writes "all.bmp" and the field picture; a file that cannot be created
  // would end the program, so both places are checked first.
  if (!acquisition::ensureWritableFolder(workflow::kPictureFolder)) {
    SetStatus(workflow::cannotWriteMessage(workflow::kPictureFolder, "no specimen was built"));
    return;
  }
  if (!acquisition::ensureWritableFolder(".")) {
    SetStatus("Prompt: cannot write all.bmp in the working directory: no specimen was built");
    return;
  }
  const acquisition::StampedName picture{workflow::kPicturePrefix, ".bmp"};
  m_strImagePath = picture.with(acquisition::unusedStamp(acquisition::currentTimeStamp(), {picture}));
  setItemText(res::kIdcVideo, kVideoEnd);

  const unsigned seed = static_cast<unsigned>(platform::clock().timeSeconds());
  std::srand(seed);
  simulator_->newSlide(seed);
  m_Plate = _plate(kPlateWidth, kPlateHeight, static_cast<unsigned>(std::max(0, Cell_Number)));
  m_SubPlate[0] = workflow::fieldOfView(m_Plate, 0);
  m_SubPlate[0].Get_Img(m_strImagePath);
  fieldZeroPicture_ = m_strImagePath;

  workflow::showOnVideoPage(*this, m_strImagePath);
  m_Picture->load(m_strImagePath);
}

void CCelvaneDlg::OnBnClickedGspectrum() {
  const std::string caption = itemText(res::kIdcFigure);
  if (caption == kFullFigure) {
    setItemText(res::kIdcFigure, kPartFigure);
    workflow::showOnVideoPage(*this, kWholeSlide);
  } else if (caption == kPartFigure) {
    workflow::showOnVideoPage(*this, m_strImagePath);
    setItemText(res::kIdcFigure, kFullFigure);
  }
}

void CCelvaneDlg::OnBnClickedRtdspectrum() {
  if (itemText(res::kIdcRtd) != kRtdStart) {
    setItemText(res::kIdcRtd, kRtdStart);
    m_nRunState = RUN_IDLE;
    return;
  }
  m_Tab1->setCurSel(1);
  PlaceSpectrumPage();
  const double integrationTime = workflow::decimalNumber(itemText(res::kIdcRtdTime));
  const int accumulations = itemInt(res::kIdcNum);
  m_pageSpectrum.m_Spectrometer.Acq(kRealtimeMode, integrationTime, accumulations, 0.0, 0.0);
  m_nRunState = RUN_REALTIME;
  setItemText(res::kIdcRtd, kRtdStop);
}

void CCelvaneDlg::OnFileOpen32771() {
  std::optional<std::string> path = platform::prompts().fileDialog(this, openSpectrumRequest());
  if (!path) return;

  CNgsactivexctrl3& spectrometer = m_pageSpectrum.m_Spectrometer;
  const std::int32_t id = spectrometer.Load(QString::fromStdString(*path));
  spectrometer.Exec(id, kExecOpen, nullptr);
  spectrometer.Exec(id, kExecShow, nullptr);

  ShowPlot();
  setFocus();
}

void CCelvaneDlg::OnFileSave() {
  const platform::FileDialogRequest request = saveSpectrumRequest();
  std::optional<std::string> chosen = platform::prompts().fileDialog(this, request);
  if (!chosen) return;
  const std::string path = platform::withDefaultSuffix(request, *chosen);

  CNgsactivexctrl3& spectrometer = m_pageSpectrum.m_Spectrometer;
  acquisition::InstrumentWaitOptions options;
  options.pause = acquisition::PollPause::kBetweenPolls;
  acquisition::InstrumentWaitResult active = acquisition::waitForInstrument(
      [&] { return spectrometer.GetActiveData("Spectrum"); }, [](std::int32_t id) { return id != -1; }, options);
  if (active.ranOut) {
    SetStatus("Prompt: the instrument did not answer: it has no active spectrum, nothing was saved");
    return;
  }
  spectrometer.Save(active.value, QString::fromStdString(path), "");
}
