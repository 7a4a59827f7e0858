#pragma once
// "System" (Para > System ...): the simulated instrument's integration time, stage speed,
// detector model and seed. Each showing starts from the instrument's settings; OK checks them,
// hands them to the instrument, stores them for the next start and hides the dialog; CANCEL
// hides it and changes nothing.

#include "acquisition/simulated_instrument.h"
#include "platform/widgets/dialog.h"

class InstrumentSettingsDialog : public platform::Dialog {
 public:
  static constexpr int kIntegrationTimeBox = 1201;
  static constexpr int kStageSpeedBox = 1202;
  static constexpr int kDetectorModelCheck = 1203;
  static constexpr int kSeedBox = 1204;

  InstrumentSettingsDialog(acquisition::SimulatedInstrument& instrument, platform::Dialog* owner);
  // Fills the boxes from the instrument's settings and shows the dialog.
  void open();
  void OnBnClickedOk();

 private:
  acquisition::SimulatedInstrument& instrument_;
};
