/*
 * Drives the stage tour as a state machine whose cursor, m_nAcqField and m_nAcqIndex, lives in
 * WorkflowData between steps. startTour resets the cursor, and each tourStep then makes one
 * blocking stage move and advances the index.
 */
#include "acquisition/stage_tour.h"

#include "acquisition/fields.h"
#include "acquisition/stage_move.h"

namespace acquisition {

void startTour(WorkflowData& data) {
  data.m_nRunState = RUN_TOUR;
  data.m_nAcqField = 0;
  data.m_nAcqIndex = 0;
}

bool tourStep(WorkflowData& data, WorkflowHost& host) {
  // Noted before nextStoredPosition, which is handed the cursor; it tells an empty table from a
  // finished tour.
  const bool atStart = data.m_nAcqField == 0 && data.m_nAcqIndex == 0;
  if (!nextStoredPosition(data)) {
    data.m_nRunState = RUN_FINISHED;
    host.setRunStatus(atStart ? "Prompt: no cell positions are stored: run \"Position\" first"
                              : "Spectrum acquisition finish");
    return true;
  }
  const int g = data.m_nAcqField;
  const int i = data.m_nAcqIndex;
  const StageMoveResult move = moveStageTo(host.stageControl(), data.m_dPosX[g][i], data.m_dPosY[g][i]);
  if (move.ranOut) {
    data.m_nRunState = RUN_IDLE;
    host.setRunStatus("Prompt: the instrument did not answer: axis " + move.axis +
                      " never reported a stop, the stage tour is stopped");
    return true;
  }
  ++data.m_nAcqIndex;
  // Looking ahead ends the tour in the step that reaches the last position: with one stored
  // position, the first step already returns true.
  if (!nextStoredPosition(data)) {
    data.m_nRunState = RUN_FINISHED;
    host.setRunStatus("Spectrum acquisition finish");
    return true;
  }
  return false;
}

}  // namespace acquisition
