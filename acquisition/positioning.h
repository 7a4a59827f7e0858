#pragma once
// Cell positioning: the locate operation on the current field picture, and the positioning run,
// which stores the cells' stage positions per field and prepares the next field.

#include "acquisition/workflow_data.h"
#include "acquisition/workflow_host.h"

namespace acquisition {

// The locate operation: after a 200 ms pause, loads the picture at m_strImagePath, reduces it to
// its binary edge image (threshold 40, frame removed), detects the cells with the Cell Size
// dialog's limits (or the defaults 15..50 by 30..70 pixels when H_Max or W_Max is 0), saves the
// marked detection image as "C://Mark//Mark-" + stamp + ".bmp", and leaves the cells' positions in
// m_CellPoints and m_dCellCount; the status line then reads "Location finish". A missing or
// unreadable picture leaves no cells, with the reason on the status line; a marked image that
// cannot be written whole leaves the cells found and "Prompt: cannot write NAME: REASON".
void locateCells(WorkflowData& data, WorkflowHost& host);

// Starts a positioning run: state RUN_POSITION from field 0 (C_Number 0 becomes 1), with the
// picture of field 0 that the last video start wrote.
void startPositioning(WorkflowData& data);

// One step of the positioning run (timer 5): locates the cells of field m_nPosField, stores their
// corrected positions (at most kMaxPositionsPerField), lists them in the position box and, while
// fields of the run are left, cuts, saves and shows the next field. True when the step has ended
// the run ("Position finish", or a prompt saying why it cannot go on). A marked image or a next
// field's picture that cannot be written whole stops the run in RUN_IDLE with "Prompt: cannot
// write NAME: REASON: the positioning run is stopped"; the positions of the field are stored only
// when its marked image was written, and m_strImagePath changes only to a picture written whole.
bool positioningStep(WorkflowData& data, WorkflowHost& host);

}  // namespace acquisition
