#pragma once
// The binary form of the identification's cache files: whole numbers as 64-bit words, doubles and texts in host
// byte order (a cache is never shared between machines), texts preceded by their length.
//
// A cache file is outside input. ByteReader reads bytes already in memory and checks every
// count before it takes memory for it: against the caller's bound and against what the bytes
// left can hold, so that a damaged or crafted file can never ask for more memory than its own
// size. Every double it hands out is a finite number. Once a read fails the reader stays failed.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace identification {

// Sizes of what a file may hold, computed without overflow: past the largest 64-bit count they
// stay at it.
inline std::uint64_t saturatingProduct(std::uint64_t a, std::uint64_t b) {
  std::uint64_t p = 0;
  return __builtin_mul_overflow(a, b, &p) ? std::numeric_limits<std::uint64_t>::max() : p;
}
inline std::uint64_t saturatingSum(std::initializer_list<std::uint64_t> terms) {
  std::uint64_t s = 0;
  for (std::uint64_t t : terms)
    if (__builtin_add_overflow(s, t, &s)) return std::numeric_limits<std::uint64_t>::max();
  return s;
}

class ByteWriter {
 public:
  void word(std::uint64_t v) { raw(&v, sizeof v); }
  void number(double v) { raw(&v, sizeof v); }
  void numbers(std::span<const double> v) { raw(v.data(), v.size_bytes()); }
  void text(std::string_view s) {
    word(s.size());
    raw(s.data(), s.size());
  }
  void literal(std::string_view s) { raw(s.data(), s.size()); }

  const std::string& bytes() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void raw(const void* p, std::size_t n) { out_.append(static_cast<const char*>(p), n); }
  std::string out_;
};

class ByteReader {
 public:
  static constexpr std::uint64_t kAny = std::numeric_limits<std::uint64_t>::max();

  explicit ByteReader(std::string_view bytes) : left_(bytes) {}

  // Each read returns false when the bytes end first or the value breaks its bound.
  bool word(std::uint64_t* v, std::uint64_t bound = kAny) {
    std::uint64_t w = 0;
    if (!raw(&w, sizeof w) || w > bound) return fail();
    *v = w;
    return true;
  }
  // A count of items that take at least `itemBytes` bytes each further on: at most `bound`, and
  // no more than the bytes left can hold.
  bool count(std::size_t* n, std::uint64_t bound, std::size_t itemBytes) {
    std::uint64_t w = 0;
    if (!word(&w, bound) || (itemBytes > 0 && w > left_.size() / itemBytes)) return fail();
    *n = static_cast<std::size_t>(w);
    return true;
  }
  bool number(double* v) {
    double d = 0;
    if (!raw(&d, sizeof d) || !isFinite(d)) return fail();
    *v = d;
    return true;
  }
  // `n` doubles into `*v` (resized), refused before any allocation when the bytes left are fewer.
  bool numbers(std::size_t n, std::vector<double>* v) {
    if (n > left_.size() / sizeof(double)) return fail();
    v->resize(n);
    if (!raw(v->data(), n * sizeof(double))) return fail();
    for (double d : *v)
      if (!isFinite(d)) return fail();
    return true;
  }
  // A text of at most `bound` bytes.
  bool text(std::string* s, std::uint64_t bound = kAny) {
    std::size_t n = 0;
    if (!count(&n, bound, 1)) return fail();
    s->assign(left_.data(), n);
    left_.remove_prefix(n);
    return true;
  }
  // Exactly the bytes of `expected`.
  bool literal(std::string_view expected) {
    if (left_.substr(0, expected.size()) != expected) return fail();
    left_.remove_prefix(expected.size());
    return true;
  }

  std::size_t left() const { return left_.size(); }
  bool failed() const { return failed_; }

 private:
  static bool isFinite(double d) { return std::isfinite(d); }
  bool raw(void* p, std::size_t n) {
    if (failed_ || left_.size() < n) return fail();
    if (n > 0) std::memcpy(p, left_.data(), n);
    left_.remove_prefix(n);
    return true;
  }
  bool fail() {
    failed_ = true;
    left_ = {};
    return false;
  }

  std::string_view left_;
  bool failed_ = false;
};

}  // namespace identification
