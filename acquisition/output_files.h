#pragma once
// Naming and guarding the files an acquisition writes: the time stamp of their names, a stamp
// that names no file already on disk, and a check that a folder can take a new file before a
// step starts writing (the image and signal writers end the process when a file cannot be
// created, which would lose the positions and counters of the run).
//
// Paths are the program's Windows paths (see platform/paths.h).

#include <string>
#include <vector>

#include "platform/widgets/clock.h"

namespace acquisition {

// The folders of the files the runs write, and the beginnings of the files' names.
inline constexpr const char* kPictureFolder = "C://Picture";
inline constexpr const char* kSpectrumFolder = "C://Spectrum";
inline constexpr const char* kMarkFolder = "C://Mark";
inline constexpr const char* kPicturePrefix = "C://Picture//Picture-";
inline constexpr const char* kSpectrumPrefix = "C://Spectrum//";
inline constexpr const char* kMarkPrefix = "C://Mark//Mark-";

// The stamp of a file name: hour, minute and second of `time`, "%d-%d-%d", no leading zeros
// (13:05:07 gives "13-5-7").
std::string timeStamp(const platform::TimeOfDay& time);
// The stamp of the installed clock's current UTC time of day.
std::string currentTimeStamp();

// One kind of stamped file: prefix + stamp + suffix, e.g. {"C://Spectrum//", ".txt"}.
struct StampedName {
  std::string prefix;
  std::string suffix;
  std::string with(const std::string& stamp) const { return prefix + stamp + suffix; }
};

// The stamp carries no date, so the same time of day on another day (or a second step within
// the same second) would name a file that is already there. Returns `stamp` when none of the
// `names` built with it exists, otherwise the first of stamp + "_2", stamp + "_3", ... that
// names no existing file for any of them, so that files written together keep one stamp.
std::string unusedStamp(const std::string& stamp, const std::vector<StampedName>& names);

// Creates `folder` when it does not exist and tells whether a new file can be created in it
// (by creating and removing a probe file).
bool ensureWritableFolder(const std::string& folder);

// Removes a file a run has written (the spectrum of a step whose picture could not be written).
void removeWrittenFile(const std::string& path);

// "Prompt: cannot write to FOLDER: CONSEQUENCE" for the status line.
std::string cannotWriteMessage(const std::string& folder, const std::string& consequence);

}  // namespace acquisition
