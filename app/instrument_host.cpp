/*
 * Answers the instrument's calls by passing them to the main dialog's graph, specimen fields,
 * message boxes, printer and settings dialog. It holds nothing but the reference to that dialog,
 * so each answer reflects the dialog at the moment of the call, and the dialog must outlive this
 * object. A spectrum reaches the graph through show and is read back from it by plotted.
 */
#include "app/instrument_host.h"

#include <algorithm>

#include "acquisition/fields.h"
#include "acquisition/plot_sequence.h"
#include "app/celvane_dlg.h"
#include "formats/number_text.h"
#include "platform/widgets/printing.h"
#include "platform/widgets/prompts.h"

namespace {

// The details printed under the spectrum's name.
std::vector<std::string> details(const acquisition::SpectrumData& s) {
  std::vector<std::string> lines;
  if (!s.x.empty()) {
    // The abscissae may run in either direction, so both ends are searched for; the emptiness
    // check above keeps the iterators valid to dereference.
    const auto [lo, hi] = std::minmax_element(s.x.begin(), s.x.end());
    lines.push_back(std::to_string(s.x.size()) + " points, " + celvane::fixedText(*lo, 2) + " to " +
                    celvane::fixedText(*hi, 2) + " cm-1");
  }
  if (s.laserWavelengthNm > 0) lines.push_back("Laser wavelength: " + celvane::generalText(s.laserWavelengthNm) + " nm");
  if (s.integrationTimeS > 0) lines.push_back("Integration time: " + celvane::generalText(s.integrationTimeS) + " s");
  for (const auto& [label, value] : s.info) lines.push_back(label + ": " + value);
  return lines;
}

}  // namespace

acquisition::SignalUnderLaser WorkstationInstrumentHost::signalAt(double x, double y) {
  // With no run the count of 0 is raised to 1, so last is 0 and clamp never gets an upper bound
  // below its lower one. With 4 fields, last is 3 and an index of 7 reads field 3.
  const int last = std::max(1, acquisition::fieldsInRun()) - 1;
  return acquisition::signalUnderLaser(dlg_.m_SubPlate[std::clamp(dlg_.m_nAcqField, 0, last)], x, y);
}

void WorkstationInstrumentHost::show(const acquisition::SpectrumData& s) {
  // The count is taken from x, so y must hold at least as many values.
  acquisition::plotSpectrum(dlg_.m_ctrlGraph, s.name, s.x.data(), s.y.data(), static_cast<int>(s.x.size()));
}

std::uint64_t WorkstationInstrumentHost::plotGeneration() { return dlg_.m_ctrlGraph.curveCount(); }

acquisition::SpectrumData WorkstationInstrumentHost::plotted() {
  // Just the name and the points come back from the graph; the other members keep their defaults.
  acquisition::SpectrumData s;
  s.name = dlg_.m_ctrlGraph.elementName().toStdString();
  for (const QPointF& p : dlg_.m_ctrlGraph.points()) {
    s.x.push_back(p.x());
    s.y.push_back(p.y());
  }
  return s;
}

void WorkstationInstrumentHost::report(const std::string& message) { platform::messageBox(&dlg_, message); }

void WorkstationInstrumentHost::print(int mode, const acquisition::SpectrumData* spectrum) {
  platform::Printout printout;
  if (spectrum) {
    printout.title = spectrum->name;
    printout.lines = details(*spectrum);
    // The picture is drawn from the graph as it stands, while the title and lines come from the
    // spectrum passed in.
    printout.drawPlot = [this](QPainter& painter, const QRectF& target) { dlg_.m_ctrlGraph.renderInto(painter, target); };
  }
  platform::printRequest(&dlg_, static_cast<platform::PrintMode>(mode), spectrum ? &printout : nullptr);
}

void WorkstationInstrumentHost::openSettings() { dlg_.m_dlgSystem.open(); }
