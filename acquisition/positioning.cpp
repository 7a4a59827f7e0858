#include "acquisition/positioning.h"

#include <algorithm>

#include "acquisition/camera.h"
#include "acquisition/fields.h"
#include "acquisition/output_files.h"
#include "formats/number_text.h"
#include "platform/widgets/clock.h"
#include "platform/widgets/files.h"

namespace acquisition {
namespace {

constexpr int kLocatePauseMs = 200;
constexpr unsigned kEdgeThreshold = 40;
constexpr int kDefaultHeightMin = 15, kDefaultHeightMax = 50;
constexpr int kDefaultWidthMin = 30, kDefaultWidthMax = 70;
constexpr int kCellPixelsMin = 100, kCellPixelsMax = 1000;

constexpr const char* kNoPictureYet = "Prompt: no field picture yet: press \"  Video    start\" first";

std::string pictureProblemMessage(const std::string& picture, const std::string& problem) {
  return "Prompt: the field picture " + picture + " cannot be read: " + problem;
}

void forgetCells(WorkflowData& data) {
  data.m_CellPoints.clear();
  data.m_dCellCount = 0;
}

// Ends a positioning run that cannot go on, keeping everything stored so far.
bool stopPositioning(WorkflowData& data, WorkflowHost& host, const std::string& status) {
  data.m_nRunState = RUN_IDLE;
  host.setRunStatus(status);
  return true;
}

std::string cannotWritePrompt(const celvane::Status& failure) { return "Prompt: " + failure.message(); }

std::string runStopped(const std::string& prompt) { return prompt + ": the positioning run is stopped"; }

// What becomes of a locate operation.
enum class Located {
  kCells,        // the cells are found and their marked picture is written
  kNoPicture,    // there is no field picture to look at, or it cannot be read: no cells
  kMarkNotSaved  // the cells are found, but their marked picture could not be written
};

// The locate operation; `problem` says why it did not end in kCells, as the status line says it.
Located locate(WorkflowData& data, std::string& problem) {
  const StampedName mark{kMarkPrefix, ".bmp"};
  const std::string stamp = currentTimeStamp();
  const std::string image = data.m_strImagePath;
  platform::clock().sleep(kLocatePauseMs);

  // Loading a picture that cannot be opened would end the program.
  if (image.empty() || !platform::fileExists(image)) {
    forgetCells(data);
    problem = kNoPictureYet;
    return Located::kNoPicture;
  }
  // A picture refused on load (damaged since it was written) has nothing to detect in.
  if (data.m_Bitmap.Load_bmp(image) == 0) {
    forgetCells(data);
    problem = pictureProblemMessage(image, _bitmap::fileProblem(image));
    return Located::kNoPicture;
  }
  // Gray, edges, threshold and the one-pixel frame removed, in one pass.
  data.m_Bitmap.toEdgeMask(kEdgeThreshold);

  _bitmap_parser& parser = data.m_Parser;
  parser = _bitmap_parser(data.m_Bitmap);
  if (H_Max == 0 || W_Max == 0)
    parser.Scan(kDefaultHeightMin, kDefaultHeightMax, kDefaultWidthMin, kDefaultWidthMax, kCellPixelsMin,
                kCellPixelsMax);
  else
    parser.Scan(H_Min, H_Max, W_Min, W_Max, kCellPixelsMin, kCellPixelsMax);

  parser.Mark();
  ensureWritableFolder(kMarkFolder);
  const celvane::Status marked = data.m_Bitmap.save(mark.with(unusedStamp(stamp, {mark})));

  data.m_dCellCount = parser.Scan_points();
  data.m_CellPoints = parser.points;
  if (!marked) {
    problem = cannotWritePrompt(marked);
    return Located::kMarkNotSaved;
  }
  return Located::kCells;
}

}  // namespace

void locateCells(WorkflowData& data, WorkflowHost& host) {
  std::string problem;
  host.setRunStatus(locate(data, problem) == Located::kCells ? "Location finish" : problem);
}

void startPositioning(WorkflowData& data) {
  data.m_nRunState = RUN_POSITION;
  if (C_Number == 0) C_Number = 1;
  data.m_nPosField = 0;
  if (!data.fieldZeroPicture_.empty()) data.m_strImagePath = data.fieldZeroPicture_;
}

bool positioningStep(WorkflowData& data, WorkflowHost& host) {
  const int f = data.m_nPosField;
  const int fields = fieldsInRun();
  if (f < 0 || f >= kMaxFields) return stopPositioning(data, host, "Prompt: no such field of view");
  if (data.m_strImagePath.empty() || !platform::fileExists(data.m_strImagePath))
    return stopPositioning(data, host, kNoPictureYet);
  if (const std::string problem = _bitmap::fileProblem(data.m_strImagePath); !problem.empty())
    return stopPositioning(data, host, pictureProblemMessage(data.m_strImagePath, problem));
  if (!ensureWritableFolder(kMarkFolder))
    return stopPositioning(data, host, cannotWriteMessage(kMarkFolder, "the positioning run is stopped"));
  if (f + 1 < fields && !ensureWritableFolder(kPictureFolder))
    return stopPositioning(data, host, cannotWriteMessage(kPictureFolder, "the positioning run is stopped"));

  std::string problem;
  switch (locate(data, problem)) {
    case Located::kCells: host.setRunStatus("Location finish"); break;
    case Located::kNoPicture: return stopPositioning(data, host, problem);
    case Located::kMarkNotSaved: return stopPositioning(data, host, runStopped(problem));
  }

  // The tables hold kMaxPositionsPerField positions per field: the first ones found are kept.
  const int found = static_cast<int>(data.m_dCellCount);
  const int stored = std::min(found, kMaxPositionsPerField);
  for (int k = 0; k < stored; ++k) {
    data.m_dPosX[f][k] = data.m_CellPoints[k].x + X_Correct;
    data.m_dPosY[f][k] = data.m_CellPoints[k].y + Y_Correct;
    data.m_strPosLine = "X = " + celvane::fixedText(data.m_dPosX[f][k]) + ", Y= " +
                        celvane::fixedText(data.m_dPosY[f][k]) + "\r\n";
    data.m_strPosList += data.m_strPosLine;
  }
  data.m_dFieldCells[f] = stored;
  host.showPositionList(data.m_strPosList);
  if (found > stored)
    host.setRunStatus("Prompt: field " + std::to_string(f) + " has " + std::to_string(found) +
                      " cells; the first " + std::to_string(stored) + " are kept");

  data.m_nPosField = f + 1;
  if (data.m_nPosField < fields) {
    const int next = data.m_nPosField;
    data.m_SubPlate[next] = fieldOfView(data.m_Plate, next);
    const StampedName picture{kPicturePrefix, ".bmp"};
    const std::string path = picture.with(unusedStamp(currentTimeStamp(), {picture}));
    if (const celvane::Status taken = host.camera().takePicture(data.m_SubPlate[next], path); !taken)
      return stopPositioning(data, host, runStopped(cannotWritePrompt(taken)));
    data.m_strImagePath = path;
    host.showOnVideoPage(data.m_strImagePath);
    return false;
  }
  data.m_nRunState = RUN_IDLE;
  data.m_strPosLine.clear();
  data.m_strPosList.clear();
  host.setRunStatus("Position finish");
  return true;
}

}  // namespace acquisition
