#pragma once
// The stage tour: the stage driven to one stored position per step.

#include "acquisition/workflow_data.h"
#include "acquisition/workflow_host.h"

namespace acquisition {

// Starts the tour: state RUN_TOUR from field 0, position 0.
void startTour(WorkflowData& data);

// One step (timer 1): the stage move of stage_move.h to the next stored position, through the
// window's stage control. True when the step has ended the tour ("Spectrum acquisition finish",
// or a prompt saying why it cannot go on).
bool tourStep(WorkflowData& data, WorkflowHost& host);

}  // namespace acquisition
