#pragma once
// Spectrum files as every part of the workstation loads them: one loadSpectrum, with the rule of
// each caller as its named options.
//
// A new file format is a reader on this floor (a file of its own, as jcamp_dx.cpp is) and one
// line in the table of forms in spectrum_file.cpp, which tells its files by their content.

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
  // A file of the instrument control's own (".ngs"), to be read through the instrument: it is
  // neither opened nor read here.
  kInstrumentFile,
  // Not a spectrum file by its name: neither opened nor read.
  kNone,
};

// How the form of a file is told.
enum class FormRecognition {
  // By the last three characters of the name, case-sensitively: "txt" spectrum text, "ngs" an
  // instrument file, any other ending no spectrum file.
  kByEnding,
  // By the content, whatever the name: JCAMP-DX when it begins with "##", spectrum text
  // otherwise.
  kByContent,
  // Every file is spectrum text.
  kAlwaysText,
};

// How the path handed to loadSpectrum names the file.
enum class PathKind {
  kProgram,  // as the program composes paths, mapped to the host by hostPath
  kHost,     // a path of the host's file system, taken as it is
};

struct SpectrumLoadOptions {
  FormRecognition recognition = FormRecognition::kByContent;
  SpectrumTextRule textRule = SpectrumTextRule::kLines;
  // The points SpectrumTextRule::kStoredPoints reads; 0 reads none (the bytes alone are wanted).
  int storedPoints = kSpectrumTextPoints;
  std::size_t maxBytes = 64u << 20;
  Oversize oversize = Oversize::kRefuse;
  // Whether LoadedSpectrum::bytes keeps the file's bytes.
  bool keepBytes = false;
  PathKind path = PathKind::kProgram;

  // The rules of today's callers.
  // The test spectrum of an identification: by ending; spectrum text's first 1404 points, of at
  // most the first 16 MiB of the file.
  static SpectrumLoadOptions testSpectrum();
  // Recording ("Update"): by ending; a spectrum text file's bytes, refused above `maxBytes`.
  static SpectrumLoadOptions recording(std::size_t maxBytes);
  // The Cell page: by ending; the first 1404 points of a spectrum text file, refused above the
  // capacity of the `Raman` column (16 MiB less a byte).
  static SpectrumLoadOptions cellPage();
  // The batch command: any file, named by a host path, as spectrum text; the first 1404 points
  // of at most the first 16 MiB.
  static SpectrumLoadOptions batchCommand();
  // The instrument's Load: by content, JCAMP-DX or spectrum text by lines, refused above 64 MiB.
  static SpectrumLoadOptions instrument();
};

struct LoadedSpectrum {
  SpectrumFileForm form = SpectrumFileForm::kNone;
  // The file's bytes, with SpectrumLoadOptions::keepBytes.
  std::string bytes;
  // The points: abscissae (wavenumbers) and intensities, as many of each.
  std::vector<double> x, y;
  // JCAMP-DX only: the ##TITLE= and the other records the reader keeps (jcamp::Spectrum).
  std::string title;
  std::vector<std::pair<std::string, std::string>> records;
};

// Loads the spectrum file `path` by `options`. Fails with StatusCode::kCannotRead ("Cannot open
// the file <path>"), kTooLarge ("The file <path> is larger than <n> bytes and was not read") or
// kMalformed, whose message names the file and the line where it goes wrong ("The spectrum file
// <path> is not valid JCAMP-DX: line 7: ...", "The file <path> is neither JCAMP-DX nor spectrum
// text: line 3: ...") and whose line() is that line.
Expected<LoadedSpectrum> loadSpectrum(const std::string& path, const SpectrumLoadOptions& options);

}  // namespace celvane
