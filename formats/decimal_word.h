#pragma once
// Word-at-a-time pieces of the text-to-number rule, shared by the conversion and by the
// spectrum-text reader: eight bytes are classified at once, so that numbers of varying length
// cost no mispredicted branch per character. Little-endian machines only (callers check).

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace settings_detail {

// 10^n for n = 0 .. 22: each is exactly representable, so dividing by it gives what dividing by
// std::pow(10.0, n) gives.
inline constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
inline constexpr std::size_t kExactPowers = sizeof kPowersOfTen / sizeof kPowersOfTen[0];

inline constexpr std::uint64_t kEachByte = 0x0101010101010101ull;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// The eight bytes at p, the first in the lowest byte.
inline std::uint64_t loadWord(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// 0x80 in every byte of w equal to c, 0 elsewhere (exact: no false positives).
inline std::uint64_t bytesEqual(std::uint64_t w, char c) {
  const std::uint64_t x = w ^ (kEachByte * static_cast<unsigned char>(c));
  return ~(((x & ~kHighBits) + ~kHighBits) | x | ~kHighBits);
}

// 0x80 in every byte of w that is an ASCII digit.
inline std::uint64_t digitBytes(std::uint64_t w) {
  const std::uint64_t low7 = w & ~kHighBits;
  const std::uint64_t atLeast0 = low7 + kEachByte * (0x80 - '0');  // high bit once the byte >= '0'
  const std::uint64_t above9 = low7 + kEachByte * (0x7F - '9');    // high bit once the byte > '9'
  return atLeast0 & ~above9 & ~w & kHighBits;
}

// The number whose eight digits are the bytes of d (digit values 0..9, the most significant in
// the lowest byte, leading zeros as zero bytes), by the usual pairwise combination: pairs, then
// fours, then eight.
inline std::uint64_t eightDigitsAligned(std::uint64_t d) {
  d = d * 10 + (d >> 8);
  return (((d & 0x000000FF000000FFull) * (100 + (1000000ull << 32))) +
          (((d >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32)))) >>
         32;
}

// kLowBytes[n]: the low n bytes set.
inline constexpr std::uint64_t kLowBytes[] = {0,           0xFF,           0xFFFF,
                                              0xFFFFFF,    0xFFFFFFFF,     0xFFFFFFFFFF,
                                              0xFFFFFFFFFFFF, 0xFFFFFFFFFFFFFF};
// kMoveToTop[n]: the factor that moves the low n bytes of a word to its top (a multiply is a
// left shift that, unlike the shift, also moves nothing at all: n = 0 gives 0).
inline constexpr std::uint64_t kMoveToTop[] = {0,          1ull << 56, 1ull << 48, 1ull << 40,
                                               1ull << 32, 1ull << 24, 1ull << 16, 1ull << 8};

// The value of the number in the low n bytes of w (n < 8), all of them digits and points, at
// most one of them a point, at byte `point` (n when there is none), negated when `negative`.
// Without a branch, and with tables in place of shifts by a variable amount, which cost more
// than a load on common processors: this runs once per line of every stored spectrum.
inline double wordNumberValue(std::uint64_t w, int n, int point, bool negative) {
  // An ASCII digit's low four bits are its value; masking (unlike subtracting '0') cannot borrow
  // from the next byte.
  std::uint64_t digits = w & (kEachByte * 0x0F);
  // The digits after the point move down a byte over it; without a point nothing moves.
  const std::uint64_t before = kLowBytes[point];
  digits = (digits & before) | ((digits >> 8) & ~before);
  const int hasPoint = point < n;
  const int count = n - hasPoint;
  const int fraction = n - point - hasPoint;
  // The count digits right-aligned in the word, zeros in front; what followed the number is
  // moved out.
  const std::uint64_t whole = eightDigitsAligned(digits * kMoveToTop[count]);
  // Negated as an integer, so that -0 comes out as plain 0, as the plain scan gives it; a
  // negative quotient is the positive one negated, as division rounds symmetrically.
  const auto magnitude = static_cast<std::int64_t>(whole);
  const std::int64_t sign = -static_cast<std::int64_t>(negative);
  return static_cast<double>((magnitude ^ sign) - sign) / kPowersOfTen[fraction];
}

// The common case of spectrum text in one step without a branch per character: a number of at
// most eight digits and points, at most one of them a point, followed by some other character
// within the eight bytes at p. False when the text is not of that shape (the plain scan then
// decides).
inline bool shortNumber(const char* p, bool negative, double* value, std::size_t* length) {
  const std::uint64_t w = loadWord(p);
  const std::uint64_t points = bytesEqual(w, '.');
  const std::uint64_t others = ~(digitBytes(w) | points) & kHighBits;
  if (others == 0) return false;  // the number may go on past these eight bytes
  const int n = std::countr_zero(others) / 8;
  const std::uint64_t pointsIn = points & kLowBytes[n];
  if (pointsIn & (pointsIn - 1)) return false;  // two or more points
  *length = static_cast<std::size_t>(n);
  *value = wordNumberValue(w, n, std::countr_zero(pointsIn | (0x80ull << (8 * n))) / 8, negative);
  return true;
}

}  // namespace settings_detail
