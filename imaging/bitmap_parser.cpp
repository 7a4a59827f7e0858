/*
 * Finds white components in a gray image and turns them into boxes and stage positions. A
 * row-by-row search starts a flood fill at each white pixel not yet reached; the fill grows a box
 * and a count, and boxes that pass the limits are collected for whitening and for conversion to
 * micrometres. The search and the fill share one map of reached pixels, which is sized at
 * construction and not reset, so a component turns up once even if the search is repeated.
 */
#include "imaging/bitmap_parser.h"

#include <algorithm>
#include <cstring>

#include "imaging/stage_scale.h"

const std::array<NeighbourStep, 8> move_8 = {{
    {0, -1}, {0, 1}, {-1, 0}, {1, 0}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1},
}};

const std::array<NeighbourStep, 4> move_4 = {{{0, -1}, {0, 1}, {-1, 0}, {1, 0}}};

// The size of unvisited comes from width and height, which works because the class declares them
// before it.
_bitmap_parser::_bitmap_parser(_bitmap& _bmp)
    : bmp(&_bmp),
      width(_bmp.Get_width()),
      height(_bmp.Get_height()),
      unvisited(static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)), 1) {}

int _bitmap_parser::Scan(int _t_height_min, int _t_height_max, int _t_width_min, int _t_width_max,
                         int _t_count_min, int _t_count_max) {
  // The map of reached pixels is indexed by the size seen at construction, so an image that has
  // changed size or depth since then is not searched.
  if (!bmp || !bmp->isGray() || bmp->width != width || bmp->height != height) {
    return static_cast<int>(cells.size());
  }
  for (std::int32_t y = 0; y < height; ++y) {
    const std::uint8_t* const levels = bmp->row(y);
    const std::uint8_t* const levelsEnd = levels + width;
    // detect changes bytes of this map but never resizes it, so the pointer stays valid and shows
    // what earlier fills in this row have reached.
    const std::uint8_t* const fresh = unvisited.data() + static_cast<std::size_t>(y) * width;
    // Mostly background: look for the next white level with memchr rather than pixel by pixel.
    for (const std::uint8_t* p = levels;; ++p) {
      // Past the last pixel the length is 0 and memchr returns null, which ends the row.
      p = static_cast<const std::uint8_t*>(std::memchr(p, 255, static_cast<std::size_t>(levelsEnd - p)));
      if (!p) break;
      const std::int32_t x = static_cast<std::int32_t>(p - levels);
      if (!fresh[x]) continue;
      _cell rec(y, y, x, x, 0);
      detect(rec, static_cast<unsigned>(x), static_cast<unsigned>(y));
      // These are differences, not sizes: a component five rows tall has h = 4, and a single pixel
      // has 0.
      const int h = rec.bottom - rec.top;
      const int w = rec.right - rec.left;
      const bool sized = _t_height_min <= h && h <= _t_height_max && _t_width_min <= w &&
                         w <= _t_width_max && _t_count_min <= rec.count && rec.count <= _t_count_max;
      const bool inside = rec.top > 2 && rec.bottom <= height - 2 && rec.left > 2 && rec.right <= width - 2;
      // A rejected component stays marked as reached, so its other pixels do not start another
      // fill.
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
  const auto white = [&](std::int32_t px, std::int32_t py) {
    return levels[static_cast<std::size_t>(py) * stride + static_cast<std::size_t>(px)] == 255;
  };
  // One number stands for the pixel: at width 100, (5, 2) becomes 205, and the loop below gets
  // back 205 % 100 = 5 and 205 / 100 = 2.
  const std::uint32_t start = y * static_cast<std::uint32_t>(width) + x;
  if (!unvisited[start]) return;
  unvisited[start] = 0;
  if (!white(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y))) return;
  // Only white pixels go on the stack, each once: it is marked visited when pushed. The reached
  // set, the box and the count are those of any fill order.
  pending_.clear();
  pending_.push_back(start);
  while (!pending_.empty()) {
    const std::uint32_t index = pending_.back();
    pending_.pop_back();
    const std::int32_t px = static_cast<std::int32_t>(index % static_cast<std::uint32_t>(width));
    const std::int32_t py = static_cast<std::int32_t>(index / static_cast<std::uint32_t>(width));
    ++rec.count;
    if (px < rec.left) rec.left = px;
    if (px > rec.right) rec.right = px;
    if (py < rec.top) rec.top = py;
    if (py > rec.bottom) rec.bottom = py;
    for (const NeighbourStep& step : move_8) {
      const std::int32_t nx = px + step.dx;
      const std::int32_t ny = py + step.dy;
      // This has to come before the index is formed: nx = -1 would otherwise land on the last
      // pixel of the row before.
      if (nx < 0 || nx >= width || ny < 0 || ny >= height) continue;
      const std::uint32_t next = static_cast<std::uint32_t>(ny) * static_cast<std::uint32_t>(width) +
                                 static_cast<std::uint32_t>(nx);
      if (!unvisited[next] || !white(nx, ny)) continue;
      unvisited[next] = 0;
      pending_.push_back(next);
    }
  }
}

int _bitmap_parser::Mark() {
  if (!bmp || !bmp->isGray()) return static_cast<int>(cells.size());
  // Each box clipped to the image once, then filled row by row.
  for (const _cell& c : cells) {
    const std::int32_t left = std::max(c.left, 0), right = std::min(c.right, bmp->width);
    // right and bottom are exclusive here, so a box with left 3 and right 7 fills columns 3 to 6.
    const std::int32_t top = std::max(c.top, 0), bottom = std::min(c.bottom, bmp->height);
    for (std::int32_t y = top; y < bottom && left < right; ++y) std::fill(bmp->row(y) + left, bmp->row(y) + right, 255);
  }
  return static_cast<int>(cells.size());
}

int _bitmap_parser::Scan_points() {
  const int cx = width / 2;
  const int cy = height / 2;
  for (const _cell& c : cells) {
    // The integer offset from the centre is divided by a double, so fractions survive. With width
    // 640, a centre at column 385 gives (385 - 320) / 6.5 = 10 micrometres.
    points.emplace_back((c.Center_x() - cx) / celvane::kPixelsPerMicrometreX,
                        (c.Center_y() - cy) / celvane::kPixelsPerMicrometreY);
  }
  return static_cast<int>(points.size());
}
