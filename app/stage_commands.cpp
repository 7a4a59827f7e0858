// Stage motion: the tour step of the timer sequence and the Cut command, which drives the
// spectrometer software's stage-move dialog by synthetic clicks.

#include "acquisition/move_window_automation.h"
#include "acquisition/stage_move.h"
#include "app/celvane_dlg.h"
#include "app/workflow_steps.h"
#include "platform/widgets/window_automation.h"

namespace workflow {

bool tourStep(CCelvaneDlg& dlg) {
  const bool atStart = dlg.m_nAcqField == 0 && dlg.m_nAcqIndex == 0;
  if (!nextStoredPosition(dlg)) {
    dlg.m_nRunState = RUN_FINISHED;
    dlg.SetStatus(atStart ? "Prompt: no cell positions are stored: run \"Position\" first"
                              : "Spectrum acquisition finish");
    return true;
  }
  const int g = dlg.m_nAcqField;
  const int i = dlg.m_nAcqIndex;
  acquisition::StageMoveResult move = acquisition::moveStageTo(dlg.m_Instrument, dlg.m_dPosX[g][i], dlg.m_dPosY[g][i]);
  if (move.ranOut) {
    dlg.m_nRunState = RUN_IDLE;
    dlg.SetStatus("Prompt: the instrument did not answer: axis " + move.axis +
                  " never reported a stop, the stage tour is stopped");
    return true;
  }
  ++dlg.m_nAcqIndex;
  if (!nextStoredPosition(dlg)) {
    dlg.m_nRunState = RUN_FINISHED;
    dlg.SetStatus("Spectrum acquisition finish");
    return true;
  }
  return false;
}

}  // namespace workflow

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
