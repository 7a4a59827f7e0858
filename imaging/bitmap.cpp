/*
 * Loads, checks and saves bitmaps and gives bounded access to gray pixels. Loading reads both
 * headers, tests them against the file's size and only then sizes the palette and pixel buffers;
 * fileProblem() applies the same test without loading. Rows are brought to bottom-first order on
 * loading, and saving relies on that by writing the height as positive. Saving refreshes the size
 * fields in the stored headers before it writes them, so it changes the object as well as the
 * file.
 */
#include "imaging/bitmap.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "formats/file_writer.h"
#include "formats/host_path.h"

namespace {

// 54 bytes; the palette or the pixel rows start right after them, in reading and in writing.
constexpr std::size_t kHeadersSize = _bitmap::kFileHeaderSize + _bitmap::kInfoHeaderSize;

// Little-endian whatever the host's byte order: the highest byte is taken first and shifted up, so
// 36 04 00 00 (hex) gives 0x436 = 1078.
std::uint32_t readLe(const std::uint8_t* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

void writeLe(std::uint8_t* p, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Reads up to size bytes; whatever the file does not hold stays zero.
void readZeroFilled(std::istream& in, std::uint8_t* dst, std::size_t size) {
  // Zeroed beforehand because a short read leaves the rest of the buffer untouched.
  std::fill(dst, dst + size, std::uint8_t{0});
  in.read(reinterpret_cast<char*>(dst), static_cast<std::streamsize>(size));
}

[[noreturn]] void failOpen() {
  std::cerr << "Open input file error" << std::endl;
  std::exit(1);
}

}  // namespace

_bitmap::_bitmap(const std::string& infilename) { Load_bmp(infilename); }

std::size_t _bitmap::strideFor(std::int32_t w, std::int32_t bits) {
  if (w <= 0 || bits <= 0) return 0;
  // Multiplied in 64 bits, since a large width times its depth would overflow 32. For 5 pixels at
  // 24 bits the row has 15 bytes and the stride is 16.
  const std::uint64_t rowBytes = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(bits) / 8;
  return static_cast<std::size_t>((rowBytes + 3) / 4 * 4);
}

namespace {

// What the headers say about the pixel rows that follow them.
struct DeclaredImage {
  std::int32_t width = 0;
  std::int32_t fileHeight = 0;  // negative: rows stored top first
  std::int32_t bitCount = 0;
};

// The casts back to signed keep the sign of the height, which tells the row order.
DeclaredImage declaredImage(const std::uint8_t* infoHeader) {
  return {static_cast<std::int32_t>(readLe(infoHeader + 4, 4)),
          static_cast<std::int32_t>(readLe(infoHeader + 8, 4)),
          static_cast<std::int32_t>(readLe(infoHeader + 14, 2))};
}

// Why headers describing `image` cannot be believed of a file of fileSize bytes; empty when they
// can. Only sizes are compared, so nothing is allocated from a header before it passes.
std::string headerProblem(const DeclaredImage& image, std::uint64_t fileSize) {
  // Tested first, because the headers of a shorter file are partly zero fill and the fields read
  // from them mean nothing.
  if (fileSize < kHeadersSize)
    return "the file holds " + std::to_string(fileSize) + " bytes, less than the " +
           std::to_string(kHeadersSize) + " bytes of a bitmap header";
  if (image.bitCount != 8 && image.bitCount != 24 && image.bitCount != 32)
    return "the header declares " + std::to_string(image.bitCount) +
           " bits per pixel; only 8, 24 and 32 are read";
  const std::string size = std::to_string(image.width) + " x " + std::to_string(image.fileHeight) + " pixels";
  // INT32_MIN is refused because Load_bmp negates a negative height, and this one has no positive
  // counterpart in 32 bits.
  if (image.width <= 0 || image.fileHeight == 0 || image.fileHeight == INT32_MIN)
    return "the header declares " + size;
  const std::uint64_t rows = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(image.fileHeight)));
  const std::uint64_t pixelBytes = _bitmap::strideFor(image.width, image.bitCount) * rows;
  // A 10 x 10 picture at 24 bits has a stride of 32 and needs 54 + 320 = 374 bytes. A longer file
  // passes; what follows the rows is not read.
  const std::uint64_t needed = kHeadersSize + (image.bitCount == 8 ? _bitmap::kPaletteSize : 0) + pixelBytes;
  if (fileSize < needed)
    return "the header declares " + size + " at " + std::to_string(image.bitCount) + " bits, " +
           std::to_string(needed) + " bytes in all, but the file holds only " + std::to_string(fileSize);
  return {};
}

// Leaves the stream at its beginning, where the header read that follows expects it. A failed
// tellg gives -1 and so counts as size 0, which headerProblem refuses.
std::uint64_t streamSize(std::istream& in) {
  in.seekg(0, std::ios::end);
  const std::streamoff end = in.tellg();
  in.seekg(0, std::ios::beg);
  return end > 0 ? static_cast<std::uint64_t>(end) : 0;
}

}  // namespace

// Unlike Load_bmp, a file that cannot be opened is reported as a phrase and does not end the
// process.
std::string _bitmap::fileProblem(const std::string& infilename) {
  std::ifstream in(celvane::hostPath(infilename), std::ios::binary);
  if (!in) return "the file cannot be opened";
  const std::uint64_t fileSize = streamSize(in);
  std::array<std::uint8_t, kHeadersSize> headers{};
  readZeroFilled(in, headers.data(), headers.size());
  return headerProblem(declaredImage(headers.data() + kFileHeaderSize), fileSize);
}

int _bitmap::Load_bmp(const std::string& infilename) {
  std::ifstream in(celvane::hostPath(infilename), std::ios::binary);
  if (!in) failOpen();
  const std::uint64_t fileSize = streamSize(in);

  std::array<std::uint8_t, kHeadersSize> headers{};
  readZeroFilled(in, headers.data(), headers.size());
  std::copy_n(headers.begin(), kFileHeaderSize, file_header.begin());
  std::copy_n(headers.begin() + kFileHeaderSize, kInfoHeaderSize, info_header.begin());

  // Emptied before the verdict, so that a refused file leaves no pixels of the previous image
  // behind.
  palette.clear();
  bmp_buffer.clear();
  const DeclaredImage image = declaredImage(info_header.data());
  if (const std::string problem = headerProblem(image, fileSize); !problem.empty()) {
    std::cerr << "Unsupported bitmap file : " << infilename << ": " << problem << std::endl;
    width = 0;
    height = 0;
    bit_count = 0;
    return 0;
  }
  width = image.width;
  bit_count = image.bitCount;
  // A negative height marks rows stored top first; they are turned bottom first below so that
  // buffer row 0 is always the bottom of the picture.
  const bool topDown = image.fileHeight < 0;
  height = topDown ? -image.fileHeight : image.fileHeight;

  // The stream now stands right after the headers, so the palette has to be read before the pixel
  // rows.
  if (bit_count == 8) {
    palette.resize(kPaletteSize);
    readZeroFilled(in, palette.data(), palette.size());
  }
  // Needs width, height and bit_count already set, as stride() is computed from them.
  // headerProblem has made sure that the file is long enough for this size.
  bmp_buffer.resize(stride() * static_cast<std::size_t>(height));
  readZeroFilled(in, bmp_buffer.data(), bmp_buffer.size());
  if (topDown) {
    const std::size_t s = stride();
    // Swaps whole rows, padding included, from both ends towards the middle; with an odd height
    // the middle row stays in place.
    for (std::int32_t lo = 0, hi = height - 1; lo < hi; ++lo, --hi)
      std::swap_ranges(row(lo), row(lo) + s, row(hi));
    // The stored header must follow the flip, or it would still declare the rows top first.
    writeLe(info_header.data() + 8, static_cast<std::uint32_t>(height), 4);
  }
  return 1;
}

int _bitmap::Save_bmp(const std::string& outfilename) {
  if (bmp_buffer.empty()) {
    std::cerr << "Buffer is empty" << std::endl;
    return 1;
  }
  const celvane::Status saved = save(outfilename);
  if (!saved) std::cerr << saved.message() << std::endl;
  return saved ? 0 : 1;
}

celvane::Status _bitmap::save(const std::string& outfilename) {
  if (bmp_buffer.empty()) return celvane::Status::error("cannot write " + outfilename + ": the picture is empty");

  // Images built in memory rather than loaded get the standard header fields they lack.
  if (file_header[0] == 0 && file_header[1] == 0) {
    file_header[0] = 'B';
    // An image that was loaded keeps the other header fields of its file; only one whose first two
    // bytes are zero gets these.
    file_header[1] = 'M';
    writeLe(info_header.data(), kInfoHeaderSize, 4);
    writeLe(info_header.data() + 12, 1, 2);
  }
  const std::uint32_t paletteBytes = bit_count == 8 ? kPaletteSize : 0;
  const std::uint32_t imageBytes = static_cast<std::uint32_t>(stride() * static_cast<std::size_t>(height));
  // With a palette the pixel rows start at 1024 + 54 = 1078, without one at 54. Dimensions and
  // depth are written again from the public members, which may have changed since the headers were
  // read.
  writeLe(file_header.data() + 2, paletteBytes + kHeadersSize + imageBytes, 4);
  writeLe(file_header.data() + 10, paletteBytes + kHeadersSize, 4);
  writeLe(info_header.data() + 4, static_cast<std::uint32_t>(width), 4);
  writeLe(info_header.data() + 8, static_cast<std::uint32_t>(height), 4);
  writeLe(info_header.data() + 14, static_cast<std::uint32_t>(bit_count), 2);
  writeLe(info_header.data() + 20, imageBytes, 4);

  celvane::FileWriter out(celvane::hostPath(outfilename), outfilename);
  out.write(file_header.data(), kFileHeaderSize);
  out.write(info_header.data(), kInfoHeaderSize);
  if (paletteBytes) {
    // The offset written above already counts a full palette, so a shorter one is padded with
    // zeros and a longer one cut to 1024 bytes.
    std::vector<std::uint8_t> table(kPaletteSize, 0);
    std::copy_n(palette.begin(), std::min(palette.size(), table.size()), table.begin());
    out.write(table.data(), kPaletteSize);
  }
  out.write(bmp_buffer.data(), imageBytes);
  // The result of the whole write is taken from here; the single write calls are not checked.
  return out.commit();
}

std::uint8_t _bitmap::Get_gary_pix(unsigned x, unsigned y) const {
  // The coordinates are unsigned, so a negative value passed by a caller arrives as a very large
  // one and fails the upper bound. The test must come before row(), which checks nothing.
  if (!isGray() || x >= static_cast<unsigned>(width) || y >= static_cast<unsigned>(height)) return 0;
  return row(static_cast<std::int32_t>(y))[x];
}

bool _bitmap::Set_gary_pix(std::uint8_t p, unsigned x, unsigned y) {
  // The same bounds as in Get_gary_pix, so padding bytes at the end of a row cannot be written
  // through here.
  if (!isGray() || x >= static_cast<unsigned>(width) || y >= static_cast<unsigned>(height)) return false;
  row(static_cast<std::int32_t>(y))[x] = p;
  return true;
}
