#include <QApplication>

#include <gtest/gtest.h>

#include "formats/host_path.h"
#include "platform/widgets/paths.h"

int main(int argc, char** argv) {
  // Test discovery runs this program too, outside the tests' environment: without a display
  // it must still start, so fall back to the offscreen platform.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Spectrum files open through the drive mapping, as the workstation installs it.
  celvane::setHostPathMapper(&platform::toHostPath);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
