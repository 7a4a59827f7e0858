/*
 * Carries the spectrum run forward by one stored position per call. After startAcquisitionRun has
 * reset the counters, acquisitionStep is called until it returns true, and the indices in
 * WorkflowData keep the place between calls. A step finds its position, picks one stamp for both
 * file names, measures, writes the spectrum and then the picture, and only after both succeed
 * shows the cell and moves the indices on.
 */
#include "acquisition/acquisition_run.h"

#include "acquisition/camera.h"
#include "acquisition/fields.h"
#include "acquisition/ngsactivexctrl3.h"
#include "acquisition/output_files.h"
#include "platform/widgets/clock.h"

namespace acquisition {
namespace {

constexpr int kSpectrumPauseMs = 1000;
constexpr char kCurrentCellMark = 'r';
constexpr char kMeasuredCellMark = 'k';

// Returns true so that a step can end with `return finishRun(...)`. A run that found no stored
// position ends here too, in RUN_FINISHED.
bool finishRun(WorkflowData& data, WorkflowHost& host, const std::string& status) {
  data.m_nRunState = RUN_FINISHED;
  host.setRunStatus(status);
  return true;
}

// Stops a run that cannot go on, keeping its positions, counters and the files of earlier steps.
bool stopRun(WorkflowData& data, WorkflowHost& host, const std::string& status) {
  data.m_nRunState = RUN_IDLE;
  host.setRunStatus(status);
  return true;
}

std::string stoppedBecause(const celvane::Status& failure) {
  return "Prompt: " + failure.message() + ": the acquisition run is stopped";
}

// The intensities of `signal`, taken at stage position (x, y) of `field`, as the spectrometer's
// detector reads them.
void measure(Spectrometer& spectrometer, const _sub_plate& field, double x, double y, _rm_signal& signal) {
  // Only the intensities are replaced; the abscissae stay as stored. The cell index goes along
  // because the detector's seed has a place for it.
  const std::vector<double> measured = spectrometer.measure(asSignalUnderLaser(signal, cellAt(field, x, y)));
  for (std::size_t i = 0; i < signal.dots.size() && i < measured.size(); ++i)
    signal.dots[i].y = static_cast<float>(measured[i]);
}

}  // namespace

void startAcquisitionRun(WorkflowData& data) {
  data.m_nAcqField = 0;
  data.m_nAcqIndex = 0;
  data.m_nSpectrumCount = 0;
  data.m_nRunState = RUN_SPECTRA;
}

bool acquisitionStep(WorkflowData& data, WorkflowHost& host) {
  // This must come before the indices are used below, as it moves them past fields without
  // positions. With the count still 0, running out means that nothing was stored at all.
  if (!nextStoredPosition(data))
    return finishRun(data, host,
                     data.m_nSpectrumCount == 0 ? "Prompt: no cell positions are stored: run \"Position\" first"
                                                : "Spectrum acquisition finish");
  platform::clock().sleep(kSpectrumPauseMs);

  for (const char* folder : {kSpectrumFolder, kPictureFolder})
    if (!ensureWritableFolder(folder))
      return stopRun(data, host, cannotWriteMessage(folder, "the acquisition run is stopped"));
  const StampedName spectrumName{kSpectrumPrefix, ".txt"};
  const StampedName pictureName{kPicturePrefix, ".bmp"};
  // One stamp serves both names, so a spectrum and its picture can be matched by name.
  const std::string stamp = unusedStamp(currentTimeStamp(), {spectrumName, pictureName});
  const std::string spectrumPath = spectrumName.with(stamp);
  const std::string imagePath = pictureName.with(stamp);

  const int g = data.m_nAcqField;
  const int i = data.m_nAcqIndex;
  const double x = data.m_dPosX[g][i];
  const double y = data.m_dPosY[g][i];
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  _sub_plate& field = data.m_SubPlate[g];

  // A step that cannot write its files whole writes none and lists nothing: the Cell page never
  // names a spectrum or a picture that is not there in full.
  _rm_signal signal = field.Get_RM(fx, fy);
  measure(host.spectrometerControl().spectrometer(), field, x, y, signal);
  if (const celvane::Status written = signal.out(spectrumPath); !written)
    return stopRun(data, host, stoppedBecause(written));
  // The mark has to be on the field before the picture is taken, because the camera images the
  // field as it looks at that moment.
  field.Mark_Cell(fx, fy, kCurrentCellMark);
  const celvane::Status pictured = host.camera().takePicture(field, imagePath);
  // Marked again before the picture's result is tested, so that a failed picture does not leave
  // the cell marked as the current one.
  field.Mark_Cell(fx, fy, kMeasuredCellMark);
  if (!pictured) {
    // The spectrum is already on disk by now and would otherwise remain without its picture.
    removeWrittenFile(spectrumPath);
    return stopRun(data, host, stoppedBecause(pictured));
  }

  for (int p = 0; p < WorkflowData::kSpectrumPoints; ++p) {
    const _dot dot = signal.get_dot(p);
    data.m_dSpecX[p] = dot.x;
    data.m_dSpecY[p] = dot.y;
  }
  MeasuredCell cell;
  // The count runs on across fields while m_nAcqIndex restarts: after 3 cells in field 0, the
  // first cell of the next field gets row 3.
  cell.row = data.m_nSpectrumCount;
  cell.x = x;
  cell.y = y;
  cell.imagePath = imagePath;
  cell.spectrumPath = spectrumPath;
  cell.spectrumX = data.m_dSpecX;
  cell.spectrumY = data.m_dSpecY;
  cell.points = WorkflowData::kSpectrumPoints;
  host.showMeasuredCell(cell);

  // Reached only by a successful step, so a stopped run leaves the indices on the position that
  // failed.
  ++data.m_nAcqIndex;
  ++data.m_nSpectrumCount;
  // Looking ahead ends the run together with its last cell: with two stored positions the second
  // call already returns true.
  if (!nextStoredPosition(data)) return finishRun(data, host, "Spectrum acquisition finish");
  return false;
}

}  // namespace acquisition
