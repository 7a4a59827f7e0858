// The locate operation on the current field picture, as the window names it.

#include "acquisition/positioning.h"
#include "app/celvane_dlg.h"

void CCelvaneDlg::OnBnClickedLocation2() { acquisition::locateCells(*this, *this); }
