// The workstation's executable: sets up the toolkit and the path mapping, then runs the
// application object.

#include <QApplication>

#include "app/celvane_app.h"
#include "platform/paths.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("Celvane");
  platform::installPathMapping();
  theApp.InitInstance();
  return 0;
}
