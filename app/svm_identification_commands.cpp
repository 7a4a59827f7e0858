// Identification by the "SVM" method: the test spectrum classified by the SVM of the library's
// names, the most probable classes listed with their probabilities and nearest stored spectra.

#include "app/celvane_dlg.h"

#include <cstdio>

#include "acquisition/plot_sequence.h"
#include "platform/list_control.h"
#include "platform/picture_control.h"
#include "platform/prompts.h"
#include "settings/spectrum_text.h"

namespace {

std::string threeDecimals(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", v);
  return text;
}

}  // namespace

void CCelvaneDlg::SvmIdentify() {
  m_pageSpectrum.show();
  std::string testName = "Test spectrum";
  if (!LoadTestSpectrum(&testName)) return;
  // Training a changed library takes a while; the prompt stays up meanwhile.
  SetStatus("Prompt: Ongoing test, please wait a moment.");

  const identification::SvmIdentification result =
      m_Svm.identify(m_Database, m_dTestSpectrum, identification::minimumProbabilitySetting());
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
