/*
 * Places the fields of a run on the slide and walks the positions stored for them. fieldsInRun and
 * storedPositions clamp the counts, and the walk and the position count both rely on them to stay
 * within the tables. The signal helpers pair a spectrum with the cell it came from.
 */
#include "acquisition/fields.h"

#include <algorithm>

namespace acquisition {

int fieldsInRun() { return std::clamp(C_Number, 0, kMaxFields); }

_sub_plate fieldOfView(const _plate& slide, int field) {
  const auto place = [](int index, unsigned size, unsigned slideSize) {
    // Field 5 is column 1, row 1, so it starts at (1418, 599). A slide smaller than the window
    // gets 0, since the unsigned subtraction would wrap.
    const unsigned wanted = static_cast<unsigned>(index) * size;
    return slideSize < size ? 0u : std::min(wanted, slideSize - size);
  };
  const unsigned x = place(field % kFieldsPerRow, kFieldWidth, slide.Get_Width());
  const unsigned y = place(field / kFieldsPerRow, kFieldHeight, slide.Get_Height());
  return _sub_plate(slide, x, y, kFieldWidth, kFieldHeight);
}

int storedPositions(const WorkflowData& data, int field) {
  return std::clamp(static_cast<int>(data.m_dFieldCells[field]), 0, kMaxPositionsPerField);
}

int positionsBefore(const WorkflowData& data, int field, int index) {
  const int fields = fieldsInRun();
  int n = 0;
  // With 3, 0 and 2 stored positions, index 1 of field 2 gives 3 + 0 + 1 = 4.
  for (int f = 0; f < std::min(field, fields); ++f) n += storedPositions(data, f);
  if (field >= 0 && field < fields) n += std::clamp(index, 0, storedPositions(data, field));
  return n;
}

bool nextStoredPosition(WorkflowData& data) {
  const int fields = fieldsInRun();
  if (data.m_nAcqField < 0) data.m_nAcqField = 0;
  if (data.m_nAcqIndex < 0) data.m_nAcqIndex = 0;
  // Stops on a position without consuming it: repeated calls stay there until the caller raises
  // m_nAcqIndex.
  while (data.m_nAcqField < fields && data.m_nAcqIndex >= storedPositions(data, data.m_nAcqField)) {
    ++data.m_nAcqField;
    data.m_nAcqIndex = 0;
  }
  return data.m_nAcqField < fields;
}

int cellAt(const _sub_plate& field, double x, double y) {
  return field.Get_Map(field.To_Pix_X(static_cast<float>(x)), field.To_Pix_Y(static_cast<float>(y)));
}

SignalUnderLaser asSignalUnderLaser(const _rm_signal& signal, std::int64_t cell) {
  SignalUnderLaser out;
  out.x.reserve(signal.dots.size());
  out.y.reserve(signal.dots.size());
  for (const _dot& d : signal.dots) {
    out.x.push_back(d.x);
    out.y.push_back(d.y);
  }
  out.cell = cell;
  return out;
}

SignalUnderLaser signalUnderLaser(const _sub_plate& field, double x, double y) {
  return asSignalUnderLaser(field.Get_RM(static_cast<float>(x), static_cast<float>(y)), cellAt(field, x, y));
}

}  // namespace acquisition
