// Handlers whose behaviour arrives with the acquisition runs, the specimen views and the
// database; until then their commands do nothing.

#include "app/celvane_dlg.h"

void CCelvaneDlg::OnBnClickedButton2() {}
void CCelvaneDlg::OnBnClickedGspectrum() {}
void CCelvaneDlg::OnBnClickedRtdspectrum() {}
void CCelvaneDlg::OnBnClickedCut() {}
void CCelvaneDlg::OnBnClickedLocation2() {}
void CCelvaneDlg::OnFileOpen32771() {}
void CCelvaneDlg::OnFileSave() {}
void CCelvaneDlg::OnTimer(int) {}
void CCelvaneDlg::OnDbSet() {}
void CCelvaneDlg::OnDbInsert() {}
void CCelvaneDlg::OnBnClickedSearch() {}
void CCelvaneDlg::OnNMClickList1() {}
void CCelvaneDlg::OnBnClickedUpdate() {}
void CCelvaneDlg::OnBnClickedDelete() {}
void Show_information::OnNMClickListInformation() {}
