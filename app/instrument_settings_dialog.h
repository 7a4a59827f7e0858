#pragma once
// "System" (Para > System ...): the simulated instrument's integration time, stage speed,
// detector model and seed. Each showing starts from the instrument's settings; OK checks them,
// puts them in place of the instrument's (whose devices read them at each call), stores them for
// the next start and hides the dialog; CANCEL hides it and changes nothing.

#include "acquisition/instrument_settings.h"
#include "platform/widgets/dialog.h"

class InstrumentSettingsDialog : public platform::Dialog {
 public:
  static constexpr int kIntegrationTimeBox = 1201;
  static constexpr int kStageSpeedBox = 1202;
  static constexpr int kDetectorModelCheck = 1203;
  static constexpr int kSeedBox = 1204;

  // `settings` are the instrument's and must outlive the dialog.
  InstrumentSettingsDialog(acquisition::InstrumentSettings& settings, platform::Dialog* owner);
  // Fills the boxes from the instrument's settings and shows the dialog.
  void open();
  void OnBnClickedOk();

 private:
  acquisition::InstrumentSettings& settings_;
};
