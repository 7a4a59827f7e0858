#pragma once

#include <string>

#include "imaging/bitmap.h"

// A colour bitmap (24 or 32 bits per pixel) with pixel access and the drawing the simulated
// specimen needs. Coordinates are unsigned buffer coordinates and wrap modulo 2^32, so positions
// computed left of or below the image are very large and fall outside: every operation is clipped
// pixel by pixel and none reports an error. On images of fewer than 24 bits per pixel the colour
// accessors read black and write nothing.
class _bitmap_plus : public _bitmap {
 public:
  // The cell picture stamped by Draw_Cell; exact white (255, 255, 255) is transparent.
  static constexpr const char* kCellPicture = "data\\cell.bmp";

  _bitmap_plus() = default;
  explicit _bitmap_plus(const std::string& infilename) : _bitmap(infilename) {}
  // A w x h image in the colour of pixel (1, 1) of back_ground (black when that picture is smaller
  // than 2 x 2); depth and headers are those of back_ground. A missing file ends the process; a
  // file Load_bmp refuses gives an empty image.
  _bitmap_plus(unsigned w, unsigned h, const std::string& back_ground);

  void Set_Pix_RGB(unsigned x, unsigned y, _color c);
  _color Get_Pix_RGB(unsigned x, unsigned y) const;

  // Stamps the cell picture, unscaled, with its centre (width / 2, height / 2 of the sprite) on
  // (center_x, center_y); w and h are the cell's nominal size and do not affect the drawing.
  // A missing cell picture ends the process. The decoded picture is kept between calls while the
  // file's size and modification time stay the same.
  void Draw_Cell(unsigned center_x, unsigned center_y, unsigned w, unsigned h);
  // Replaces the image by the w x h window with lower left corner (x, y). A window reaching past
  // the right or top edge is moved to (width - w, height - h); parts outside read black.
  // Returns true.
  bool Sub_Image(unsigned x, unsigned y, unsigned w, unsigned h);
  // A 50 x 40 frame of corner brackets centred on the point: 'r' red, 'g' green, 'b' blue, any
  // other character black.
  void Mark_Cell(unsigned center_x, unsigned center_y, char color);
  // The corner brackets (a third of each side) of the w x h rectangle with lower left corner (x, y).
  void Rectangle(unsigned x, unsigned y, unsigned w, unsigned h, _color c);

  // The w x h window of src with lower left corner (x, y), taken as asked (no moving); source
  // pixels outside src read black. Headers and depth are those of src.
  static _bitmap_plus copyWindow(const _bitmap& src, unsigned x, unsigned y, unsigned w, unsigned h);

 private:
  bool holdsColour() const { return bit_count >= 24; }
};
