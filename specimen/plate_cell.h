#pragma once

#include <cstdint>

#include "specimen/rm_signal.h"

// One simulated cell of a plate: its index, centre and nominal size in plate pixels (rows counted
// from the bottom of the picture), and its Raman signal.
struct _plate_cell {
  std::int32_t id = -1;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t w = 0;
  std::int32_t h = 0;
  _rm_signal r;

  _plate_cell() = default;
  _plate_cell(int _id, int _x, int _y, int _w, int _h, _rm_signal _r)
      : id(_id), x(_x), y(_y), w(_w), h(_h), r(_r) {}

  _rm_signal Get_RM() const { return r; }
};
