#pragma once
// The value passed by reference to and from the instrument control: empty, a 32-bit integer, a
// double, a wide string, or an array of such values. Spectra come back from the control as an
// array whose elements hold doubles (abscissa and intensity alternating, or intensities only).
// Variants are plain values: copying one copies its array; there is nothing to release.

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace acquisition {

class Variant {
 public:
  enum class Type { kEmpty, kInt32, kDouble, kString, kArray };

  Variant() = default;
  Variant(std::int32_t value) : type_(Type::kInt32), int_(value) {}
  Variant(double value) : type_(Type::kDouble), double_(value) {}
  Variant(QString value) : type_(Type::kString), string_(std::move(value)) {}
  Variant(const char* value) : Variant(QString::fromUtf8(value)) {}
  Variant(std::vector<Variant> items) : type_(Type::kArray), array_(std::move(items)) {}

  // An array whose elements are the doubles of `values`, in order.
  static Variant arrayOfDoubles(const std::vector<double>& values) {
    std::vector<Variant> items;
    items.reserve(values.size());
    for (double v : values) items.emplace_back(v);
    return Variant(std::move(items));
  }

  Type type() const { return type_; }
  bool isEmpty() const { return type_ == Type::kEmpty; }
  bool isArray() const { return type_ == Type::kArray; }

  // The integer held; 0 for any other type.
  std::int32_t toInt32() const { return type_ == Type::kInt32 ? int_ : 0; }
  // The double held, or the integer held widened; 0.0 for any other type.
  double toDouble() const {
    if (type_ == Type::kDouble) return double_;
    if (type_ == Type::kInt32) return int_;
    return 0.0;
  }
  // The string held; empty for any other type.
  QString toString() const { return type_ == Type::kString ? string_ : QString(); }
  // The elements of an array; an empty list for any other type.
  const std::vector<Variant>& array() const { return array_; }

  // Makes the variant empty again.
  void clear() { *this = Variant(); }

  friend bool operator==(const Variant& a, const Variant& b) {
    if (a.type_ != b.type_) return false;
    switch (a.type_) {
      case Type::kEmpty: return true;
      case Type::kInt32: return a.int_ == b.int_;
      case Type::kDouble: return a.double_ == b.double_;
      case Type::kString: return a.string_ == b.string_;
      case Type::kArray: return a.array_ == b.array_;
    }
    return false;
  }

 private:
  Type type_ = Type::kEmpty;
  std::int32_t int_ = 0;
  double double_ = 0.0;
  QString string_;
  std::vector<Variant> array_;
};

}  // namespace acquisition
