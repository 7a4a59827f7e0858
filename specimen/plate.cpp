#include "specimen/plate.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "imaging/stage_scale.h"

_plate::_plate() : base(kBaseSignal) {}

_plate::_plate(unsigned w, unsigned h)
    : width(w), height(h), map(static_cast<std::size_t>(w) * h, -1), base(kBaseSignal) {}

_plate::_plate(unsigned w, unsigned h, unsigned n) : _plate(w, h) {
  Make_Cells(static_cast<int>(n));
  bmp = _bitmap_plus(w, h, kBackground);
  for (const auto& [index, cell] : cells) {
    bmp.Draw_Cell(static_cast<unsigned>(cell.x), static_cast<unsigned>(cell.y),
                  static_cast<unsigned>(cell.w), static_cast<unsigned>(cell.h));
  }
  wholeSlideSaved = bmp.save(kWholeSlidePicture);
}

int _plate::Get_Map(unsigned x, unsigned y) const {
  if (x >= width || y >= height) return -1;
  return map[static_cast<std::size_t>(y) * width + x];
}

_plate_cell _plate::Get_Cell(int n) const {
  const auto found = cells.find(n);
  return found == cells.end() ? _plate_cell() : found->second;
}

namespace {

// (int)(v) for the values a 32-bit int holds; anything else (far off, or not a number) maps to a
// pixel no plate has, rather than to undefined behaviour.
unsigned toPixel(double v) {
  if (!(v > -2147483649.0 && v < 2147483648.0)) return 0x80000000u;
  return static_cast<unsigned>(static_cast<int>(v));
}

}  // namespace

unsigned _plate::To_Pix_X(float x) const {
  return toPixel(static_cast<double>(x) * celvane::kPixelsPerMicrometreX + static_cast<double>(width / 2));
}

unsigned _plate::To_Pix_Y(float y) const {
  return toPixel(static_cast<double>(y) * celvane::kPixelsPerMicrometreY + static_cast<double>(height / 2));
}

int _plate::Fill_Map(unsigned x, unsigned y, unsigned w, unsigned h, int n) {
  if (x >= width || y >= height) return 0;
  const unsigned columns = std::min(w, width - x);
  const unsigned rows = std::min(h, height - y);
  for (unsigned j = 0; j < rows; ++j) {
    std::int32_t* entry = map.data() + static_cast<std::size_t>(y + j) * width + x;
    std::fill(entry, entry + columns, n);
  }
  return static_cast<int>(columns * rows);
}

int _plate::Make_Cells(int n) {
  const unsigned cw = kCellWidth, ch = kCellHeight;
  const int fw = static_cast<int>(kCellWidth * 0.5);
  const int fh = static_cast<int>(kCellHeight * 0.5);
  // Each of the sixty signal files is parsed once per generation; later cells of the same number
  // get a copy of the same points.
  std::array<std::optional<_rm_signal>, kSignalFiles> signals;
  for (int i = 0; i < n; ++i) {
    const unsigned r1 = static_cast<unsigned>(std::rand());
    const unsigned r2 = static_cast<unsigned>(std::rand());
    // A plate no wider than half a cell leaves no room for the remainder; the centre then sits at
    // the first column (or row) a cell may have.
    const unsigned spanX = width - cw / 2;
    const unsigned spanY = height - ch / 2;
    const unsigned x = (spanX ? r1 % spanX : 0) + cw / 2;
    const unsigned y = (spanY ? r2 % spanY : 0) + ch / 2;
    const int file = i % kSignalFiles + 1;
    std::optional<_rm_signal>& signal = signals[static_cast<std::size_t>(file - 1)];
    if (!signal) {
      char name[64];
      std::snprintf(name, sizeof name, kCellSignalPattern, file);
      signal.emplace(name);
    }
    cells.insert_or_assign(i, _plate_cell(i, static_cast<int>(x), static_cast<int>(y), kCellWidth,
                                          kCellHeight, *signal));
    Fill_Map(x - static_cast<unsigned>(fw / 2), y - static_cast<unsigned>(fh / 2),
             static_cast<unsigned>(fw), static_cast<unsigned>(fh), i);
  }
  return n;
}

_sub_plate::_sub_plate(const _plate& Plate, unsigned x, unsigned y, unsigned w, unsigned h)
    : _plate(w, h) {
  std::vector<bool> seen;
  const unsigned columns = x < Plate.width ? std::min(w, Plate.width - x) : 0;
  const unsigned rows = y < Plate.height ? std::min(h, Plate.height - y) : 0;
  for (unsigned j = 0; j < rows; ++j) {
    const std::int32_t* from = Plate.map.data() + static_cast<std::size_t>(y + j) * Plate.width + x;
    std::int32_t* to = map.data() + static_cast<std::size_t>(j) * width;
    for (unsigned i = 0; i < columns; ++i) {
      const std::int32_t index = from[i];
      to[i] = index;
      if (index < 0) continue;
      if (static_cast<std::size_t>(index) >= seen.size()) seen.resize(static_cast<std::size_t>(index) + 1);
      seen[static_cast<std::size_t>(index)] = true;
    }
  }
  for (std::size_t index = 0; index < seen.size(); ++index) {
    if (!seen[index]) continue;
    const auto found = Plate.cells.find(static_cast<std::int32_t>(index));
    if (found != Plate.cells.end()) cells.insert_or_assign(found->first, found->second);
  }
  // The picture is cut at the grid's own window, straight from the plate image rather than from
  // a copy of all of it; what lies beyond the plate's edges stays black, as the grid stays -1.
  bmp = _bitmap_plus::copyWindow(Plate.bmp, x, y, w, h);
}

_rm_signal _sub_plate::Get_RM_Pix(int x, int y) const {
  const int index = Get_Map(static_cast<unsigned>(x), static_cast<unsigned>(y));
  if (index != -1) {
    const auto found = cells.find(index);
    if (found != cells.end()) return found->second.Get_RM();
  }
  return base;
}

_rm_signal _sub_plate::Get_RM(float x, float y) const {
  return Get_RM_Pix(static_cast<int>(To_Pix_X(x)), static_cast<int>(To_Pix_Y(y)));
}

void _sub_plate::Mark_Cell_Pix(int x, int y, char color) {
  bmp.Mark_Cell(static_cast<unsigned>(x), static_cast<unsigned>(y), color);
}

void _sub_plate::Mark_Cell(float x, float y, char color) {
  Mark_Cell_Pix(static_cast<int>(To_Pix_X(x)), static_cast<int>(To_Pix_Y(y)), color);
}

celvane::Status _sub_plate::Get_Img(const std::string& imgname) { return bmp.save(imgname); }
