// Handlers whose behaviour arrives with the acquisition runs, the specimen views and the
// database; until then their commands do nothing.

#include "app/celvane_dlg.h"

void CCelvaneDlg::OnDbSet() {}
void CCelvaneDlg::OnDbInsert() {}
void CCelvaneDlg::OnBnClickedSearch() {}
void CCelvaneDlg::OnNMClickList1() {}
void CCelvaneDlg::OnBnClickedUpdate() {}
void CCelvaneDlg::OnBnClickedDelete() {}
void CCelvaneDlg::OnBnClickedUpdate2() {}
void CCelvaneDlg::OnAnalysisFiltration() {}
void Show_information::OnNMClickListInformation() {}
