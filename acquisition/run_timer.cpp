#include "acquisition/run_timer.h"

#include "acquisition/acquisition_run.h"
#include "acquisition/fields.h"
#include "acquisition/positioning.h"
#include "acquisition/realtime.h"
#include "acquisition/stage_tour.h"

namespace acquisition {

void showRunProgress(const WorkflowData& data, WorkflowHost& host) {
  const int fields = fieldsInRun();
  const int visited = positionsBefore(data, data.m_nAcqField, data.m_nAcqIndex);
  const int positions = positionsBefore(data, fields, 0);
  switch (data.m_nRunState) {
    case RUN_POSITION: host.showRunProgress("Field", data.m_nPosField, fields); break;
    case RUN_SPECTRA: host.showRunProgress("Spectrum", visited, positions); break;
    case RUN_TOUR: host.showRunProgress("Stage position", visited, positions); break;
    default: host.hideRunProgress();
  }
}

TickOutcome runTimerTick(WorkflowData& data, WorkflowHost& host, int timer) {
  TickOutcome outcome;
  outcome.stepped = true;
  if (timer == 1 && data.m_nRunState == RUN_TOUR)
    outcome.ended = tourStep(data, host);
  else if (timer == 2 && data.m_nRunState == RUN_SPECTRA)
    outcome.ended = acquisitionStep(data, host);
  else if (timer == 3 && data.m_nRunState == RUN_REALTIME)
    outcome.ended = realtimeStep(data, host);
  else if (timer == 5 && data.m_nRunState == RUN_POSITION)
    outcome.ended = positioningStep(data, host);
  else
    outcome.stepped = false;
  // A step shows how far its run is; any tick takes the progress away once no run goes (after a
  // Stop, say).
  const bool runGoes =
      data.m_nRunState == RUN_POSITION || data.m_nRunState == RUN_SPECTRA || data.m_nRunState == RUN_TOUR;
  if (outcome.stepped || !runGoes) showRunProgress(data, host);
  return outcome;
}

}  // namespace acquisition
