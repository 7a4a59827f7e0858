#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "formats/status.h"

// One point of a Raman signal: x on the spectral axis (Raman shift, cm^-1), y the intensity.
struct _dot {
  float x = 0;
  float y = 0;
};

// A Raman signal of exactly 1581 points held inline: copies are one block copy of 12,648 bytes,
// with no allocation.
//
// Signal text: one point per line, x then y as numbers separated by blanks or tabs; LF or CR LF
// line ends; empty lines are skipped and take no point; anything after the second number is
// ignored; a line without a leading number still takes its point, left at (0, 0).
class _rm_signal {
 public:
  static constexpr std::size_t kPoints = 1581;

  std::array<_dot, kPoints> dots{};

  _rm_signal() = default;
  // Reads the first 1581 non-empty lines of infilename; missing points stay (0, 0). A file that
  // cannot be opened writes "Open input file error : " + name to stderr, waits for the operator's
  // acknowledgement when stdin is a terminal, and ends the process with status 1.
  explicit _rm_signal(const std::string& infilename);

  // Point i, 0 <= i < 1581; any other i gives (0, 0).
  _dot get_dot(int i) const;
  // Writes the 1581 points as lines "x TAB y CR LF", each value as printf %g (6 significant
  // digits), whole or not at all (formats/file_writer.h): a file that cannot be written is
  // reported ("cannot write NAME: REASON") and left as it was.
  celvane::Status out(const std::string& outfilename) const;

  // Parses signal text held in memory, as the file constructor does.
  static _rm_signal fromText(const std::string& text);
  // The text `out` writes.
  std::string toText() const;
};
