#pragma once
// The real-time acquisition: acquisitions on the spectrum page's control, one after the other,
// until it is switched off.

#include "acquisition/workflow_data.h"
#include "acquisition/workflow_host.h"

class CNgsactivexctrl3;

namespace acquisition {

// Asks `spectrometer` for one real-time acquisition (mode kAcqModeRealtime) with the integration
// time and accumulations of `request`, over the whole spectral window; the result is not read.
void requestRealtimeAcquisition(CNgsactivexctrl3& spectrometer, const RealtimeRequest& request);

// One step (timer 3): requests an acquisition, waits for its id (asked every 200 ms, at most
// kInstrumentWaitLimitMs) and shows it. True when the step has ended the run: the spectrometer
// gave no id in time, which the status line says.
bool realtimeStep(WorkflowData& data, WorkflowHost& host);

}  // namespace acquisition
