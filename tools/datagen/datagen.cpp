// Writes the data folder of the simulated specimen: the substrate signal base.txt, sixty cell
// signals rm_signal/1.txt .. 60.txt, the slide background bk1.bmp and the cell picture cell.bmp.
//
// Output is deterministic: the generator uses its own pseudo-random sequence and its own normal
// deviates (the standard library's distributions differ between implementations), so running it
// again reproduces the committed files byte for byte.
//
// Spectra: 1581 CCD pixels behind a 532.06 nm laser, wavelengths evenly spaced from 535 to
// 636 nm, Raman shift 1e7/532.06 - 1e7/lambda (about 103 to 3047 cm^-1), written with two
// decimals. Intensities are counts with one decimal, kept within 100..60000 so that "%g" writes
// them without exponent and reads them back unchanged.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "cell_types.h"
#include "formats/number_text.h"

namespace {

constexpr int kPoints = 1581;
constexpr double kLaserNm = 532.06;
constexpr double kFirstNm = 535.0;
constexpr double kLastNm = 636.0;
constexpr int kCellFiles = 60;

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // splitmix64
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  double normal() {
    const double u1 = std::max(uniform(), 1e-300);
    const double u2 = uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * 3.14159265358979323846 * u2);
  }

 private:
  std::uint64_t state_;
};

using datagen::Band;

// The CaF2 slide.
const std::vector<Band> kSubstrate = {{322, 7, 1.0}};

std::array<double, kPoints> ramanShift() {
  std::array<double, kPoints> x{};
  const double laser = 1e7 / kLaserNm;
  for (int k = 0; k < kPoints; ++k) {
    const double nm = kFirstNm + (kLastNm - kFirstNm) * k / (kPoints - 1);
    x[k] = std::round((laser - 1e7 / nm) * 100.0) / 100.0;
  }
  return x;
}

double lorentzian(double x, const Band& b, double shift) {
  const double d = (x - b.centre - shift) / (b.width / 2);
  return b.height / (1 + d * d);
}

// The slide's bands, each with a height and position jitter of its own.
void addJitteredBands(std::vector<double>& y, const std::array<double, kPoints>& x, const std::vector<Band>& bands,
                      double scale, Random& random, double jitter) {
  if (scale <= 0) return;
  for (const Band& b : bands) {
    const double amplitude = scale * std::max(0.2, 1 + 0.08 * random.normal() * jitter);
    const double shift = 1.5 * random.normal() * jitter;
    for (int k = 0; k < kPoints; ++k) y[k] += amplitude * lorentzian(x[k], b, shift);
  }
}

// One molecule's bands, all scaled by one amount.
void addGroup(std::vector<double>& y, const std::array<double, kPoints>& x, const std::vector<Band>& bands,
              double amount) {
  for (const Band& b : bands)
    for (int k = 0; k < kPoints; ++k) y[k] += amount * lorentzian(x[k], b, 0.0);
}

// The slide's weak fluorescence as the CCD sees it: rising into the green-yellow, then falling.
void addSlideFluorescence(std::vector<double>& y, const std::array<double, kPoints>& x, double level, double tilt) {
  for (int k = 0; k < kPoints; ++k) {
    const double t = (x[k] - 1700.0) / 1500.0;
    y[k] += level * (0.55 + 0.45 * std::exp(-t * t)) * (1 + tilt * t);
  }
}

// The fluorescence shape of a cell type at Raman shift `x`, about 1 at its reference point.
double fluorescenceShape(datagen::Fluorescence shape, double x) {
  using datagen::Fluorescence;
  switch (shape) {
    case Fluorescence::kFlavin: {
      const double t = (x - 600.0) / 1400.0;
      return 0.45 + 0.55 * std::exp(-t * t);
    }
    case Fluorescence::kBroad: {
      const double t = (x - 1500.0) / 1100.0;
      return 0.5 + 0.5 * std::exp(-t * t);
    }
    case Fluorescence::kChlorophyll:
      return 0.2 + std::exp((x - 2700.0) / 550.0);
    case Fluorescence::kTissue:
      return 1.0 - 0.15 * (x - 1500.0) / 1500.0;
  }
  return 1.0;
}

// Shot noise plus read noise, then rounding to the tenth of a count the text keeps.
void finish(std::vector<double>& y, Random& random) {
  for (double& v : y) {
    v += std::sqrt(std::max(v, 1.0)) * random.normal() + 4.0 * random.normal();
    v = std::clamp(std::round(v * 10.0) / 10.0, 100.0, 60000.0);
  }
}

bool writeSignal(const std::filesystem::path& file, const std::array<double, kPoints>& x,
                 const std::vector<double>& y) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  std::string text;
  for (int k = 0; k < kPoints; ++k) {
    celvane::appendGeneralText(text, static_cast<double>(static_cast<float>(x[k])));
    text += '\t';
    celvane::appendGeneralText(text, static_cast<double>(static_cast<float>(y[k])));
    text += "\r\n";
  }
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return static_cast<bool>(out);
}

std::vector<double> substrateSignal(const std::array<double, kPoints>& x, Random& random, double scale) {
  std::vector<double> y(kPoints, 0.0);
  addSlideFluorescence(y, x, 900.0 * scale, -0.1);
  addJitteredBands(y, x, kSubstrate, 7000.0 * scale, random, 0.5);
  return y;
}

// Type of a cell signal file: consecutive numbers cycle through the six types, so that even a
// plate of a few cells shows several kinds.
int typeOfFile(int number) { return (number - 1) % datagen::kCellTypes; }

// A factor around 1 whose logarithm is normal with the given spread.
double logNormal(Random& random, double spread) { return std::exp(spread * random.normal()); }

std::vector<double> cellSignal(const std::array<double, kPoints>& x, const datagen::CellType& t, Random& random) {
  std::vector<double> y = substrateSignal(x, random, 0.35);  // the laser still sees the slide
  // How much of the cell the focus holds scales every band alike.
  const double scale = t.bandScale * logNormal(random, 0.18);
  for (int g = 0; g < datagen::kGroups; ++g) {
    const double amount = t.amount[static_cast<std::size_t>(g)];
    if (amount <= 0) continue;
    addGroup(y, x, *datagen::kGroupBands[static_cast<std::size_t>(g)], scale * amount * logNormal(random, 0.12));
  }
  const double level = t.fluorescence * logNormal(random, 0.35);
  const double tilt = 0.08 * random.normal();
  for (int k = 0; k < kPoints; ++k)
    y[k] += level * fluorescenceShape(t.fluorescenceShape, x[k]) * (1 + tilt * (x[k] - 1500.0) / 1500.0);
  return y;
}

struct Rgb {
  int r, g, b;
};

bool writeBmp(const std::filesystem::path& file, int w, int h, const std::vector<Rgb>& pixels) {
  const int stride = (w * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> data(54 + static_cast<std::size_t>(stride) * h, 0);
  auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) data[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  data[0] = 'B';
  data[1] = 'M';
  put(2, static_cast<std::uint32_t>(data.size()), 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, static_cast<std::uint32_t>(w), 4);
  put(22, static_cast<std::uint32_t>(h), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, static_cast<std::uint32_t>(stride * h), 4);
  put(38, 2835, 4);  // 72 dpi
  put(42, 2835, 4);
  for (int y = 0; y < h; ++y) {  // rows bottom first
    for (int x = 0; x < w; ++x) {
      const Rgb& p = pixels[static_cast<std::size_t>(y) * w + x];
      std::uint8_t* q = data.data() + 54 + static_cast<std::size_t>(y) * stride + 3 * x;
      q[0] = static_cast<std::uint8_t>(std::clamp(p.b, 0, 255));
      q[1] = static_cast<std::uint8_t>(std::clamp(p.g, 0, 255));
      q[2] = static_cast<std::uint8_t>(std::clamp(p.r, 0, 255));
    }
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(out);
}

constexpr Rgb kSlide{226, 232, 220};

// A pale bright-field slide with a faint vignette; pixel (1, 1) is exactly the slide colour the
// plate is painted with.
std::vector<Rgb> backgroundPicture(int w, int h, Random& random) {
  std::vector<Rgb> p(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double dx = (x - w / 2.0) / w, dy = (y - h / 2.0) / h;
      const int shade = static_cast<int>(std::round(-14 * (dx * dx + dy * dy) + random.normal()));
      p[static_cast<std::size_t>(y) * w + x] = {kSlide.r + shade, kSlide.g + shade, kSlide.b + shade};
    }
  }
  p[static_cast<std::size_t>(w) + 1] = kSlide;
  return p;
}

// A cell in bright field, 34 x 20: an ellipse with a dark rim and a granular cytoplasm with a
// darker nucleus, on exact white corners (the transparent colour of the sprite).
std::vector<Rgb> cellPicture(int w, int h, Random& random) {
  std::vector<Rgb> p(static_cast<std::size_t>(w) * h, Rgb{255, 255, 255});
  const double cx = (w - 1) / 2.0, cy = (h - 1) / 2.0;
  const double a = w / 2.0 - 0.4, b = h / 2.0 - 0.4;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double u = (x - cx) / a, v = (y - cy) / b;
      const double r = std::sqrt(u * u + v * v);
      if (r > 1.0) continue;
      Rgb c;
      if (r > 0.78) {
        c = {92, 106, 86};
      } else {
        const double nu = (x - cx - 3) / 5.0, nv = (y - cy + 1) / 3.5;
        if (nu * nu + nv * nv <= 1.0) {
          c = {128, 132, 118};
        } else if (random.uniform() < 0.18) {
          c = {142, 150, 124};
        } else {
          c = {176, 186, 156};
        }
      }
      const int grain = static_cast<int>(std::round(3 * random.normal()));
      p[static_cast<std::size_t>(y) * w + x] = {c.r + grain, c.g + grain, c.b + grain};
    }
  }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path root = argc > 1 ? argv[1] : "data";
  std::error_code ec;
  std::filesystem::create_directories(root / "rm_signal", ec);
  if (ec) {
    std::cerr << "cannot create " << (root / "rm_signal") << ": " << ec.message() << '\n';
    return 1;
  }
  const std::array<double, kPoints> x = ramanShift();
  bool ok = true;

  Random substrate(0xCE17A11Eull);
  ok &= writeSignal(root / "base.txt", x, [&] {
    std::vector<double> y = substrateSignal(x, substrate, 1.0);
    finish(y, substrate);
    return y;
  }());

  for (int number = 1; number <= kCellFiles; ++number) {
    Random random(0x5EED0000ull + static_cast<std::uint64_t>(number));
    std::vector<double> y = cellSignal(x, datagen::kTypes[static_cast<std::size_t>(typeOfFile(number))], random);
    finish(y, random);
    ok &= writeSignal(root / "rm_signal" / (std::to_string(number) + ".txt"), x, y);
  }

  Random pictures(0xB17Aull);
  ok &= writeBmp(root / "bk1.bmp", 64, 48, backgroundPicture(64, 48, pictures));
  ok &= writeBmp(root / "cell.bmp", 34, 20, cellPicture(34, 20, pictures));

  if (!ok) {
    std::cerr << "writing into " << root << " failed\n";
    return 1;
  }
  std::cout << "wrote " << root << ": base.txt, rm_signal/1.txt..60.txt, bk1.bmp, cell.bmp\n";
  for (int t = 0; t < datagen::kCellTypes; ++t) {
    std::cout << "  type " << t + 1 << " (files " << t + 1 << ", " << t + 1 + datagen::kCellTypes << ", ...): "
              << datagen::kTypes[static_cast<std::size_t>(t)].name << '\n';
  }
  return 0;
}
