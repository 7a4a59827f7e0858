#pragma once
// Savitzky-Golay smoothing (A. Savitzky and M. J. E. Golay, Anal. Chem. 36 (1964) 1627): each
// point is replaced by the value at that point of the least-squares polynomial of degree `order`
// through the `window` points around it. Points are taken as evenly spaced (index by index).
// Near the ends, where the window would leave the spectrum, the polynomial fitted to the first
// (last) `window` points is evaluated at the point's own position, so no point is left out.

#include <vector>

namespace acquisition {

// The convolution weights for the point at offset `at` (-(window-1)/2 .. +(window-1)/2, or any
// position inside the window for the ends) of a window of `window` points centred on 0, from
// the least-squares definition: w = e_at^T (A^T A)^-1 A^T with A[k][j] = k^j.
std::vector<double> savitzkyGolayWeights(int window, int order, int at);

// Smooths `y`. `window` must be odd and greater than `order`; otherwise, or when `y` is shorter
// than the window, `y` comes back unchanged.
std::vector<double> savitzkyGolay(const std::vector<double>& y, int window, int order = 2);

}  // namespace acquisition
