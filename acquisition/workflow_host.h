#pragma once
// What the runs need of the window around them: the instrument's controls and camera, the status
// line, the position box, the pages that show a field picture or a measured cell, the real-time
// boxes and the run's progress. The main window implements it; a test drives the runs through a
// stand-in (as database/record_host.h does for the record list).

#include <string>

class CNgsactivexctrl3;

namespace acquisition {

class Camera;

// One cell just measured by the acquisition run.
struct MeasuredCell {
  int row = 0;               // its row of the Cell page list (m_nSpectrumCount)
  double x = 0, y = 0;       // its stage position, micrometres
  std::string imagePath;     // the field picture with the cell marked
  std::string spectrumPath;  // the spectrum file
  const double* spectrumX = nullptr;  // the spectrum's points (m_dSpecX, m_dSpecY)
  const double* spectrumY = nullptr;
  int points = 0;
};

// What the real-time boxes hold: the integration time as typed, and the accumulations.
struct RealtimeRequest {
  std::string integrationTime;
  int accumulations = 0;
};

class WorkflowHost {
 public:
  // The instrument control of the stage (the main window's m_Instrument).
  virtual CNgsactivexctrl3& stageControl() = 0;
  // The instrument control of the spectrum page (m_Spectrometer): real-time acquisitions, and the
  // spectrometer through which the acquisition run measures.
  virtual CNgsactivexctrl3& spectrometerControl() = 0;
  // The camera that takes the field pictures.
  virtual Camera& camera() = 0;

  // Replaces the text of the status line.
  virtual void setRunStatus(const std::string& text) = 0;
  // Shows the positions stored so far (box 1007).
  virtual void showPositionList(const std::string& text) = 0;
  // Shows a field picture on the Video page: "Video" selected, the page placed and shown, the
  // spectrum page hidden. The small picture is not touched.
  virtual void showOnVideoPage(const std::string& path) = 0;
  // Shows a measured cell: its picture in the small picture, its position in the X and Y boxes,
  // its spectrum in the plot, the "Spectrum" and "Cell" tabs selected, and a row for it in the
  // Cell page list.
  virtual void showMeasuredCell(const MeasuredCell& cell) = 0;
  // What the real-time boxes hold now.
  virtual RealtimeRequest realtimeRequest() = 0;
  // The real-time acquisition has stopped on its own: its button reads "  RTD    spectrum" again.
  virtual void realtimeStopped() = 0;
  // Shows how far the run is: `done` of `total` of `what` ("Field", "Spectrum", ...).
  virtual void showRunProgress(const std::string& what, int done, int total) = 0;
  // Takes the progress away.
  virtual void hideRunProgress() = 0;

 protected:
  ~WorkflowHost() = default;
};

}  // namespace acquisition
