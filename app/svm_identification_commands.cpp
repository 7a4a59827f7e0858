// Identification by the "SVM" method: the test spectrum classified by the SVM of the library's
// names, the most probable classes listed with their probabilities and nearest stored spectra.

#include "app/celvane_dlg.h"

#include <chrono>
#include <exception>
#include <future>

#include "acquisition/plot_sequence.h"
#include "formats/number_text.h"
#include "platform/widgets/list_control.h"
#include "platform/widgets/picture_control.h"
#include "platform/widgets/progress.h"
#include "platform/widgets/prompts.h"
#include "formats/spectrum_text.h"

namespace {

// A probability with three decimals and a decimal point, whatever the desktop's locale.
std::string threeDecimals(double v) { return celvane::fixedText(v, 3); }

}  // namespace

void CCelvaneDlg::SvmIdentify() {
  m_pageSpectrum.show();
  std::string testName = "Test spectrum";
  if (!LoadTestSpectrum(&testName)) return;
  // Training a changed library takes a while; the prompt stays up meanwhile.
  SetStatus("Prompt: Ongoing test, please wait a moment.");

  const identification::SvmIdentification result = identifyKeepingTheWindowAlive();
  if (!result.ok) {
    SetStatus("Prompt: No SVM identification.");
    platform::messageBox(this, result.message);
    return;
  }

  int row = 0;
  if (result.noMatch) {
    // The best class is too unlikely to name the spectrum; the classes still follow, for a look.
    m_ListResult->insertItem(row, "");
    m_ListResult->setItemText(row, 1, identification::kNoMatch);
    m_ListResult->setItemText(row, 2, threeDecimals(result.classes.front().probability));
    ++row;
  }
  for (const identification::ClassMatch& match : result.classes) {
    m_ListResult->insertItem(row, match.id);
    m_ListResult->setItemText(row, 1, match.name);
    m_ListResult->setItemText(row, 2, threeDecimals(match.probability));
    ++row;
  }

  const identification::ClassMatch& best = result.classes.front();
  if (!result.nearestRaman.empty()) {
    readSpectrumText(result.nearestRaman, m_dSpecX, m_dSpecY, kComparedPoints);
    acquisition::plotSpectrum(m_ctrlGraph, best.rpath, m_dSpecX, m_dSpecY, kComparedPoints);
    // Point i of the test spectrum is compared with point i of the stored one, so it is drawn at
    // the stored spectrum's abscissae.
    m_ctrlGraph.SetTestSpectrum(QString::fromStdString(testName), m_dSpecX, m_dTestSpectrum, kComparedPoints);
  }
  m_Picture->load(best.image);
  SetStatus("Prompt: Finish!");
}

identification::SvmIdentification CCelvaneDlg::identifyKeepingTheWindowAlive() {
  // Reading the library's fingerprint takes a moment and training a changed library seconds to
  // minutes, in one call of the SVM library that cannot stop to let the window paint. So the
  // identification runs on a thread of its own while this one keeps the window painted and
  // counts the seconds; commands and timer ticks wait meanwhile, so nothing else reaches the
  // connection or the model.
  const double minimum = identification::minimumProbabilitySetting();
  platform::LongWork work(&m_Progress, "second", 0);
  std::future<identification::SvmIdentification> pending =
      std::async(std::launch::async, [this, minimum] {
        // Nothing thrown on the worker may leave the handler: it becomes the search's message.
        try {
          return m_Svm.identify(m_Database, m_dTestSpectrum, minimum);
        } catch (const std::exception& e) {
          identification::SvmIdentification failed;
          failed.message = std::string("The SVM identification failed: ") + e.what();
          return failed;
        }
      });
  const auto start = std::chrono::steady_clock::now();
  while (pending.wait_for(std::chrono::milliseconds(platform::LongWork::kKeepAliveMs)) != std::future_status::ready) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    work.advance(static_cast<int>(elapsed.count()));
  }
  return pending.get();
}
