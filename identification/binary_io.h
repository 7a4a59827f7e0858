#pragma once
// Little helpers for the model cache's binary files: sizes as 64-bit counts, doubles and texts in
// host byte order (the cache is never shared between machines). Readers refuse a count above the
// caller's bound before allocating, so a damaged file cannot ask for unbounded memory.

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace identification::binary {

// Bound on any element count in a cache file (values, rows, bytes of a text).
inline constexpr std::size_t kMaxElements = std::size_t{1} << 28;

inline void writeSize(std::ostream& out, std::size_t n) {
  const std::uint64_t v = n;
  out.write(reinterpret_cast<const char*>(&v), sizeof v);
}
inline bool readSize(std::istream& in, std::size_t* n, std::size_t bound) {
  std::uint64_t v = 0;
  if (!in.read(reinterpret_cast<char*>(&v), sizeof v) || v > bound) return false;
  *n = static_cast<std::size_t>(v);
  return true;
}
inline void writeDouble(std::ostream& out, double v) { out.write(reinterpret_cast<const char*>(&v), sizeof v); }
inline bool readDouble(std::istream& in, double* v) {
  return static_cast<bool>(in.read(reinterpret_cast<char*>(v), sizeof *v));
}
inline void writeDoubles(std::ostream& out, const std::vector<double>& v) {
  out.write(reinterpret_cast<const char*>(v.data()), static_cast<std::streamsize>(v.size() * sizeof(double)));
}
inline bool readDoubles(std::istream& in, std::size_t n, std::vector<double>* v) {
  if (n > kMaxElements) return false;
  v->resize(n);
  return static_cast<bool>(in.read(reinterpret_cast<char*>(v->data()), static_cast<std::streamsize>(n * sizeof(double))));
}
inline void writeText(std::ostream& out, const std::string& s) {
  writeSize(out, s.size());
  out.write(s.data(), static_cast<std::streamsize>(s.size()));
}
inline bool readText(std::istream& in, std::string* s) {
  std::size_t n = 0;
  if (!readSize(in, &n, kMaxElements)) return false;
  s->resize(n);
  return static_cast<bool>(in.read(s->data(), static_cast<std::streamsize>(n)));
}

}  // namespace identification::binary
