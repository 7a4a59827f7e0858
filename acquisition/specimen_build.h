#pragma once
// Building a new simulated specimen, as "  Video    start" does.

#include "acquisition/workflow_data.h"
#include "acquisition/workflow_host.h"

namespace acquisition {

// The slide: 6000 x 1500 pixels.
inline constexpr int kSlideWidth = 6000;
inline constexpr int kSlideHeight = 1500;

// Seeds the C library's generator (and the spectrometer's slide) with the time in seconds, builds
// a slide of Cell_Number cells (which writes "all.bmp" in the working directory), cuts field 0 and
// saves its picture as "C://Picture//Picture-" + stamp + ".bmp", now m_strImagePath and the
// picture every positioning run starts from. Showing it is the caller's. False, with the reason
// on the status line and the specimen as it was, when the picture folder or the working directory
// cannot take the files or a picture cannot be written whole ("Prompt: cannot write NAME: REASON:
// no specimen was built").
bool buildSpecimen(WorkflowData& data, WorkflowHost& host);

}  // namespace acquisition
