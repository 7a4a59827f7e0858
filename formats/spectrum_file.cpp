#include "formats/spectrum_file.h"

#include <string_view>

#include "formats/host_path.h"
#include "formats/jcamp_dx.h"

namespace celvane {
namespace {

// The bound of the readers that read only the start of a file: only the first 1404 points are
// compared, and spectrum files are some tens of kilobytes, so this only stops a wrong pick from
// filling memory.
constexpr std::size_t kStartBytes = 16u << 20;
// The capacity of the `Raman` column on MariaDB (MEDIUMTEXT).
constexpr std::size_t kRamanColumnBytes = 16u * 1024 * 1024 - 1;

using Loaded = Expected<LoadedSpectrum>;

Status notASpectrum(const std::string& path, int line, const std::string& why) {
  return Status::error(StatusCode::kMalformed,
                       "The file " + path + " is not a spectrum: line " + std::to_string(line) + ": " + why, line);
}

Loaded readJcamp(std::string_view text, const std::string& path) {
  jcamp::ReadResult r = jcamp::read(text);
  if (!r.ok)
    return Status::error(StatusCode::kMalformed,
                         "The spectrum file " + path + " is not valid JCAMP-DX: line " + std::to_string(r.line) + ": " +
                             r.error,
                         r.line);
  // The reader holds the table to the format's rules; a spectrum asks more of its abscissae.
  if (std::string problem = spectrumAxisProblem(r.spectrum.x); !problem.empty())
    return notASpectrum(path, r.tableLine, problem);
  LoadedSpectrum s;
  s.form = SpectrumFileForm::kJcampDx;
  s.x = std::move(r.spectrum.x);
  s.y = std::move(r.spectrum.y);
  s.title = std::move(r.spectrum.title);
  s.records = std::move(r.spectrum.records);
  return s;
}

Loaded readText(std::string_view text, const std::string& path) {
  Expected<SpectrumPoints> points = readSpectrumPoints(text, SpectrumTextRule::kColumns);
  if (!points) return notASpectrum(path, points.status().line(), points.message());
  LoadedSpectrum s;
  s.form = SpectrumFileForm::kSpectrumText;
  s.x = std::move(points->x);
  s.y = std::move(points->y);
  return s;
}

bool anyText(std::string_view) { return true; }

// The forms, told by content and tried in order: the first that recognises the text reads it.
// Spectrum text takes any text, so it comes last.
struct FormByContent {
  bool (*recognises)(std::string_view text);
  Loaded (*read)(std::string_view text, const std::string& path);
};
constexpr FormByContent kFormsByContent[] = {
    {&jcamp::looksLikeJcamp, &readJcamp},
    {&anyText, &readText},
};

}  // namespace

SpectrumLoadOptions SpectrumLoadOptions::testSpectrum() {
  SpectrumLoadOptions o;
  o.maxBytes = kStartBytes;
  o.oversize = Oversize::kReadTheStart;
  return o;
}

SpectrumLoadOptions SpectrumLoadOptions::recording(std::size_t maxBytes) {
  SpectrumLoadOptions o;
  o.maxBytes = maxBytes;
  o.keepBytes = true;
  return o;
}

SpectrumLoadOptions SpectrumLoadOptions::cellPage() {
  SpectrumLoadOptions o;
  o.maxBytes = kRamanColumnBytes;
  return o;
}

SpectrumLoadOptions SpectrumLoadOptions::batchCommand() {
  SpectrumLoadOptions o = testSpectrum();
  o.path = PathKind::kHost;
  return o;
}

SpectrumLoadOptions SpectrumLoadOptions::instrument() { return SpectrumLoadOptions(); }

Expected<LoadedSpectrum> loadSpectrum(const std::string& path, const SpectrumLoadOptions& options) {
  Expected<std::string> bytes =
      readFileBytes(options.path == PathKind::kHost ? path : hostPath(path), options.maxBytes, options.oversize);
  if (!bytes) return Status::error(bytes.status().code(), fileFailureMessage(bytes.status().code(), path, options.maxBytes));
  std::string_view text = *bytes;
  // A file read for its start only ends at its last whole line, not within one.
  if (options.oversize == Oversize::kReadTheStart && text.size() == options.maxBytes)
    text = text.substr(0, text.find_last_of("\r\n") + 1);
  for (const FormByContent& f : kFormsByContent) {
    if (!f.recognises(text)) continue;
    Loaded loaded = f.read(text, path);
    if (loaded && options.keepBytes) loaded->bytes = std::move(*bytes);
    return loaded;
  }
  return Status::error(StatusCode::kMalformed, "The file " + path + " is not a spectrum");
}

}  // namespace celvane
