#pragma once
// The bytes of sixteen characters of text sorted into the classes a spectrum-text line is made
// of, one bit per character (bit i for p[i]), so that a whole line is taken apart by a few bit
// operations instead of a scan. SSE2 (part of every x86-64) compares sixteen bytes at once;
// elsewhere two words do it. Little-endian machines only (callers check).

#include <cstdint>

#include "formats/decimal_word.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace settings_detail {

struct LineClasses {
  std::uint32_t tabs, crs, points, digitsOrPoints;
};

// The high bits of w's bytes gathered into one byte (bit i for byte i), by a multiply whose
// partial products never overlap.
inline std::uint32_t gatherHighBits(std::uint64_t flags) {
  return static_cast<std::uint32_t>(((flags >> 7) * 0x0102040810204080ull) >> 56);
}

// The classes by word operations, on any little-endian machine.
inline LineClasses classifyLineWords(const char* p) {
  LineClasses m{};
  for (int half = 0; half < 2; ++half) {
    const std::uint64_t w = loadWord(p + 8 * half);
    const int shift = 8 * half;
    m.tabs |= gatherHighBits(bytesEqual(w, '\t')) << shift;
    m.crs |= gatherHighBits(bytesEqual(w, '\r')) << shift;
    const std::uint64_t points = bytesEqual(w, '.');
    m.points |= gatherHighBits(points) << shift;
    m.digitsOrPoints |= gatherHighBits(digitBytes(w) | points) << shift;
  }
  return m;
}

#if defined(__SSE2__)
// The same classes, sixteen bytes at a time.
inline LineClasses classifyLineVector(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const auto bits = [](__m128i flags) {
    return static_cast<std::uint32_t>(_mm_movemask_epi8(flags));
  };
  const __m128i points = _mm_cmpeq_epi8(v, _mm_set1_epi8('.'));
  // Digits are the bytes that land on 0..9 once '0' is taken off (modulo 256).
  const __m128i offset = _mm_sub_epi8(v, _mm_set1_epi8('0'));
  const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(9)), offset);
  return {bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))), bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r'))),
          bits(points), bits(_mm_or_si128(digits, points))};
}
#endif

// The classes of the sixteen bytes at p, by the fastest means the machine has.
inline LineClasses classifyLine(const char* p) {
#if defined(__SSE2__)
  return classifyLineVector(p);
#else
  return classifyLineWords(p);
#endif
}

}  // namespace settings_detail
