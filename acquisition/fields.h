#pragma once
// The fields of view of a run and the positions stored for them: where each field lies on the
// slide, how many fields a run visits, the walk over the stored positions, and the signal under
// the laser at a position of a field.

#include "acquisition/spectrum_data.h"
#include "acquisition/workflow_data.h"

namespace acquisition {

// A field of view: 1418 x 599 pixels.
inline constexpr int kFieldWidth = 1418;
inline constexpr int kFieldHeight = 599;
inline constexpr int kFieldsPerRow = 4;

// Field `field` (0 to 9) of the slide, picture, grid and cells of one window: four fields side by
// side along the bottom of the slide, the next four above them, the last two above those. A
// window that would reach past the slide's right or top edge is moved back inside it (on the
// 6000 x 1500 slide the top two start at row 901).
_sub_plate fieldOfView(const _plate& slide, int field);

// The number of fields a run visits: C_Number, never more than the fields the window holds.
int fieldsInRun();

// The positions stored for `field`, within what its row of the tables holds.
int storedPositions(const WorkflowData& data, int field);
// The stored positions of the run's fields that come before position `index` of `field`.
int positionsBefore(const WorkflowData& data, int field, int index);

// Moves the visit indices (m_nAcqField, m_nAcqIndex) forward over fields without stored
// positions; false when no stored position is left among the fields of the run. A field with no
// stored positions is passed over rather than visited at whatever its first entry holds.
bool nextStoredPosition(WorkflowData& data);

// The plate index of the cell at stage position (x, y) micrometres of `field`; -1 for none.
int cellAt(const _sub_plate& field, double x, double y);
// `signal` as the instrument takes it in, coming from cell `cell` (-1: none).
SignalUnderLaser asSignalUnderLaser(const _rm_signal& signal, std::int64_t cell);
// The signal of `field` at stage position (x, y) micrometres, with the cell there.
SignalUnderLaser signalUnderLaser(const _sub_plate& field, double x, double y);

}  // namespace acquisition
