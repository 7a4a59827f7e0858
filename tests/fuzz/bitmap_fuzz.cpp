// A picture file of any content through the loader, the edge and threshold filters and the cell
// detection, as the positioning run takes a field picture; then a save and reload, which must give
// back the same image.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "imaging/bitmap.h"
#include "imaging/bitmap_parser.h"

namespace {

std::string scratchFile(const char* suffix) {
  return "/tmp/celvane-fuzz-bitmap-" + std::to_string(::getpid()) + suffix;
}

void writeBytes(const std::string& file, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void requireSameImage(const _bitmap& a, const _bitmap& b) {
  if (a.width != b.width || a.height != b.height || a.bit_count != b.bit_count || a.bmp_buffer != b.bmp_buffer)
    std::abort();
}

// The detection of the positioning run, with its default limits and with limits that take every
// component.
void detectCells(_bitmap& picture) {
  picture.To_gary();
  picture.To_boundry();
  picture.To_binary(40);
  picture.Sub_image(1, 1, static_cast<unsigned>(picture.Get_width() - 2),
                    static_cast<unsigned>(picture.Get_height() - 2));
  _bitmap_parser positioning(picture);
  positioning.Scan(15, 50, 30, 70, 100, 1000);
  positioning.Mark();
  positioning.Scan_points();
  _bitmap_parser everything(picture);
  everything.Scan(0, INT32_MAX, 0, INT32_MAX, 0, INT32_MAX);
  everything.Mark();
  everything.Scan_points();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string input = scratchFile(".bmp");
  static const std::string saved = scratchFile("-saved.bmp");
  writeBytes(input, data, size);

  _bitmap picture;
  if (picture.Load_bmp(input) == 0) {
    if (!picture.bmp_buffer.empty() || picture.width != 0 || picture.height != 0) std::abort();
    return 0;
  }
  if (picture.Save_bmp(saved) == 0) {
    _bitmap again(saved);
    requireSameImage(picture, again);
  }
  detectCells(picture);
  return 0;
}
