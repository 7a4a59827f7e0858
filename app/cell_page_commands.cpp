// The Cell page's click: the measured cell's picture and spectrum.

#include "acquisition/plot_sequence.h"
#include "app/celvane_dlg.h"
#include "platform/widgets/list_control.h"
#include "platform/widgets/picture_control.h"
#include "platform/widgets/prompts.h"
#include "platform/widgets/tab_control.h"
#include "formats/spectrum_file.h"

namespace {

constexpr int kImageColumn = 2;
constexpr int kRamanColumn = 3;

}  // namespace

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
      return;
    }
    // Every point, in the file's order, as the acquisition drew it.
    m_dFileX = file->x;
    m_dFileY = file->y;
  }
  acquisition::plotSpectrum(test5->m_ctrlGraph, spectrumPath, m_dFileX.data(), m_dFileY.data(),
                            static_cast<int>(m_dFileX.size()));
}
