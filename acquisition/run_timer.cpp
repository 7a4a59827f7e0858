#include "acquisition/run_timer.h"

#include <cctype>
#include <optional>

#include "acquisition/acquisition_run.h"
#include "acquisition/fields.h"
#include "acquisition/positioning.h"
#include "acquisition/realtime.h"
#include "acquisition/stage_tour.h"

namespace acquisition {

namespace {

// How far the active run is: what it counts, how many of them it has done, out of how many.
struct RunPosition {
  std::string what;
  int done = 0, total = 0;
};

std::optional<RunPosition> runPosition(const WorkflowData& data) {
  const int fields = fieldsInRun();
  const int visited = positionsBefore(data, data.m_nAcqField, data.m_nAcqIndex);
  const int positions = positionsBefore(data, fields, 0);
  switch (data.m_nRunState) {
    case RUN_POSITION: return RunPosition{"Field", data.m_nPosField, fields};
    case RUN_SPECTRA: return RunPosition{"Spectrum", visited, positions};
    case RUN_TOUR: return RunPosition{"Stage position", visited, positions};
    default: return std::nullopt;
  }
}

}  // namespace

void showRunProgress(const WorkflowData& data, WorkflowHost& host) {
  if (const std::optional<RunPosition> at = runPosition(data))
    host.showRunProgress(at->what, at->done, at->total);
  else
    host.hideRunProgress();
}

std::string stoppedText(const WorkflowData& data) {
  std::optional<RunPosition> at = runPosition(data);
  if (!at) return {};
  at->what[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(at->what[0])));
  return "Stopped at " + at->what + " " + std::to_string(at->done) + " of " + std::to_string(at->total);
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
