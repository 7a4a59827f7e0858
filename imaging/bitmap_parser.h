#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "imaging/bitmap.h"

// One neighbour step (dx, dy) in buffer coordinates.
struct NeighbourStep {
  std::int32_t dx;
  std::int32_t dy;
};

// The eight neighbours that join white pixels into one component, in fill order.
extern const std::array<NeighbourStep, 8> move_8;
// The four axis neighbours (down, up, left, right).
extern const std::array<NeighbourStep, 4> move_4;

// Bounding box of one component, in buffer coordinates: `top` is the smallest row index (the
// lowest row on screen, rows counting from the bottom), `bottom` the largest.
struct _cell {
  std::int32_t top = 0;
  std::int32_t bottom = 0;
  std::int32_t left = 0;
  std::int32_t right = 0;
  std::int32_t count = 0;  // pixels in the component

  _cell() = default;
  _cell(int _top, int _bottom, int _left, int _right, int _count)
      : top(_top), bottom(_bottom), left(_left), right(_right), count(_count) {}

  int Center_x() const { return (right - left) / 2 + left; }
  int Center_y() const { return (bottom - top) / 2 + top; }
};

// A stage position in micrometres from the image centre.
struct _point {
  double x = 0;
  double y = 0;

  _point() = default;
  _point(double _x, double _y) : x(_x), y(_y) {}
  double Get_x() const { return x; }
  double Get_y() const { return y; }
};

// Finds cells in a binary 8-bit image (levels 0 and 255) as 8-connected components of white.
//
// The image is not owned and must outlive the parser; Mark writes into it. Copies refer to the
// same image. Use: construct, Scan, then Mark and Scan_points, then Get_points. Scan and
// Scan_points append to their lists. An image that is not 8-bit has no white pixels.
class _bitmap_parser {
 public:
  _bitmap* bmp = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> unvisited;  // width x height, index y x width + x; 1 until reached
  std::vector<_cell> cells;             // accepted cells, in the order found
  std::vector<_point> points;           // stage positions of `cells`, same order

  _bitmap_parser() = default;
  explicit _bitmap_parser(_bitmap& _bmp);

  // Fills every component in row order (bottom row first) and keeps those whose box height
  // (bottom - top), box width (right - left) and pixel count lie within the inclusive limits and
  // which keep off the border (top > 2, bottom <= height - 2, left > 2, right <= width - 2).
  // Returns the number of accepted cells.
  int Scan(int _t_height_min, int _t_height_max, int _t_width_min, int _t_width_max,
           int _t_count_min, int _t_count_max);
  // Flood-fills the component at (x, y) into rec (box widened, count increased), marking its
  // pixels as visited (and (x, y) itself when it is not white). Uses an explicit stack:
  // components may cover the whole image.
  void detect(_cell& rec, unsigned x, unsigned y);
  // Fills rows top..bottom-1 and columns left..right-1 of every accepted cell with 255.
  // Returns the number of cells.
  int Mark();
  // Appends ((Center_x - width/2) / kPixelsPerMicrometreX, (Center_y - height/2) /
  // kPixelsPerMicrometreY) per cell, in micrometres (imaging/stage_scale.h).
  // Returns the number of points.
  int Scan_points();
  std::vector<_point> Get_points() const { return points; }

 private:
  std::vector<std::uint32_t> pending_;  // flood-fill stack of pixel indexes, kept between fills
};
