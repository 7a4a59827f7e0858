// The Cell page's click: the measured cell's picture and spectrum.

#include <algorithm>

#include "acquisition/plot_sequence.h"
#include "app/celvane_dlg.h"
#include "platform/widgets/list_control.h"
#include "platform/widgets/picture_control.h"
#include "platform/widgets/prompts.h"
#include "platform/widgets/tab_control.h"
#include "formats/spectrum_file.h"

namespace {

// Columns of the list whose text is used as a file path: the cell's picture and its spectrum.
constexpr int kImageColumn = 2;
constexpr int kRamanColumn = 3;

}  // namespace

// Takes the clicked row and column from the notification and reads the paths back from the list's
// own text. A click outside columns 1 to 3 loads nothing and redraws the points kept in m_dFileX
// and m_dFileY from before.
void Show_information::OnNMClickListInformation() {
  const int row = notification().row;
  const int column = notification().column;
  if (!test5 || row < 0 || row >= m_List->itemCount()) return;

  std::string spectrumPath;
  if (column >= 1 && column <= 3) {
    test5->m_Tab1->setCurSel(0);
    test5->m_pagePicture.hide();
    const std::string image = m_List->itemText(row, kImageColumn);
    if (test5->m_pagePicture.m_Picture) test5->m_pagePicture.m_Picture->load(image);
    test5->m_Picture->load(image);

    spectrumPath = m_List->itemText(row, kRamanColumn);
    const celvane::Expected<celvane::LoadedSpectrum> file =
        celvane::loadSpectrum(spectrumPath, celvane::SpectrumLoadOptions::cellPage());
    if (!file) {
      platform::messageBox(this, file.message());
      test5->SetStatus("Prompt: " + file.message());
      // The pictures have already changed here, but the point arrays and the plot still hold the
      // previous spectrum.
      return;
    }
    // The first points in the file's order; those the file does not have are (0, 0).
    const std::size_t n = std::min<std::size_t>(file->x.size(), CCelvaneDlg::kComparedPoints);
    // copy_n returns the end of what it copied and fill zeroes from there, so no points of a
    // longer, earlier spectrum remain. If kComparedPoints is above 1000, a file of 1000 points
    // fills entries 0 to 999 and the rest become 0.
    std::fill(std::copy_n(file->x.begin(), n, m_dFileX), m_dFileX + CCelvaneDlg::kComparedPoints, 0.0);
    std::fill(std::copy_n(file->y.begin(), n, m_dFileY), m_dFileY + CCelvaneDlg::kComparedPoints, 0.0);
  }
  acquisition::plotSpectrum(test5->m_ctrlGraph, spectrumPath, m_dFileX, m_dFileY, CCelvaneDlg::kComparedPoints);
}
