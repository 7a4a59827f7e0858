#include "imaging/bitmap.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "imaging/host_path.h"

namespace {

constexpr std::size_t kHeadersSize = _bitmap::kFileHeaderSize + _bitmap::kInfoHeaderSize;
// Far above the program's 6000 x 1500 x 3 images; a header asking for more is corrupt, and
// honouring it would try to allocate gigabytes for a file of a few bytes.
constexpr std::uint64_t kMaxPixelBytes = 1ull << 30;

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
  const std::uint64_t rowBytes = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(bits) / 8;
  return static_cast<std::size_t>((rowBytes + 3) / 4 * 4);
}

int _bitmap::Load_bmp(const std::string& infilename) {
  std::ifstream in(celvane::hostPath(infilename), std::ios::binary);
  if (!in) failOpen();

  std::array<std::uint8_t, kHeadersSize> headers{};
  readZeroFilled(in, headers.data(), headers.size());
  std::copy_n(headers.begin(), kFileHeaderSize, file_header.begin());
  std::copy_n(headers.begin() + kFileHeaderSize, kInfoHeaderSize, info_header.begin());

  width = static_cast<std::int32_t>(readLe(info_header.data() + 4, 4));
  std::int32_t fileHeight = static_cast<std::int32_t>(readLe(info_header.data() + 8, 4));
  bit_count = static_cast<std::int32_t>(readLe(info_header.data() + 14, 2));
  // A negative height marks rows stored top first; they are turned bottom first below so that
  // buffer row 0 is always the bottom of the picture.
  const bool topDown = fileHeight < 0 && fileHeight != INT32_MIN;
  height = topDown ? -fileHeight : fileHeight;

  palette.clear();
  bmp_buffer.clear();
  const bool supportedDepth = bit_count == 8 || bit_count == 24 || bit_count == 32;
  const std::uint64_t pixelBytes =
      supportedDepth && width > 0 && height > 0
          ? static_cast<std::uint64_t>(stride()) * static_cast<std::uint64_t>(height)
          : 0;
  if (pixelBytes == 0 || pixelBytes > kMaxPixelBytes) {
    std::cerr << "Unsupported bitmap file : " << infilename << std::endl;
    width = 0;
    height = 0;
    return 1;
  }

  if (bit_count == 8) {
    palette.resize(kPaletteSize);
    readZeroFilled(in, palette.data(), palette.size());
  }
  bmp_buffer.resize(static_cast<std::size_t>(pixelBytes));
  readZeroFilled(in, bmp_buffer.data(), bmp_buffer.size());
  if (topDown) {
    const std::size_t s = stride();
    for (std::int32_t lo = 0, hi = height - 1; lo < hi; ++lo, --hi)
      std::swap_ranges(row(lo), row(lo) + s, row(hi));
    writeLe(info_header.data() + 8, static_cast<std::uint32_t>(height), 4);
  }
  return 1;
}

int _bitmap::Save_bmp(const std::string& outfilename) {
  if (bmp_buffer.empty()) {
    std::cerr << "Buffer is empty" << std::endl;
    return 1;
  }
  std::ofstream out(celvane::hostPath(outfilename), std::ios::binary | std::ios::trunc);
  if (!out) failOpen();

  // Images built in memory rather than loaded get the standard header fields they lack.
  if (file_header[0] == 0 && file_header[1] == 0) {
    file_header[0] = 'B';
    file_header[1] = 'M';
    writeLe(info_header.data(), kInfoHeaderSize, 4);
    writeLe(info_header.data() + 12, 1, 2);
  }
  const std::uint32_t paletteBytes = bit_count == 8 ? kPaletteSize : 0;
  const std::uint32_t imageBytes = static_cast<std::uint32_t>(stride() * static_cast<std::size_t>(height));
  writeLe(file_header.data() + 2, paletteBytes + kHeadersSize + imageBytes, 4);
  writeLe(file_header.data() + 10, paletteBytes + kHeadersSize, 4);
  writeLe(info_header.data() + 4, static_cast<std::uint32_t>(width), 4);
  writeLe(info_header.data() + 8, static_cast<std::uint32_t>(height), 4);
  writeLe(info_header.data() + 14, static_cast<std::uint32_t>(bit_count), 2);
  writeLe(info_header.data() + 20, imageBytes, 4);

  out.write(reinterpret_cast<const char*>(file_header.data()), kFileHeaderSize);
  out.write(reinterpret_cast<const char*>(info_header.data()), kInfoHeaderSize);
  if (paletteBytes) {
    std::vector<std::uint8_t> table(kPaletteSize, 0);
    std::copy_n(palette.begin(), std::min(palette.size(), table.size()), table.begin());
    out.write(reinterpret_cast<const char*>(table.data()), kPaletteSize);
  }
  out.write(reinterpret_cast<const char*>(bmp_buffer.data()), static_cast<std::streamsize>(imageBytes));
  return 0;
}

std::uint8_t _bitmap::Get_gary_pix(unsigned x, unsigned y) const {
  if (!isGray() || x >= static_cast<unsigned>(width) || y >= static_cast<unsigned>(height)) return 0;
  return row(static_cast<std::int32_t>(y))[x];
}

bool _bitmap::Set_gary_pix(std::uint8_t p, unsigned x, unsigned y) {
  if (!isGray() || x >= static_cast<unsigned>(width) || y >= static_cast<unsigned>(height)) return false;
  row(static_cast<std::int32_t>(y))[x] = p;
  return true;
}
