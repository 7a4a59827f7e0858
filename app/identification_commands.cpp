// Identification of a test spectrum by its nearest stored spectrum (the Analysis group's
// "Search"), and the spectrum filter of Analysis > Filtration.

#include "app/celvane_dlg.h"

#include <algorithm>

#include "acquisition/instrument_wait.h"
#include "acquisition/plot_sequence.h"
#include "identification/stored_spectra.h"
#include "formats/number_text.h"
#include "formats/spectrum_file.h"
#include "platform/widgets/list_control.h"
#include "platform/widgets/picture_control.h"
#include "platform/widgets/prompts.h"
#include "platform/widgets/tab_control.h"
#include "resources/resource.h"
#include "settings/settings.h"
#include "formats/spectrum_text.h"

namespace {

constexpr int kTestSpectrumSize = 1600;  // entries of m_dTestSpectrum
const std::string kAxisDiffers =
    "The test spectrum's abscissae differ from the nearest stored spectrum's; they were compared index by index.";

// "1 stored spectrum could not be compared", "2 stored spectra ...": rows whose distance is not
// a finite number.
std::string uncomparedText(int rows) {
  return std::to_string(rows) + (rows == 1 ? " stored spectrum" : " stored spectra") +
         " could not be compared";
}

}  // namespace

void CCelvaneDlg::OnBnClickedUpdate2() {
  const bool euclidean = isChecked(res::kIdcEuclidean);
  const bool svm = !euclidean && isChecked(res::kIdcSvm);
  m_ListResult->deleteAllItems();
  // Uncover the record list: the "Database" tab without its change handler, the Cell page away.
  m_Tab2->setCurSel(0);
  m_pageInformation.hide();
  if (!euclidean && !svm) return;
  if (!m_Database.isOpen()) {
    SetStatus("Prompt:Please open DB first");
    // Through the command table, as DB > Open... runs it.
    dispatch(res::kIdDbOpen, platform::Event::Command);
    return;
  }
  if (euclidean)
    Get_Data();
  else
    SvmIdentify();
}

void CCelvaneDlg::Get_Data() {
  m_pageSpectrum.show();
  m_dDistance = 0;
  m_Nearest.reset();
  std::string testName = "Test spectrum";
  if (!LoadTestSpectrum(&testName)) return;

  SetStatus("Prompt: Ongoing test, please wait a moment.");

  // The record named is taken from the very row whose spectrum is nearest, not from the record
  // list: the list may show a search result, a filtered subset or rows since deleted.
  identification::StoredSpectra rows;
  if (platform::Status s = rows.open(m_Database); !s.ok()) {
    platform::messageBox(this, s.message());
    return;
  }
  identification::StoredRecord nearest;
  int number = 0;
  // The listing counted the stored spectra; past that count the progress just counts on.
  platform::LongWork work(&m_Progress, "spectrum", Dnumber);
  while (rows.next(m_dRefSpectrum)) {
    EDCompare(number);
    if (m_Nearest.bestIndex() == number) nearest = rows.takeRecord();
    ++number;
    work.advance(number);
  }
  if (platform::Status s = rows.status(); !s.ok()) {
    // A result over part of the table would name a record that may not be the nearest.
    platform::messageBox(this, s.message());
    return;
  }
  const int uncompared = m_Nearest.uncompared();
  if (!m_Nearest.found()) {
    // Without any row the status line keeps its prompt; with rows none of which could be
    // compared it says so.
    if (uncompared > 0) SetStatus("Prompt: " + uncomparedText(uncompared) + ", no result.");
    return;
  }

  const std::string value = celvane::fixedText(m_Nearest.bestDistance());
  m_ListResult->insertItem(0, nearest.id);
  m_ListResult->setItemText(0, 1, nearest.name);
  m_ListResult->setItemText(0, 2, value);

  readSpectrumText(nearest.raman, m_dSpecX, m_dSpecY, kComparedPoints);
  m_Picture->load(nearest.image);
  acquisition::plotSpectrum(m_ctrlGraph, nearest.rpath, m_dSpecX, m_dSpecY, kComparedPoints);
  // The comparison pairs point i of the test spectrum with point i of the record, so the test's
  // intensities are drawn at the record's abscissae.
  m_ctrlGraph.SetTestSpectrum(QString::fromStdString(testName), m_dSpecX, m_dTestSpectrum, kComparedPoints);
  std::string finish = uncompared == 0 ? std::string("Prompt: Finish!")
                                        : "Prompt: Finish! " + uncomparedText(uncompared) + ".";
  // The rule compares index by index; where the abscissae differ, that is said.
  if (!m_dTestAxis.empty() && !sameAxis(m_dTestAxis.data(), m_dSpecX, kComparedPoints))
    finish += " " + kAxisDiffers;
  SetStatus(finish);
}

bool CCelvaneDlg::LoadTestSpectrum(std::string* testName) {
  CNgsactivexctrl3& spectrometer = m_pageSpectrum.m_Spectrometer;
  spectrometer.PutDataInfo(spectrometer.GetAcqID(), "Acq", "Laser", "532.06");

  platform::FileDialogRequest request;
  request.kind = platform::FileDialogRequest::Kind::Open;
  request.title = "Open";
  request.filters = {{"Text Files(*.ngs)", "*.txt"}, {"ALL Files(*.*)", "*.*"}};
  // A cancelled dialog keeps the previous test spectrum, which is compared again.
  const std::optional<std::string> path = platform::prompts().fileDialog(this, request);
  if (!path) return true;
  const celvane::Expected<celvane::LoadedSpectrum> file =
      celvane::loadSpectrum(*path, celvane::SpectrumLoadOptions::testSpectrum());
  if (!file) {
    const std::string message = file.status().code() == celvane::StatusCode::kCannotRead
                                    ? "Cannot open the test spectrum file " + *path
                                    : file.message();
    platform::messageBox(this, message);
    SetStatus("Prompt: " + message);
    return false;
  }
  // The first compared intensities in the file's order, whatever its abscissae; those the file
  // does not have are 0.
  const std::size_t n = std::min<std::size_t>(file->y.size(), kComparedPoints);
  std::copy_n(file->y.begin(), n, m_dTestSpectrum);
  std::fill(m_dTestSpectrum + n, m_dTestSpectrum + kTestSpectrumSize, 0.0);
  m_dTestAxis.assign(kComparedPoints, 0.0);
  std::copy_n(file->x.begin(), n, m_dTestAxis.begin());
  *testName = "Test spectrum " + *path;
  return true;
}

void CCelvaneDlg::EDCompare(int number) {
  m_dDistance = identification::euclideanDistance(m_dTestSpectrum, m_dRefSpectrum);
  m_Nearest.offer(number, m_dDistance);
}

void CCelvaneDlg::OnAnalysisFiltration() {
  CNgsactivexctrl3& spectrometer = m_pageSpectrum.m_Spectrometer;
  CNgsactivexctrl3::Variant five(std::int32_t{5});
  // Asked again while no spectrum is active (-1), but not for ever.
  acquisition::InstrumentWaitOptions options;
  options.pause = acquisition::PollPause::kBetweenPolls;
  const acquisition::InstrumentWaitResult active = acquisition::waitForInstrument(
      [&] { return spectrometer.GetActiveData("Spectrum"); }, [](std::int32_t id) { return id != -1; },
      options);
  if (active.ranOut) {
    SetStatus("Prompt: The instrument did not answer, no spectrum filtered.");
    return;
  }
  if (active.value > 0)
    spectrometer.Treat(active.value, "Filter", 0, nullptr, &five, &five, &five, &five, &five);
}
