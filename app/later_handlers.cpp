// Handlers whose behaviour arrives with the acquisition runs, the specimen views and the
// database; until then their commands do nothing.

#include "app/celvane_dlg.h"

void CCelvaneDlg::OnBnClickedUpdate2() {}
void CCelvaneDlg::OnAnalysisFiltration() {}
