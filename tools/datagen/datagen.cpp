// Writes the data folder of the simulated specimen: the substrate signal base.txt, sixty cell
// signals rm_signal/1.txt .. 60.txt, the slide background bk1.bmp and the cell picture cell.bmp.
//
// Output is deterministic: the generator uses its own pseudo-random sequence and its own normal
// deviates (the standard library's distributions differ between implementations), so running it
// again reproduces the committed files byte for byte.
// The spectra come from the model of cell_model.h, written as text whose "%g" numbers read back
// unchanged.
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

#include "cell_model.h"
#include "formats/number_text.h"

namespace {

constexpr int kCellFiles = 60;

using namespace datagen;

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
