/*
 * Builds BMP files in memory, moves bytes to and from disk and gives a test its own working
 * directory. bmp24 lays out the headers with putLe, and getLe reads such fields back from a saved
 * file. ScratchDir has to be alive while relative names are used, since it changes the working
 * directory of the whole process.
 */
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace celvane::test {

struct Rgb {
  std::uint8_t r, g, b;
};

// Lowest byte first: 999 in 4 bytes becomes E7 03 00 00. The vector is not grown, so at + bytes
// must lie within it.
inline void putLe(std::vector<std::uint8_t>& d, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) d[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint32_t getLe(const std::vector<std::uint8_t>& d, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | d[at + i];
  return v;
}

// The bytes of a 24-bit bottom-up BMP written by hand, independently of the code under test;
// pixel(x, y) gives the colour of buffer row y (0 = bottom). Resolution fields are 1234 / 5678 so
// that tests can see them kept.
inline std::vector<std::uint8_t> bmp24(int w, int h, const std::function<Rgb(int, int)>& pixel,
                                       std::uint32_t dataOffsetField = 54) {
  // Rounds the row up to a multiple of 4: for w = 5, (15 + 3) / 4 * 4 = 16.
  const int stride = (w * 3 + 3) / 4 * 4;
  // Zero filling supplies the row padding and the header fields not set below.
  std::vector<std::uint8_t> d(54 + static_cast<std::size_t>(stride) * h, 0);
  d[0] = 'B';
  d[1] = 'M';
  putLe(d, 2, static_cast<std::uint32_t>(d.size()), 4);
  putLe(d, 10, dataOffsetField, 4);
  putLe(d, 14, 40, 4);
  putLe(d, 18, static_cast<std::uint32_t>(w), 4);
  putLe(d, 22, static_cast<std::uint32_t>(h), 4);
  putLe(d, 26, 1, 2);
  putLe(d, 28, 24, 2);
  putLe(d, 34, static_cast<std::uint32_t>(stride * h), 4);
  putLe(d, 38, 1234, 4);
  putLe(d, 42, 5678, 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Rgb c = pixel(x, y);
      std::uint8_t* p = d.data() + 54 + static_cast<std::size_t>(y) * stride + 3 * x;
      p[0] = c.b;
      p[1] = c.g;
      p[2] = c.r;
    }
  return d;
}

inline void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh directory that becomes the working directory for the scope, removed afterwards.
class ScratchDir {
 public:
  ScratchDir() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "celvane-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs the string's own writable buffer.
    path_ = mkdtemp(pattern.data());
    std::filesystem::current_path(path_);
  }
  ~ScratchDir() {
    // Steps out of the directory before deleting it; the error code keeps a failed removal from
    // throwing out of the destructor.
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  // A copy would restore the working directory and delete the folder a second time.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& previous() const { return previous_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

}  // namespace celvane::test
