// Identification of a test spectrum by the method checked in the Analysis group (its "Search"),
// the spectrum filter of Analysis > Filtration and Analysis > Remove Cosmic Rays.

#include "app/celvane_dlg.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <exception>
#include <future>

#include "acquisition/plot_sequence.h"
#include "acquisition/spectrum_files.h"
#include "app/method_choice.h"
#include "formats/number_text.h"
#include "formats/spectrum_file.h"
#include "formats/spectrum_text.h"
#include "identification/cosmic_rays.h"
#include "identification/methods.h"
#include "platform/widgets/files.h"
#include "platform/widgets/list_control.h"
#include "platform/widgets/picture_control.h"
#include "platform/widgets/progress.h"
#include "platform/widgets/prompts.h"
#include "platform/widgets/run_log.h"
#include "platform/widgets/tab_control.h"
#include "resources/resource.h"
#include "settings/settings.h"

namespace {

constexpr int kTestSpectrumSize = 1600;  // entries of m_dTestSpectrum
const std::string kAxisDiffers =
    "The test spectrum's abscissae differ from the stored spectrum's; they were compared index by index.";

// A method's count of stored spectra on the window's progress, which keeps the window painted.
class WorkProgress final : public identification::Progress {
 public:
  explicit WorkProgress(platform::LongWork& work) : work_(work) {}
  void advance(int done) override { work_.advance(done); }

 private:
  platform::LongWork& work_;
};

}  // namespace

void CCelvaneDlg::OnBnClickedUpdate2() {
  identification::IdentificationMethod* method = CheckedMethod();
  m_ListResult->deleteAllItems();
  // Uncover the record list: the "Database" tab without its change handler, the Cell page away.
  m_Tab2->setCurSel(0);
  m_pageInformation.hide();
  if (!method) return;
  if (!m_Database.isOpen()) {
    SetStatus("Prompt:Please open DB first");
    // Through the command table, as DB > Open... runs it.
    dispatch(res::kIdDbOpen, platform::Event::Command);
    return;
  }
  Get_Data(*method);
}

identification::IdentificationMethod* CCelvaneDlg::CheckedMethod() const {
  for (std::size_t k = 0; k < identificationMethods_.size(); ++k)
    if (isChecked(methodButtons_[k])) return identificationMethods_[k].get();
  return nullptr;
}

void CCelvaneDlg::Get_Data(identification::IdentificationMethod& method) {
  m_pageSpectrum.show();
  std::string testName = "Test spectrum";
  if (!LoadTestSpectrum(&testName)) return;
  // A method that trains a changed library takes a while; the prompt stays up meanwhile.
  SetStatus("Prompt: Ongoing test, please wait a moment.");
  const celvane::Expected<identification::Identification> result = RunIdentification(method);
  if (!result) {
    if (*method.info().failureStatus) SetStatus(method.info().failureStatus);
    platform::messageBox(this, result.message());
    return;
  }
  ShowIdentification(*result, testName, method.info());
}

celvane::Expected<identification::Identification> CCelvaneDlg::RunIdentification(
    identification::IdentificationMethod& method) {
  identification::TestSpectrum test;
  test.intensities = m_dTestSpectrum;
  test.x = testX_;
  test.y = testY_;
  if (method.info().progress == identification::ProgressKind::kStoredSpectra) {
    // The listing counted the stored spectra; past that count the progress just counts on.
    platform::LongWork work(&m_Progress, "spectrum", Dnumber);
    WorkProgress progress(work);
    return method.identify(m_Database, test, &progress);
  }
  // The method spends seconds to minutes in calls that cannot stop to let the window paint (a
  // training), so it runs on a thread of its own while this one keeps the window painted and
  // counts the seconds; commands and timer ticks wait meanwhile, so nothing else reaches the
  // connection or the method.
  platform::LongWork work(&m_Progress, "second", 0);
  std::future<celvane::Expected<identification::Identification>> pending =
      std::async(std::launch::async, [this, &method, test]() -> celvane::Expected<identification::Identification> {
        // Nothing thrown on the worker may leave the handler: it becomes the search's message.
        try {
          return method.identify(m_Database, test, nullptr);
        } catch (const std::exception& e) {
          return celvane::Status::error(std::string("The ") + method.info().caption + " identification failed: " + e.what());
        }
      });
  const auto start = std::chrono::steady_clock::now();
  while (pending.wait_for(std::chrono::milliseconds(platform::LongWork::kKeepAliveMs)) != std::future_status::ready) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    work.advance(static_cast<int>(elapsed.count()));
  }
  return pending.get();
}

void CCelvaneDlg::ShowIdentification(const identification::Identification& result, const std::string& testName,
                                     const identification::MethodInfo& method) {
  // The value column is titled by what the method's values are ("Distance", "Probability").
  std::string valueCaption = method.valueName;
  if (!valueCaption.empty()) valueCaption[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(valueCaption[0])));
  m_ListResult->setColumnCaption(2, valueCaption);
  if (result.rows.empty()) {
    // Without a result the status line keeps its prompt, unless the method has something to say.
    if (!result.note.empty()) SetStatus("Prompt: " + result.note + ", no result.");
    return;
  }
  for (std::size_t n = 0; n < result.rows.size(); ++n) {
    const int row = static_cast<int>(n);
    m_ListResult->insertItem(row, result.rows[n].id);
    m_ListResult->setItemText(row, 1, result.rows[n].name);
    m_ListResult->setItemText(row, 2, celvane::fixedText(result.rows[n].value, result.decimals));
  }
  // The ID and the value whole, however narrow the window made the list; the name the rest.
  m_ListResult->fitColumnsAround(1);
  const identification::RankedRow& best = result.rows.front();
  platform::logEntry(std::string("Identified ") + testName + " by " + method.caption + ": " +
                     (best.id.empty() ? "" : best.id + " ") + best.name + " " +
                     celvane::fixedText(best.value, result.decimals));
  std::string finish = result.note.empty() ? std::string("Prompt: Finish!") : "Prompt: Finish! " + result.note + ".";
  if (result.shown) {
    // Drawn whole, as a record is; the plot's arrays keep as many of its points as they hold,
    // zeros past a shorter spectrum's end as a record's reading leaves them.
    const identification::Identification::Points& shown = *result.shown;
    const std::size_t kept = std::min<std::size_t>(shown.x.size(), kSpectrumPoints);
    std::fill(std::begin(m_dSpecX), std::end(m_dSpecX), 0.0);
    std::fill(std::begin(m_dSpecY), std::end(m_dSpecY), 0.0);
    std::copy_n(shown.x.begin(), kept, m_dSpecX);
    std::copy_n(shown.y.begin(), kept, m_dSpecY);
    acquisition::plotSpectrum(m_ctrlGraph, result.shownRpath, shown.x.data(), shown.y.data(),
                              static_cast<int>(shown.x.size()));
    // The comparison pairs point i of the test spectrum with point i of the stored one, so the
    // test's intensities are drawn at the stored spectrum's abscissae; where their own abscissae
    // differ, that is said. A method that compares by abscissa has it drawn on its own axis.
    const bool indexByIndex = method.comparesIndexByIndex;
    if (indexByIndex)
      m_ctrlGraph.SetTestSpectrum(QString::fromStdString(testName), m_dSpecX, m_dTestSpectrum, kComparedPoints);
    else
      m_ctrlGraph.SetTestSpectrum(QString::fromStdString(testName), testX_.data(), testY_.data(),
                                  static_cast<int>(testX_.size()));
    if (indexByIndex && !m_dTestAxis.empty() && identification::comparedAbscissaeDiffer(m_dTestAxis, shown))
      finish += " " + kAxisDiffers;
  }
  // A record without a readable picture leaves the small picture as it was, as a record click does.
  m_Picture->loadIfReadable(result.shownImage);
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
  testX_ = file->x;
  testY_ = file->y;
  *testName = "Test spectrum " + *path;
  return true;
}

void CCelvaneDlg::OnAnalysisFiltration() {
  CNgsactivexctrl3& spectrometer = m_pageSpectrum.m_Spectrometer;
  CNgsactivexctrl3::Variant five(std::int32_t{5});
  const acquisition::InstrumentWaitResult active = acquisition::waitForActiveSpectrum(spectrometer);
  if (active.ranOut) {
    SetStatus("Prompt: The instrument did not answer, no spectrum filtered.");
    return;
  }
  if (active.value > 0)
    spectrometer.Treat(active.value, "Filter", 0, nullptr, &five, &five, &five, &five, &five);
}

void CCelvaneDlg::OnAnalysisRemoveCosmicRays() {
  const QList<QPointF>& points = m_ctrlGraph.points();
  if (points.isEmpty()) {
    SetStatus("Prompt: No spectrum is plotted.");
    return;
  }
  std::vector<double> x, y;
  for (const QPointF& p : points) x.push_back(p.x()), y.push_back(p.y());
  const int replaced = identification::removeCosmicRays(x, y);
  if (replaced == 0) {
    SetStatus("Prompt: No cosmic rays found.");
    return;
  }
  // Drawn again under its name, and kept in the plot's arrays as the spectrum on display.
  const std::string name = m_ctrlGraph.elementName().toStdString();
  const std::size_t kept = std::min<std::size_t>(x.size(), kSpectrumPoints);
  std::copy_n(x.begin(), kept, m_dSpecX);
  std::copy_n(y.begin(), kept, m_dSpecY);
  acquisition::plotSpectrum(m_ctrlGraph, name, x.data(), y.data(), static_cast<int>(x.size()));
  SetStatus("Prompt: " + std::to_string(replaced) + (replaced == 1 ? " spike point replaced." : " spike points replaced."));
}
