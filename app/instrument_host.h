#pragma once
// The workstation as the simulated instrument sees it: the field of view under the objective,
// the main plot, message boxes, the printer and the instrument's settings dialog.

#include "acquisition/instrument_host.h"

class CCelvaneDlg;

class WorkstationInstrumentHost : public acquisition::InstrumentHost {
 public:
  explicit WorkstationInstrumentHost(CCelvaneDlg& dlg) : dlg_(dlg) {}

  // The field of view is the one the runs are at (m_nAcqField, kept within the fields of the
  // run; field 0 before any run).
  acquisition::SignalUnderLaser signalAt(double x, double y) override;
  void show(const acquisition::SpectrumData& spectrum) override;
  std::uint64_t plotGeneration() override;
  acquisition::SpectrumData plotted() override;
  void report(const std::string& message) override;
  void print(int mode, const acquisition::SpectrumData* spectrum) override;
  void openSettings() override;

 private:
  CCelvaneDlg& dlg_;
};
