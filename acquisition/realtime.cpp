/*
 * Drives the real-time run one step per call: request an acquisition, wait until its id is
 * positive, then show the spectrum. When the wait runs out, the step sets the run idle itself
 * before it tells the host.
 */
#include "acquisition/realtime.h"

#include "acquisition/decimal_number.h"
#include "acquisition/instrument_codes.h"
#include "acquisition/instrument_wait.h"
#include "acquisition/ngsactivexctrl3.h"

namespace acquisition {

void requestRealtimeAcquisition(CNgsactivexctrl3& spectrometer, const RealtimeRequest& request) {
  spectrometer.Acq(kAcqModeRealtime, decimalNumber(request.integrationTime), request.accumulations, 0.0, 0.0);
}

bool realtimeStep(WorkflowData& data, WorkflowHost& host) {
  CNgsactivexctrl3& spectrometer = host.spectrometerControl();
  requestRealtimeAcquisition(spectrometer, host.realtimeRequest());
  const InstrumentWaitResult id =
      waitForInstrument([&] { return spectrometer.GetAcqID(); }, [](std::int32_t answer) { return answer > 0; });
  if (id.ranOut) {
    data.m_nRunState = RUN_IDLE;
    host.realtimeStopped();
    host.setRunStatus("Prompt: the instrument did not answer: no spectrum came, the real-time acquisition is stopped");
    return true;
  }
  // Reached only with a positive id; returning false leaves RUN_REALTIME set, so timer 3 requests
  // again.
  spectrometer.Exec(id.value, kExecShow, nullptr);
  return false;
}

}  // namespace acquisition
