#pragma once
// The standard-library floors reach the host through hooks that the executable installs: image
// and specimen files open through the drive mapping (C: to the data root, Z: to /), and a
// missing input file waits for Enter on a terminal before the process ends.

#include "formats/host_path.h"
#include "platform/widgets/paths.h"
#include "platform/widgets/terminal.h"
#include "specimen/console.h"

inline void InstallHostHooks() {
  celvane::setHostPathMapper(&platform::toHostPath);
  celvane::setAcknowledgementHandler(&platform::acknowledgeOnTerminal);
}
