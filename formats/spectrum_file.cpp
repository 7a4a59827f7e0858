#include "formats/spectrum_file.h"

#include <string_view>

#include "formats/host_path.h"
#include "formats/jcamp_dx.h"

namespace celvane {
namespace {

// The bound of the readers that read only the start of a file: only the first 1404 lines count,
// and spectrum files are some tens of kilobytes, so this only stops a wrong pick from filling
// memory.
constexpr std::size_t kStartBytes = 16u << 20;
// The capacity of the `Raman` column on MariaDB (MEDIUMTEXT).
constexpr std::size_t kRamanColumnBytes = 16u * 1024 * 1024 - 1;

using Loaded = Expected<LoadedSpectrum>;

Loaded readJcamp(std::string_view text, const std::string& path, const SpectrumLoadOptions&) {
  jcamp::ReadResult r = jcamp::read(text);
  if (!r.ok)
    return Status::error(StatusCode::kMalformed,
                         "The spectrum file " + path + " is not valid JCAMP-DX: line " + std::to_string(r.line) + ": " +
                             r.error,
                         r.line);
  LoadedSpectrum s;
  s.form = SpectrumFileForm::kJcampDx;
  s.x = std::move(r.spectrum.x);
  s.y = std::move(r.spectrum.y);
  s.title = std::move(r.spectrum.title);
  s.records = std::move(r.spectrum.records);
  return s;
}

Loaded readText(std::string_view text, const std::string& path, const SpectrumLoadOptions& options) {
  Expected<SpectrumPoints> points = readSpectrumPoints(text, options.textRule, options.storedPoints);
  if (!points) {
    const Status& refused = points.status();
    const std::string where = refused.line() > 0 ? "line " + std::to_string(refused.line()) + ": " : "";
    return Status::error(StatusCode::kMalformed,
                         "The file " + path + " is neither JCAMP-DX nor spectrum text: " + where + refused.message(),
                         refused.line());
  }
  LoadedSpectrum s;
  s.form = SpectrumFileForm::kSpectrumText;
  s.x = std::move(points->x);
  s.y = std::move(points->y);
  return s;
}

bool anyText(std::string_view) { return true; }

// The forms told by content, tried in order: the first that recognises the text reads it.
// Spectrum text takes any text, so it comes last.
struct FormByContent {
  bool (*recognises)(std::string_view text);
  Loaded (*read)(std::string_view text, const std::string& path, const SpectrumLoadOptions& options);
};
constexpr FormByContent kFormsByContent[] = {
    {&jcamp::looksLikeJcamp, &readJcamp},
    {&anyText, &readText},
};

// The forms told by the name's last three characters.
struct FormByEnding {
  std::string_view ending;
  SpectrumFileForm form;
};
constexpr FormByEnding kFormsByEnding[] = {
    {"txt", SpectrumFileForm::kSpectrumText},
    {"ngs", SpectrumFileForm::kInstrumentFile},
};

SpectrumFileForm formByEnding(std::string_view path) {
  for (const FormByEnding& f : kFormsByEnding)
    if (path.size() >= f.ending.size() && path.substr(path.size() - f.ending.size()) == f.ending) return f.form;
  return SpectrumFileForm::kNone;
}

}  // namespace

SpectrumLoadOptions SpectrumLoadOptions::testSpectrum() {
  SpectrumLoadOptions o;
  o.recognition = FormRecognition::kByEnding;
  o.textRule = SpectrumTextRule::kStoredPoints;
  o.maxBytes = kStartBytes;
  o.oversize = Oversize::kReadTheStart;
  return o;
}

SpectrumLoadOptions SpectrumLoadOptions::recording(std::size_t maxBytes) {
  SpectrumLoadOptions o;
  o.recognition = FormRecognition::kByEnding;
  o.textRule = SpectrumTextRule::kStoredPoints;
  o.storedPoints = 0;
  o.maxBytes = maxBytes;
  o.keepBytes = true;
  return o;
}

SpectrumLoadOptions SpectrumLoadOptions::cellPage() {
  SpectrumLoadOptions o;
  o.recognition = FormRecognition::kByEnding;
  o.textRule = SpectrumTextRule::kStoredPoints;
  o.maxBytes = kRamanColumnBytes;
  return o;
}

SpectrumLoadOptions SpectrumLoadOptions::batchCommand() {
  SpectrumLoadOptions o = testSpectrum();
  o.recognition = FormRecognition::kAlwaysText;
  o.path = PathKind::kHost;
  return o;
}

SpectrumLoadOptions SpectrumLoadOptions::instrument() { return SpectrumLoadOptions(); }

Expected<LoadedSpectrum> loadSpectrum(const std::string& path, const SpectrumLoadOptions& options) {
  if (options.recognition == FormRecognition::kByEnding) {
    const SpectrumFileForm form = formByEnding(path);
    if (form != SpectrumFileForm::kSpectrumText) {
      LoadedSpectrum named;
      named.form = form;
      return named;
    }
  }
  Expected<std::string> bytes =
      readFileBytes(options.path == PathKind::kHost ? path : hostPath(path), options.maxBytes, options.oversize);
  if (!bytes) return Status::error(bytes.status().code(), fileFailureMessage(bytes.status().code(), path, options.maxBytes));
  const std::string_view text = *bytes;
  Loaded loaded = Status::error(StatusCode::kFailed, "no reader");
  if (options.recognition == FormRecognition::kByContent) {
    for (const FormByContent& f : kFormsByContent) {
      if (f.recognises(text)) {
        loaded = f.read(text, path, options);
        break;
      }
    }
  } else {
    loaded = readText(text, path, options);
  }
  if (loaded && options.keepBytes) loaded->bytes = std::move(*bytes);
  return loaded;
}

}  // namespace celvane
