#pragma once
// What the simulated instrument needs from the workstation around it, as the spectrometer
// software needs its microscope and screen: the signal under the laser, the main plot, a way to
// tell the user, the printer and its settings dialog. The application implements it; tests give
// small stand-ins. The instrument itself holds no window code.

#include <cstdint>
#include <string>

#include "acquisition/spectrum_data.h"

namespace acquisition {

class InstrumentHost {
 public:
  virtual ~InstrumentHost() = default;
  // The signal at stage position (x, y) micrometres on the current field of view.
  virtual SignalUnderLaser signalAt(double x, double y) = 0;
  // Draws `spectrum` in the main plot through the program's plotting sequence.
  virtual void show(const SpectrumData& spectrum) = 0;
  // A number that changes whenever the main plot begins a new curve.
  virtual std::uint64_t plotGeneration() = 0;
  // The curve on the main plot now (name and points; no points when it is empty).
  virtual SpectrumData plotted() = 0;
  // Tells the user about a failed operation (a file that cannot be read or written).
  virtual void report(const std::string& message) = 0;
  // Print preview 0, page set-up 1, print set-up 2, print 3; `spectrum` is what to print (null
  // for the set-up modes, or when no spectrum is shown).
  virtual void print(int mode, const SpectrumData* spectrum) = 0;
  // Opens the instrument's settings dialog.
  virtual void openSettings() = 0;
};

}  // namespace acquisition
