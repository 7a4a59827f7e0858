// Cell positioning: the locate operation on the current field picture and the positioning step
// of the timer sequence, which stores the cells' stage positions per field and prepares the next
// field.

#include <algorithm>

#include "acquisition/output_files.h"
#include "app/celvane_dlg.h"
#include "app/workflow_steps.h"
#include "formats/number_text.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/files.h"
#include "platform/widgets/picture_control.h"
#include "platform/widgets/tab_control.h"
#include "resources/resource.h"
#include "settings/settings.h"

namespace {

constexpr int kLocatePauseMs = 200;
constexpr unsigned kEdgeThreshold = 40;
constexpr int kDefaultHeightMin = 15, kDefaultHeightMax = 50;
constexpr int kDefaultWidthMin = 30, kDefaultWidthMax = 70;
constexpr int kCellPixelsMin = 100, kCellPixelsMax = 1000;

}  // namespace

namespace workflow {

int fieldsInRun() { return std::clamp(C_Number, 0, kMaxFields); }

_sub_plate fieldOfView(const _plate& slide, int field) {
  const auto place = [](int index, unsigned size, unsigned slideSize) {
    const unsigned wanted = static_cast<unsigned>(index) * size;
    return slideSize < size ? 0u : std::min(wanted, slideSize - size);
  };
  const unsigned x = place(field % kFieldsPerRow, kFieldWidth, slide.Get_Width());
  const unsigned y = place(field / kFieldsPerRow, kFieldHeight, slide.Get_Height());
  return _sub_plate(slide, x, y, kFieldWidth, kFieldHeight);
}

void showOnVideoPage(CCelvaneDlg& dlg, const std::string& path) {
  dlg.m_Tab1->setCurSel(1);
  dlg.PlaceVideoPage();
  dlg.m_pageSpectrum.hide();
  dlg.m_pagePicture.show();
  dlg.m_pagePicture.m_Picture->load(path);
}

std::string cannotWriteMessage(const std::string& folder, const std::string& consequence) {
  return "Prompt: cannot write to " + folder + ": " + consequence;
}

namespace {

std::string pictureProblemMessage(const std::string& picture, const std::string& problem) {
  return "Prompt: the field picture " + picture + " cannot be read: " + problem;
}

// Ends a positioning run that cannot go on, keeping everything stored so far.
bool stopPositioning(CCelvaneDlg& dlg, const std::string& status) {
  dlg.m_nRunState = RUN_IDLE;
  dlg.SetStatus(status);
  return true;
}

}  // namespace

bool positioningStep(CCelvaneDlg& dlg) {
  const int f = dlg.m_nPosField;
  const int fields = fieldsInRun();
  if (f < 0 || f >= kMaxFields) return stopPositioning(dlg, "Prompt: no such field of view");
  if (dlg.m_strImagePath.empty() || !platform::fileExists(dlg.m_strImagePath))
    return stopPositioning(dlg, "Prompt: no field picture yet: press \"  Video    start\" first");
  if (const std::string problem = _bitmap::fileProblem(dlg.m_strImagePath); !problem.empty())
    return stopPositioning(dlg, pictureProblemMessage(dlg.m_strImagePath, problem));
  if (!acquisition::ensureWritableFolder(kMarkFolder))
    return stopPositioning(dlg, cannotWriteMessage(kMarkFolder, "the positioning run is stopped"));
  if (f + 1 < fields && !acquisition::ensureWritableFolder(kPictureFolder))
    return stopPositioning(dlg, cannotWriteMessage(kPictureFolder, "the positioning run is stopped"));

  dlg.OnBnClickedLocation2();

  // The tables hold kMaxPositionsPerField positions per field: the first ones found are kept.
  const int found = static_cast<int>(dlg.m_dCellCount);
  const int stored = std::min(found, kMaxPositionsPerField);
  for (int k = 0; k < stored; ++k) {
    dlg.m_dPosX[f][k] = dlg.m_CellPoints[k].x + X_Correct;
    dlg.m_dPosY[f][k] = dlg.m_CellPoints[k].y + Y_Correct;
    dlg.m_strPosLine =
        "X = " + celvane::fixedText(dlg.m_dPosX[f][k]) + ", Y= " + celvane::fixedText(dlg.m_dPosY[f][k]) + "\r\n";
    dlg.m_strPosList += dlg.m_strPosLine;
  }
  dlg.m_dFieldCells[f] = stored;
  dlg.setItemText(res::kIdcPositions, dlg.m_strPosList);
  if (found > stored)
    dlg.SetStatus("Prompt: field " + std::to_string(f) + " has " + std::to_string(found) + " cells; the first " +
                  std::to_string(stored) + " are kept");

  dlg.m_nPosField = f + 1;
  if (dlg.m_nPosField < fields) {
    const int next = dlg.m_nPosField;
    dlg.m_SubPlate[next] = fieldOfView(dlg.m_Plate, next);
    const acquisition::StampedName picture{kPicturePrefix, ".bmp"};
    dlg.m_strImagePath = picture.with(acquisition::unusedStamp(acquisition::currentTimeStamp(), {picture}));
    dlg.m_SubPlate[next].Get_Img(dlg.m_strImagePath);
    showOnVideoPage(dlg, dlg.m_strImagePath);
    return false;
  }
  dlg.m_nRunState = RUN_IDLE;
  dlg.m_strPosLine.clear();
  dlg.m_strPosList.clear();
  dlg.SetStatus("Position finish");
  return true;
}

}  // namespace workflow

void CCelvaneDlg::OnBnClickedLocation2() {
  const acquisition::StampedName mark{workflow::kMarkPrefix, ".bmp"};
  const std::string stamp = acquisition::currentTimeStamp();
  const std::string image = m_strImagePath;
  platform::clock().sleep(kLocatePauseMs);

  // Loading or saving a picture that cannot be opened would end the program.
  if (image.empty() || !platform::fileExists(image)) {
    m_CellPoints.clear();
    m_dCellCount = 0;
    SetStatus("Prompt: no field picture yet: press \"  Video    start\" first");
    return;
  }
  // A picture refused on load (damaged since it was written) has nothing to detect in.
  if (m_Bitmap.Load_bmp(image) == 0) {
    m_CellPoints.clear();
    m_dCellCount = 0;
    SetStatus(workflow::pictureProblemMessage(image, _bitmap::fileProblem(image)));
    return;
  }
  // Gray, edges, threshold and the one-pixel frame removed, in one pass.
  m_Bitmap.toEdgeMask(kEdgeThreshold);

  m_Parser = _bitmap_parser(m_Bitmap);
  if (H_Max == 0 || W_Max == 0)
    m_Parser.Scan(kDefaultHeightMin, kDefaultHeightMax, kDefaultWidthMin, kDefaultWidthMax, kCellPixelsMin,
                  kCellPixelsMax);
  else
    m_Parser.Scan(H_Min, H_Max, W_Min, W_Max, kCellPixelsMin, kCellPixelsMax);

  m_Parser.Mark();
  if (acquisition::ensureWritableFolder(workflow::kMarkFolder))
    m_Bitmap.Save_bmp(mark.with(acquisition::unusedStamp(stamp, {mark})));

  m_dCellCount = m_Parser.Scan_points();
  m_CellPoints = m_Parser.points;
  SetStatus("Location finish");
}
