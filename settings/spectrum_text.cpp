#include "settings/spectrum_text.h"

#include "settings/conversions.h"

void readSpectrumText(std::string_view text, double* x, double* y, int points) {
  int i = 0;
  for (; i < points && !text.empty(); ++i) {
    std::size_t tab = text.find('\t');
    double xv = 0, yv = 0;
    std::size_t end;
    if (tab == std::string_view::npos) {
      end = text.find("\r\n");
      xv = stringToNumber(text.substr(0, end));
    } else {
      end = text.find("\r\n", tab + 1);
      xv = stringToNumber(text.substr(0, tab));
      yv = stringToNumber(text.substr(tab + 1, end == std::string_view::npos ? std::string_view::npos : end - tab - 1));
    }
    if (x) x[i] = xv;
    if (y) y[i] = yv;
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
  }
  for (; i < points; ++i) {
    if (x) x[i] = 0;
    if (y) y[i] = 0;
  }
}
