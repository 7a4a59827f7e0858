// The Cut command, which drives the spectrometer software's stage-move dialog by synthetic clicks.

#include "acquisition/move_window_automation.h"
#include "app/celvane_dlg.h"
#include "platform/widgets/window_automation.h"

void CCelvaneDlg::OnBnClickedCut() {
  platform::WindowAutomation automation;
  acquisition::MoveWindowResult result = acquisition::clickMoveWindowButtons(automation);
  m_hMoveWnd = static_cast<unsigned long>(result.window);
  if (!result.found) {
    SetStatus("wrong 4");
    return;
  }
  m_nClickX = acquisition::kActivationPointX;
  m_nClickY = acquisition::kActivationPointY;
}
