#include "imaging/bitmap_parser.h"

#include <algorithm>

const std::array<NeighbourStep, 8> move_8 = {{
    {0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1},
}};

const std::array<NeighbourStep, 4> move_4 = {{{0, -1}, {0, 1}, {-1, 0}, {1, 0}}};

_bitmap_parser::_bitmap_parser(_bitmap& _bmp)
    : bmp(&_bmp),
      width(_bmp.Get_width()),
      height(_bmp.Get_height()),
      unvisited(static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)), 1) {}

int _bitmap_parser::Scan(int _t_height_min, int _t_height_max, int _t_width_min, int _t_width_max,
                         int _t_count_min, int _t_count_max) {
  if (!bmp || !bmp->isGray() || bmp->width != width || bmp->height != height) {
    return static_cast<int>(cells.size());
  }
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* levels = bmp->row(y);
    const std::uint8_t* fresh = unvisited.data() + static_cast<std::size_t>(y) * width;
    for (std::int32_t x = 0; x < width; ++x) {
      if (!fresh[x] || levels[x] != 255) continue;
      _cell rec(y, y, x, x, 0);
      detect(rec, static_cast<unsigned>(x), static_cast<unsigned>(y));
      const int h = rec.bottom - rec.top;
      const int w = rec.right - rec.left;
      const bool sized = _t_height_min <= h && h <= _t_height_max && _t_width_min <= w &&
                         w <= _t_width_max && _t_count_min <= rec.count && rec.count <= _t_count_max;
      const bool inside = rec.top > 2 && rec.bottom <= height - 2 && rec.left > 2 && rec.right <= width - 2;
      if (sized && inside) cells.push_back(rec);
    }
  }
  return static_cast<int>(cells.size());
}

void _bitmap_parser::detect(_cell& rec, unsigned x, unsigned y) {
  if (!bmp || !bmp->isGray() || bmp->width != width || bmp->height != height) return;
  if (x >= static_cast<unsigned>(width) || y >= static_cast<unsigned>(height)) return;
  const std::size_t stride = bmp->stride();
  const std::uint8_t* levels = bmp->bmp_buffer.data();
  pending_.clear();
  pending_.push_back(y * static_cast<std::uint32_t>(width) + x);
  while (!pending_.empty()) {
    const std::uint32_t index = pending_.back();
    pending_.pop_back();
    if (!unvisited[index]) continue;
    unvisited[index] = 0;
    const std::int32_t px = static_cast<std::int32_t>(index % static_cast<std::uint32_t>(width));
    const std::int32_t py = static_cast<std::int32_t>(index / static_cast<std::uint32_t>(width));
    if (levels[static_cast<std::size_t>(py) * stride + px] != 255) continue;
    ++rec.count;
    if (px < rec.left) rec.left = px;
    if (px > rec.right) rec.right = px;
    if (py < rec.top) rec.top = py;
    if (py > rec.bottom) rec.bottom = py;
    // Pushed in reverse so that neighbours are taken in table order; the reached set, the box and
    // the count are the same in any order.
    for (auto step = move_8.rbegin(); step != move_8.rend(); ++step) {
      const std::int32_t nx = px + step->dx;
      const std::int32_t ny = py + step->dy;
      if (nx < 0 || nx >= width || ny < 0 || ny >= height) continue;
      const std::uint32_t next = static_cast<std::uint32_t>(ny) * static_cast<std::uint32_t>(width) +
                                 static_cast<std::uint32_t>(nx);
      if (unvisited[next]) pending_.push_back(next);
    }
  }
}

int _bitmap_parser::Mark() {
  if (!bmp) return static_cast<int>(cells.size());
  for (const _cell& c : cells) {
    for (std::int32_t y = c.top; y < c.bottom; ++y)
      for (std::int32_t x = c.left; x < c.right; ++x)
        bmp->Set_gary_pix(255, static_cast<unsigned>(x), static_cast<unsigned>(y));
  }
  return static_cast<int>(cells.size());
}

int _bitmap_parser::Scan_points() {
  const int cx = width / 2;
  const int cy = height / 2;
  for (const _cell& c : cells) {
    points.emplace_back((c.Center_x() - cx) / kPixelsPerMicrometreX,
                        (c.Center_y() - cy) / kPixelsPerMicrometreY);
  }
  return static_cast<int>(points.size());
}
