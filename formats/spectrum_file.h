#pragma once
// Spectrum files as every part of the workstation loads them: one loadSpectrum, with the rule of
// each caller as its named options.
//
// A new file format is a reader on this floor (a file of its own, as jcamp_dx.cpp is) and one
// line in the table of forms in spectrum_file.cpp (kFormsByContent), which tells its files by
// their content.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "formats/file_bytes.h"
#include "formats/spectrum_text.h"
#include "formats/status.h"

namespace celvane {

// What a file was taken for.
enum class SpectrumFileForm {
  kSpectrumText,
  kJcampDx,
};

// How the path handed to loadSpectrum names the file.
enum class PathKind {
  kProgram,  // as the program composes paths, mapped to the host by hostPath
  kHost,     // a path of the host's file system, taken as it is
};

struct SpectrumLoadOptions {
  std::size_t maxBytes = 64u << 20;
  Oversize oversize = Oversize::kRefuse;
  // Whether LoadedSpectrum::bytes keeps the file's bytes.
  bool keepBytes = false;
  PathKind path = PathKind::kProgram;

  // The rules of the callers; the form is told by the content for every one.
  // The test spectrum of an identification: at most the first 16 MiB of the file are read.
  static SpectrumLoadOptions testSpectrum();
  // Recording ("Update"): the bytes kept, the file refused above `maxBytes`.
  static SpectrumLoadOptions recording(std::size_t maxBytes);
  // The Cell page: refused above the capacity of the `Raman` column (16 MiB less a byte).
  static SpectrumLoadOptions cellPage();
  // The batch command: a host path; at most the first 16 MiB are read.
  static SpectrumLoadOptions batchCommand();
  // The instrument's Load: refused above 64 MiB.
  static SpectrumLoadOptions instrument();
};

struct LoadedSpectrum {
  SpectrumFileForm form = SpectrumFileForm::kSpectrumText;
  // The file's bytes, with SpectrumLoadOptions::keepBytes.
  std::string bytes;
  // The points in the order of the file: abscissae (wavenumbers) and intensities, as many of
  // each.
  std::vector<double> x, y;
  // JCAMP-DX only: the ##TITLE= and the other records the reader keeps (jcamp::Spectrum).
  std::string title;
  std::vector<std::pair<std::string, std::string>> records;
};

// Loads the spectrum file `path` by `options`, in the form its content shows, whatever its name:
// JCAMP-DX when it begins with "##" (jcamp_dx.h), spectrum text otherwise
// (SpectrumTextRule::kColumns). A file that is not a spectrum is refused: one that cannot be read
// with StatusCode::kCannotRead ("Cannot open the file <path>"), one too large with kTooLarge
// ("The file <path> is larger than <n> bytes and was not read"), and any other with kMalformed,
// whose message names the file and the line where it goes wrong ("The spectrum file <path> is
// not valid JCAMP-DX: line 7: ...", "The file <path> is not a spectrum: line 3: ...") and whose
// line() is that line. Besides the rules of each form, a spectrum has at least
// kLeastSpectrumPoints points, finite values and abscissae that rise or fall throughout.
Expected<LoadedSpectrum> loadSpectrum(const std::string& path, const SpectrumLoadOptions& options);

}  // namespace celvane
