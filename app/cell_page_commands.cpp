// The Cell page's click: the measured cell's picture and spectrum.

#include <algorithm>

#include "acquisition/plot_sequence.h"
#include "app/celvane_dlg.h"
#include "database/recording.h"
#include "platform/widgets/list_control.h"
#include "platform/widgets/picture_control.h"
#include "platform/widgets/prompts.h"
#include "platform/widgets/tab_control.h"
#include "formats/spectrum_file.h"

#include <QString>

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
      return;
    }
    if (file->form == celvane::SpectrumFileForm::kSpectrumText) {
      std::copy(file->x.begin(), file->x.end(), m_dFileX);
      std::copy(file->y.begin(), file->y.end(), m_dFileY);
    } else if (file->form == celvane::SpectrumFileForm::kInstrumentFile) {
      CNgsactivexctrl3& spectrometer = test5->m_pageSpectrum.m_Spectrometer;
      const std::int32_t id = spectrometer.Load(QString::fromStdString(spectrumPath));
      acquisition::Variant value;
      spectrometer.GetValue(id, "XYData", &value);
      if (value.isArray()) {
        const auto& elements = value.array();
        const std::size_t n = std::min(elements.size(), kMaxInstrumentValues);
        for (std::size_t k = 0; k < n; ++k) (k % 2 == 0 ? m_dFileX : m_dFileY)[k / 2] = elements[k].toDouble();
      }
    }
  }
  acquisition::plotSpectrum(test5->m_ctrlGraph, spectrumPath, m_dFileX, m_dFileY, CCelvaneDlg::kComparedPoints);
}
