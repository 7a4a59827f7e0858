// The workstation's executable: sets up the toolkit and the path mapping, checks the files the
// workstation needs, then runs the application object.

#include <QApplication>
#include <clocale>
#include <cstdlib>
#include <iostream>

#include "app/celvane_app.h"
#include "app/startup_checks.h"
#include "app/host_hooks.h"
#include "platform/widgets/paths.h"
#include "platform/widgets/prompts.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // The toolkit has set the C library's locale from the desktop's language; the workstation's
  // own number texts do not depend on it, and this keeps any C library formatting in drivers and
  // libraries on the decimal point as well.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName("Celvane");
  InstallHostHooks();
  if (std::string problem = CheckWorkstationFiles(); !problem.empty()) {
    std::cerr << problem << std::endl;
    // A script or test that starts the workstation with no one to answer a box sets
    // CELVANE_NO_MESSAGE_BOXES: the problem then goes to the error stream only.
    if (!std::getenv("CELVANE_NO_MESSAGE_BOXES"))
      platform::prompts().messageBox(nullptr, {problem, "Celvane", platform::MessageIcon::Error});
    return 1;
  }
  theApp.InitInstance();
  return 0;
}
