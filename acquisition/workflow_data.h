#pragma once
// The state the runs work on: the run state, the visit indices and counters, the stored cell
// positions per field, the result of the last cell detection, the specimen and its fields of view,
// and the spectrum on the plot. These are fields of the main window under their own names (the
// window derives from WorkflowData); a test drives the runs over a WorkflowData of its own.
//
// Positions are micrometres from the centre of their field of view.

#include <string>
#include <vector>

#include "imaging/bitmap.h"
#include "imaging/bitmap_parser.h"
#include "settings/settings.h"
#include "specimen/plate.h"

// Run states of the acquisition timer steps.
enum RunState {
  RUN_IDLE = 0,      // nothing runs
  RUN_TOUR = 1,      // stage tour over the stored positions (timer 1)
  RUN_SPECTRA = 2,   // spectrum acquisition over the stored positions (timer 2)
  RUN_REALTIME = 3,  // repeated real-time acquisition (timer 3)
  RUN_FINISHED = 4,  // a tour or acquisition run has passed its last position
  RUN_POSITION = 5,  // positioning, one field per step (timer 5)
};

namespace acquisition {

struct WorkflowData {
  static constexpr int kFields = 50;            // rows of the position tables
  static constexpr int kPositions = 200;        // positions per row
  static constexpr int kSpectrumPoints = 1581;  // points of an acquired spectrum

  WorkflowData() = default;
  // m_Parser points into m_Bitmap: a copy would point into the original.
  WorkflowData(const WorkflowData&) = delete;
  WorkflowData& operator=(const WorkflowData&) = delete;

  int m_nRunState = RUN_IDLE;
  int m_nSpectrumCount = 0;  // spectra taken in the run, also the next row of the Cell page list
  int m_nPosField = 0;       // the field being positioned
  int m_nAcqField = 0;       // the field and position being visited or measured
  int m_nAcqIndex = 0;
  double m_dPosX[kFields][kPositions] = {};  // stage position per [field][position]
  double m_dPosY[kFields][kPositions] = {};
  double m_dFieldCells[kFields] = {};        // positions stored per field
  std::string m_strPosLine;                  // position text of the positioning run
  std::string m_strPosList;
  // The latest field picture: the input of the locate operation.
  std::string m_strImagePath;
  // The picture of field 0 that the last video start wrote: every positioning run starts from it,
  // whichever field's picture m_strImagePath names by then.
  std::string fieldZeroPicture_;
  // The result of the last cell detection: the binary detection image with the accepted cells
  // filled, its detector (pointing into m_Bitmap) and the cells' positions, in detection order.
  _bitmap m_Bitmap;
  _bitmap_parser m_Parser;
  std::vector<_point> m_CellPoints;
  double m_dCellCount = 0;
  // The specimen and its fields of view.
  _plate m_Plate;
  _sub_plate m_SubPlate[kMaxFields];
  // The spectrum on the plot (acquired, a record, or an identification's nearest).
  double m_dSpecX[kSpectrumPoints] = {};
  double m_dSpecY[kSpectrumPoints] = {};
};

}  // namespace acquisition
