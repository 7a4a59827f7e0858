/*
 * Runs the modal main window as a local, destroyed when InitInstance returns.
 */
#include "app/celvane_app.h"

#include "app/celvane_dlg.h"

CCelvaneApp theApp;

bool CCelvaneApp::InitInstance() {
  CCelvaneDlg dlg;
  dlg.DoModal();
  return false;
}
