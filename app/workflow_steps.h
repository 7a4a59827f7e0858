#pragma once
// The steps of the timer-driven runs and the pieces the workflow commands share. Each step
// returns true when it has ended its run (the timer handler then neither repaints nor passes the
// tick on).

#include <string>

class CCelvaneDlg;
class _plate;
class _rm_signal;
class _sub_plate;

namespace workflow {

// Folders and names of the files a run writes.
inline constexpr const char* kPictureFolder = "C://Picture";
inline constexpr const char* kSpectrumFolder = "C://Spectrum";
inline constexpr const char* kMarkFolder = "C://Mark";
inline constexpr const char* kPicturePrefix = "C://Picture//Picture-";
inline constexpr const char* kSpectrumPrefix = "C://Spectrum//";
inline constexpr const char* kMarkPrefix = "C://Mark//Mark-";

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

// Shows `path` on the Video page: "Video" selected, the page placed and shown, the spectrum page
// hidden. The small picture is not touched.
void showOnVideoPage(CCelvaneDlg& dlg, const std::string& path);

// The integration time typed in a box: leading blanks, an optional sign, digits, an optional
// fraction and exponent, read in the C locale whatever the user's locale; 0 when no number
// starts the text.
double decimalNumber(const std::string& text);

// "Prompt: cannot write to FOLDER: ..." for the status line.
std::string cannotWriteMessage(const std::string& folder, const std::string& consequence);

// Moves the visit indices (m_nAcqField, m_nAcqIndex) forward over fields without stored
// positions; false when no stored position is left among the fields of the run. A field with no
// stored positions is passed over rather than visited at whatever its first entry holds.
bool nextStoredPosition(CCelvaneDlg& dlg);

// With the instrument's detector model on, replaces the intensities of `signal`, measured at
// stage position (x, y) of `field`, by what the detector gives for them over the instrument's
// integration time; with the model off leaves them as stored.
void measureThroughDetector(CCelvaneDlg& dlg, const _sub_plate& field, double x, double y, _rm_signal& signal);

// Shows how far the active run is on the window's progress ("Field 2 of 3", "Spectrum 7 of 36",
// "Stage position 4 of 36": fields positioned, positions measured or visited, out of those of
// the run); takes the progress away when no positioning, acquisition or tour runs.
void showRunProgress(CCelvaneDlg& dlg);

bool positioningStep(CCelvaneDlg& dlg);
bool tourStep(CCelvaneDlg& dlg);
bool acquisitionStep(CCelvaneDlg& dlg);
bool realtimeStep(CCelvaneDlg& dlg);

}  // namespace workflow
