#pragma once
// The pages that lie over the main window's controls (the Video page, the spectrum page and the
// Cell page) and the About box.

#include <vector>

#include "acquisition/ngsactivexctrl3.h"
#include "platform/widgets/dialog.h"

namespace platform {
class ListControl;
class PictureControl;
}  // namespace platform

class CCelvaneDlg;

// The About box: the icon, the version line and a button that closes it.
class CAboutDlg : public platform::Dialog {
 public:
  explicit CAboutDlg(platform::Dialog* owner = nullptr);
  bool OnInitDialog() override;
};

// What the three pages share: they are parts of the main window, not dialogs of their own, so
// Enter and Esc reach their controls as ordinary keys instead of closing them (a closed page
// would leave its tab selected over nothing).
class TabPage : public platform::Dialog {
 public:
  using Dialog::Dialog;
  bool PreTranslateMessage(const platform::Message& message) override;
};

// The Video page: one picture of the specimen.
class SPicture : public TabPage {
 public:
  explicit SPicture(platform::Dialog* owner = nullptr);
  bool OnInitDialog() override;
  platform::PictureControl* m_Picture = nullptr;  // control 1089
};

// The spectrum page, host of the spectrometer's instrument control.
class CGraph : public TabPage {
 public:
  explicit CGraph(platform::Dialog* owner = nullptr);
  bool OnInitDialog() override;
  CNgsactivexctrl3 m_Spectrometer;  // control 1025
};

// The Cell page: the cells measured by the current acquisition run.
class Show_information : public TabPage {
 public:
  explicit Show_information(platform::Dialog* owner = nullptr);
  bool OnInitDialog() override;
  void OnNMClickListInformation();

  platform::ListControl* m_List = nullptr;  // control 1099
  // The spectrum last read from a cell's file, whole; drawn again by a click in column 0.
  std::vector<double> m_dFileX;
  std::vector<double> m_dFileY;
};

// The main window as the Cell page knows it; set when the page initialises.
extern CCelvaneDlg* test5;
