#pragma once
// The spectrum acquisition run: one spectrum per stored position, written to a spectrum file with
// a picture of the field with the cell marked, plotted and listed on the Cell page.

#include "acquisition/workflow_data.h"
#include "acquisition/workflow_host.h"

namespace acquisition {

// Starts the run: field, position and spectrum count 0, state RUN_SPECTRA. Emptying the Cell
// list and selecting the "Video" tab are the window's.
void startAcquisitionRun(WorkflowData& data);

// One step (timer 2), after a 1000 ms pause: the signal at the next stored position of field
// m_nAcqField (through the spectrometer's detector), the spectrum file "C://Spectrum//" + stamp +
// ".txt", the field picture "C://Picture//Picture-" + stamp + ".bmp" with the cell marked in red
// over the earlier cells of the field in black, and the cell shown (WorkflowHost::
// showMeasuredCell). True when the step has ended the run ("Spectrum acquisition finish", or a
// prompt saying why it cannot go on). A step whose spectrum or picture cannot be written whole
// leaves neither file and no row, and stops the run in RUN_IDLE with "Prompt: cannot write NAME:
// REASON: the acquisition run is stopped"; the cell keeps its mark on the field.
bool acquisitionStep(WorkflowData& data, WorkflowHost& host);

}  // namespace acquisition
