#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "formats/status.h"
#include "imaging/bitmap_plus.h"
#include "specimen/plate_cell.h"
#include "specimen/rm_signal.h"

// A simulated slide of width x height pixels scattered with cells. It keeps three views of the
// specimen: a grid naming the cell under every pixel (-1 for none), the cells with their signals
// (by ascending index), and a colour image with every cell drawn. Rows count from the bottom of
// the picture, as in the image. Copies share nothing.
//
// Stage positions are micrometres from the centre, at the pixels per micrometre of
// imaging/stage_scale.h. Every constructor reads the background signal "data\base.txt"; a missing signal file
// or picture ends the process (see _rm_signal and _bitmap).
class _plate {
 public:
  static constexpr int kCellWidth = 34;
  static constexpr int kCellHeight = 20;
  static constexpr int kSignalFiles = 60;
  static constexpr const char* kBaseSignal = "data\\base.txt";
  static constexpr const char* kCellSignalPattern = "data\\rm_signal\\%d.txt";
  static constexpr const char* kBackground = "data\\bk1.bmp";
  static constexpr const char* kWholeSlidePicture = "all.bmp";

  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::int32_t> map;  // index y x width + x
  std::map<std::int32_t, _plate_cell> cells;
  _rm_signal base;
  _bitmap_plus bmp;
  // How saving "all.bmp" went when this plate was built (ok for plates that save none).
  celvane::Status wholeSlideSaved;

  _plate();
  // A w x h plate without cells: grid all -1, empty image.
  _plate(unsigned w, unsigned h);
  // A generated plate: n cells placed with the C library's rand (the caller seeds it with srand),
  // drawn over the colour of "data\bk1.bmp"; the picture is saved as "all.bmp" in the working
  // directory, and wholeSlideSaved says how that went.
  _plate(unsigned w, unsigned h, unsigned n);

  unsigned Get_Width() const { return width; }
  unsigned Get_Height() const { return height; }
  // The cell index at (x, y); -1 for no cell or outside the plate.
  int Get_Map(unsigned x, unsigned y) const;
  // A copy of cell n; the default record (id -1) when there is none.
  _plate_cell Get_Cell(int n) const;
  _bitmap_plus Get_BMP() const { return bmp; }
  // The column of stage position x (micrometres): (int)(x * kPixelsPerMicrometreX + width / 2).
  // Positions whose column is not a 32-bit integer give a column far outside the plate.
  unsigned To_Pix_X(float x) const;
  // The row of stage position y (micrometres): (int)(y * kPixelsPerMicrometreY + height / 2).
  unsigned To_Pix_Y(float y) const;
  // Writes n into the w x h grid rectangle from (x, y), clipped at the right and top edges.
  // Returns the number of entries written.
  int Fill_Map(unsigned x, unsigned y, unsigned w, unsigned h, int n);
  // Adds cells 0..n-1 at random centres with signals "data\rm_signal\<(i mod 60) + 1>.txt" and
  // 17 x 10 footprints in the grid (later cells over earlier ones). Returns n.
  int Make_Cells(int n);
};

// One field of view: the window of a plate with its own grid (plate cell indexes), copies of the
// plate cells that show in the window (plate indexes and plate coordinates), its own background
// signal and the cut-out image. Its stage positions are relative to its own centre.
class _sub_plate : public _plate {
 public:
  _sub_plate() = default;
  // The w x h window with lower left corner (x, y) of Plate, the same window for grid, cells and
  // picture: grid pixels beyond the plate stay -1 and picture pixels there black.
  _sub_plate(const _plate& Plate, unsigned x, unsigned y, unsigned w, unsigned h);

  // The signal at field pixel (x, y): its cell's signal, or the background signal where there is
  // no cell or (x, y) lies outside the field.
  _rm_signal Get_RM_Pix(int x, int y) const;
  // The signal measured with the laser at stage position (x, y) in micrometres.
  _rm_signal Get_RM(float x, float y) const;
  // Draws the 50 x 40 bracket frame centred on field pixel (x, y); see _bitmap_plus::Mark_Cell.
  void Mark_Cell_Pix(int x, int y, char color);
  void Mark_Cell(float x, float y, char color);
  // Saves the field image as a BMP file (_bitmap::save).
  celvane::Status Get_Img(const std::string& imgname);
};
