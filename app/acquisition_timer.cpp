// The timer hook: every tick of the five timers goes to the acquisition state machine.

#include "acquisition/run_timer.h"
#include "app/celvane_dlg.h"

void CCelvaneDlg::OnTimer(int nIDEvent) {
  const acquisition::TickOutcome tick = acquisition::runTimerTick(*this, *this, nIDEvent);
  if (tick.ended) return;
  repaintNow();
  Dialog::OnTimer(nIDEvent);
}
