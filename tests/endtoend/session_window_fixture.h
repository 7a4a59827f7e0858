#pragma once
// The main window over a real data source, with the steps every whole-session test takes: a
// parameter dialog confirmed with a value, and a run's timer ticked until its closing status.

#include <string>

#include "../database/database_window_fixture.h"

class SessionWindowTest : public DatabaseWindowTest {
 protected:
  // Types `text` into box `id` of `dialog` and presses OK; the dialog must close.
  void confirm(platform::Dialog& dialog, int id, const std::string& text) {
    dialog.setItemText(id, text);
    press(dialog, platform::kIdOk);
    ASSERT_FALSE(dialog.isVisible()) << messagesText();
  }

  // Ticks timer `timer` (the clock a second on each time) until the status line reads `status`.
  void tickUntil(int timer, const std::string& status, int maxTicks) {
    for (int tick = 0; tick < maxTicks; ++tick) {
      clock->advance(1000);
      dlg->OnTimer(timer);
      if (dlg->Status() == status) return;
    }
    FAIL() << "no \"" << status << "\" after " << maxTicks << " ticks; status: " << dlg->Status();
  }
};
