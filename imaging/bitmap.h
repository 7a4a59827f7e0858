#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/status.h"

// A colour: red, green and blue, 0..255 each.
struct _color {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;

  _color() = default;
  _color(std::uint8_t _r, std::uint8_t _g, std::uint8_t _b) : r(_r), g(_g), b(_b) {}

  bool operator==(const _color& other) const {
    return r == other.r && g == other.g && b == other.b;
  }
  bool operator!=(const _color& other) const { return !(*this == other); }
};

// An uncompressed Windows BMP held in memory: the two file headers as read, an optional 256-entry
// palette (8-bit images only) and the pixel rows in file order, bottom row first.
//
// Coordinates are buffer coordinates: x is the column from the left, y the stored row counted from
// the bottom of the picture. A row holds width pixels followed by padding up to a multiple of four
// bytes (see stride()). Colour pixels are stored blue, green, red.
//
// Failure: a file that cannot be opened for reading ends the process with "Open input file error"
// on stderr and exit status 1. A file whose headers cannot be believed (see fileProblem) loads as
// an empty image, with the reason on stderr, before anything is allocated from its headers. A file
// that cannot be written whole is reported (see save) and left as it was.
class _bitmap {
 public:
  static constexpr std::size_t kFileHeaderSize = 14;
  static constexpr std::size_t kInfoHeaderSize = 40;
  static constexpr std::size_t kPaletteSize = 1024;

  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> palette;  // 1024 bytes when bit_count is 8, empty otherwise
  std::int32_t bit_count = 0;
  std::array<std::uint8_t, kFileHeaderSize> file_header{};
  std::array<std::uint8_t, kInfoHeaderSize> info_header{};
  std::vector<std::uint8_t> bmp_buffer;  // height x stride() bytes

  _bitmap() = default;
  // Loads infilename (see Load_bmp).
  explicit _bitmap(const std::string& infilename);

  // Replaces the image by the file's content; the pixel rows are read directly after the headers
  // (and palette), whatever the header's data offset says. Returns 1, or 0 with an empty image
  // (0 x 0, bit_count 0) when fileProblem finds fault with the file.
  int Load_bmp(const std::string& infilename);
  // Why the file cannot be loaded as a picture, as a phrase for the operator; empty when it can.
  // Refused: a file that cannot be opened or is shorter than the headers, bit depths other than 8,
  // 24 and 32, a width below 1 or a height of 0, and dimensions whose pixel rows (and palette) the
  // file is too short to hold. Reads the headers only.
  static std::string fileProblem(const std::string& infilename);
  // Writes the image with its headers updated (sizes, offset, dimensions, depth), whole or not at
  // all (formats/file_writer.h). A failure ("cannot write NAME: REASON") leaves the file as it was;
  // an image without pixel rows writes no file.
  celvane::Status save(const std::string& outfilename);
  // save as a number: 0 when written; 1 when not, with "Buffer is empty" (an image without pixel
  // rows) or save's reason on stderr.
  int Save_bmp(const std::string& outfilename);

  // Keeps the rectangle (x1, y1)..(x2, y2), both corners included. False, unchanged, when the
  // rectangle is not inside the image or the corners are not in order.
  bool Sub_image(unsigned x1, unsigned y1, unsigned x2, unsigned y2);
  // Converts a 24- or 32-bit image to 8-bit gray: 0.3 red + 0.59 green + 0.11 blue, truncated.
  // Images of other depths are left unchanged. Returns 0.
  int To_gary();
  // Replaces a gray image by the larger of its vertical and horizontal Sobel gradients (capped at
  // 255); the outermost rows and columns keep their levels. Returns the number of filtered values.
  unsigned To_boundry();
  // Correlates the gray image with the iH x iW kernel `matrix` (row 0 the top of the picture),
  // output pixel at kernel position (iX, iY), into new_buffer (stride() x height bytes). Values are
  // |sum x factor| rounded half up and capped at 255; pixels the kernel cannot cover keep their
  // input level. The image is unchanged. Returns the number of pixels computed.
  unsigned Convolution(std::uint8_t* new_buffer, int iH, int iW, int iX, int iY,
                       const float* matrix, float factor);
  // Gray levels above _t become 255, the others 0. Returns width x height.
  unsigned To_binary(std::uint8_t _t);
  // The edge mask of the locate pipeline in one pass over the rows: the same image, pixel for
  // pixel and header for header, as To_gary, To_boundry, To_binary(threshold) and then
  // Sub_image(1, 1, width - 2, height - 2), without the intermediate images.
  void toEdgeMask(std::uint8_t threshold);

  int Get_width() const { return width; }
  int Get_height() const { return height; }
  // Gray level at (x, y); 0 outside the image or when the image is not 8-bit.
  std::uint8_t Get_gary_pix(unsigned x, unsigned y) const;
  // Sets the gray level at (x, y); false, unchanged, outside the image or when it is not 8-bit.
  bool Set_gary_pix(std::uint8_t p, unsigned x, unsigned y);

  // Bytes of one stored row: ((width x bit_count / 8) + 3) / 4 x 4.
  std::size_t stride() const { return strideFor(width, bit_count); }
  static std::size_t strideFor(std::int32_t w, std::int32_t bits);
  std::uint8_t* row(std::int32_t y) { return bmp_buffer.data() + static_cast<std::size_t>(y) * stride(); }
  const std::uint8_t* row(std::int32_t y) const {
    return bmp_buffer.data() + static_cast<std::size_t>(y) * stride();
  }
  bool isGray() const { return bit_count == 8; }
};
