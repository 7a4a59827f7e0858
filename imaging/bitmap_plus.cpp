/*
 * Draws on colour bitmaps and cuts windows out of them. Drawing ends in a single pixel write that
 * ignores positions outside the image, so callers can compute positions in unsigned arithmetic and
 * let them wrap. The cell stamp takes its picture from a process-wide cache, and cropping builds a
 * separate image before replacing the current one.
 */
#include "imaging/bitmap_plus.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>

#include "formats/host_path.h"

namespace {

// Draw_Cell runs once per cell of a plate (hundreds of times); decoding the same file each time is
// wasted work, so the decoded picture is kept while the file on disk stays the same.
class SpriteCache {
 public:
  // The lock is held during the load too, so threads asking at the same time decode a changed file
  // once. The caller shares ownership, which keeps its picture alive even if another call replaces
  // sprite_ meanwhile.
  std::shared_ptr<const _bitmap_plus> get(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::error_code ec;
    const std::filesystem::path path(celvane::hostPath(name));
    const auto stamp = std::filesystem::last_write_time(path, ec);
    // file_size is skipped after a failed time query because a successful call would clear ec and
    // hide the first error.
    const auto size = ec ? 0 : std::filesystem::file_size(path, ec);
    if (ec) {
      // Missing or unreadable: the load reports it and ends the process as without a cache.
      sprite_.reset();
      return std::make_shared<const _bitmap_plus>(name);
    }
    if (!sprite_ || name != name_ || stamp != stamp_ || size != size_) {
      // The picture is loaded before the key fields change, so an exception during the load leaves
      // the old picture with its old key.
      sprite_ = std::make_shared<const _bitmap_plus>(name);
      name_ = name;
      stamp_ = stamp;
      size_ = size;
    }
    return sprite_;
  }

 private:
  std::mutex mutex_;
  std::string name_;
  std::filesystem::file_time_type stamp_{};
  std::uintmax_t size_ = 0;
  std::shared_ptr<const _bitmap_plus> sprite_;
};

SpriteCache& spriteCache() {
  static SpriteCache cache;
  return cache;
}

}  // namespace

_bitmap_plus::_bitmap_plus(unsigned w, unsigned h, const std::string& back_ground) {
  // A refused background leaves an empty image: no size is taken from a header that lied.
  if (Load_bmp(back_ground) == 0) return;
  // The colour must be read before width and height are overwritten, since the lookup depends on
  // the size of the loaded picture.
  const _color c = Get_Pix_RGB(1, 1);
  width = static_cast<std::int32_t>(w);
  height = static_cast<std::int32_t>(h);
  const std::size_t s = stride();
  bmp_buffer.assign(s * h, 0);
  if (!holdsColour() || h == 0 || w == 0) return;
  const std::size_t bytesPerPixel = static_cast<std::size_t>(bit_count / 8);
  std::uint8_t* first = bmp_buffer.data();
  for (unsigned x = 0; x < w; ++x) {
    std::uint8_t* p = first + x * bytesPerPixel;
    p[0] = c.b;
    p[1] = c.g;
    p[2] = c.r;
  }
  // The first row serves as the pattern and is copied with its full stride, including any padding.
  for (unsigned y = 1; y < h; ++y) std::memcpy(first + y * s, first, s);
}

void _bitmap_plus::Set_Pix_RGB(unsigned x, unsigned y, _color c) {
  if (!holdsColour() || x >= static_cast<unsigned>(width) || y >= static_cast<unsigned>(height)) return;
  std::uint8_t* p = row(static_cast<std::int32_t>(y)) + x * static_cast<std::size_t>(bit_count / 8);
  p[0] = c.b;
  p[1] = c.g;
  p[2] = c.r;
}

_color _bitmap_plus::Get_Pix_RGB(unsigned x, unsigned y) const {
  if (!holdsColour() || x >= static_cast<unsigned>(width) || y >= static_cast<unsigned>(height)) return {};
  const std::uint8_t* p = row(static_cast<std::int32_t>(y)) + x * static_cast<std::size_t>(bit_count / 8);
  return _color(p[2], p[1], p[0]);
}

void _bitmap_plus::Draw_Cell(unsigned center_x, unsigned center_y, unsigned /*w*/, unsigned /*h*/) {
  const std::shared_ptr<const _bitmap_plus> picture = spriteCache().get(kCellPicture);
  const _bitmap_plus& sprite = *picture;
  const unsigned cw = static_cast<unsigned>(std::max(sprite.width, 0));
  const unsigned ch = static_cast<unsigned>(std::max(sprite.height, 0));
  const _color white(255, 255, 255);
  // Near the left or bottom edge this wraps and the sum below wraps back. With center_x = 5 and cw
  // = 20, left is 4294967291: sprite columns 0 to 4 fall outside, and column 5 lands on image
  // column 0.
  const unsigned left = center_x - cw / 2;
  const unsigned bottom = center_y - ch / 2;
  for (unsigned i = 0; i < cw; ++i) {
    for (unsigned j = 0; j < ch; ++j) {
      const _color c = sprite.Get_Pix_RGB(i, j);
      if (c != white) Set_Pix_RGB(left + i, bottom + j, c);
    }
  }
}

_bitmap_plus _bitmap_plus::copyWindow(const _bitmap& src, unsigned x, unsigned y, unsigned w, unsigned h) {
  _bitmap_plus out;
  out.palette = src.palette;
  out.bit_count = src.bit_count;
  out.file_header = src.file_header;
  out.info_header = src.info_header;
  out.width = static_cast<std::int32_t>(w);
  out.height = static_cast<std::int32_t>(h);
  const std::size_t newStride = out.stride();
  out.bmp_buffer.assign(newStride * h, 0);
  if (src.bit_count < 24 || src.width <= 0 || src.height <= 0) return out;

  // Columns x + i that land inside src (with wrap-around), as one run [first, last).
  const std::uint64_t srcWidth = static_cast<std::uint64_t>(src.width);
  std::uint64_t first = 0, last = 0;
  if (x < srcWidth) {
    last = std::min<std::uint64_t>(w, srcWidth - x);
  } else {
    // Here x is either beyond the right edge or a wrapped negative. For x = 2^32 - 3, first is 3,
    // so window columns 0 to 2 stay black and column 3 shows source column 0. For x just past the
    // right edge, first is far larger than an ordinary w and the run is empty.
    first = (std::uint64_t{1} << 32) - x;
    last = std::min<std::uint64_t>(w, first + srcWidth);
  }
  if (first >= last) return out;
  const std::size_t bytesPerPixel = static_cast<std::size_t>(src.bit_count / 8);
  // The cast drops the 2^32 reached in the wrapped case, leaving source column 0; otherwise first
  // is 0 and this is x.
  const unsigned srcColumn = static_cast<unsigned>(x + first);
  for (unsigned j = 0; j < h; ++j) {
    // Rows wrap in the same way, but are tested one at a time.
    const unsigned sy = y + j;
    if (sy >= static_cast<unsigned>(src.height)) continue;
    const std::uint8_t* from = src.row(static_cast<std::int32_t>(sy)) + srcColumn * bytesPerPixel;
    std::uint8_t* to = out.bmp_buffer.data() + j * newStride + first * bytesPerPixel;
    if (bytesPerPixel == 3) {
      std::memcpy(to, from, (last - first) * 3);
    } else {
      // Only blue, green and red are carried over; the fourth byte of a 32-bit pixel stays 0.
      for (std::uint64_t i = first; i < last; ++i, from += bytesPerPixel, to += bytesPerPixel)
        std::memcpy(to, from, 3);
    }
  }
  return out;
}

bool _bitmap_plus::Sub_Image(unsigned x, unsigned y, unsigned w, unsigned h) {
  // Compared in 64 bits so that a sum past 2^32 still counts as beyond the edge.
  if (std::uint64_t{x} + w > static_cast<std::uint64_t>(std::max(width, 0)) ||
      std::uint64_t{y} + h > static_cast<std::uint64_t>(std::max(height, 0))) {
    // Both coordinates move even if only one side sticks out: in a 640 x 480 image, a 100 x 100
    // window at (600, 10) goes to (540, 380). If w exceeds the width, x wraps and the leading
    // columns come out black.
    x = static_cast<unsigned>(width) - w;
    y = static_cast<unsigned>(height) - h;
  }
  *this = copyWindow(*this, x, y, w, h);
  return true;
}

void _bitmap_plus::Mark_Cell(unsigned center_x, unsigned center_y, char color) {
  _color c;
  switch (color) {
    case 'r': c = _color(255, 0, 0); break;
    case 'g': c = _color(0, 255, 0); break;
    case 'b': c = _color(0, 0, 255); break;
    default: break;
  }
  // Half of 50 and half of 40 put the point in the middle; near an edge the corner may wrap, and
  // the outer pixels are then skipped.
  Rectangle(center_x - 25, center_y - 20, 50, 40, c);
}

void _bitmap_plus::Rectangle(unsigned x, unsigned y, unsigned w, unsigned h, _color c) {
  // For a 50 x 40 frame, t is 16 and u is 13. The horizontal strokes cover offsets 0 to 15 and 35
  // to 49, the vertical ones 0 to 12 and 28 to 39. A side shorter than 3 gives a third of 0 and no
  // strokes along it.
  const unsigned t = w / 3;
  const unsigned u = h / 3;
  for (unsigned i = 0; i < t; ++i) {
    Set_Pix_RGB(x + i, y, c);
    Set_Pix_RGB(x + i, y + h - 1, c);
  }
  for (unsigned j = 0; j < u; ++j) {
    Set_Pix_RGB(x, y + j, c);
    Set_Pix_RGB(x + w - 1, y + j, c);
  }
  for (unsigned i = w - t + 1; i < w; ++i) {
    Set_Pix_RGB(x + i, y, c);
    Set_Pix_RGB(x + i, y + h - 1, c);
  }
  for (unsigned j = h - u + 1; j < h; ++j) {
    Set_Pix_RGB(x, y + j, c);
    Set_Pix_RGB(x + w - 1, y + j, c);
  }
}
