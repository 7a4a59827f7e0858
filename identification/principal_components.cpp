/*
 * Fits principal axes to training rows in double precision, projects vectors onto them and stores
 * them in binary form. fit() and read() both start by emptying the object and empty it again when
 * they return false, so the mean, the axes and the count agree whenever project() or write() uses
 * them. The axes lie end to end in one array, axis k starting at k * dims.
 */
#include "identification/principal_components.h"

#include <Eigen/Dense>
#include <algorithm>


namespace identification {

bool PrincipalComponents::fit(std::span<const float> rows, std::size_t rowCount, std::size_t dims,
                              std::size_t components) {
  *this = {};
  if (rowCount == 0 || dims == 0 || rows.size() < rowCount * dims) return false;
  using Matrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
  const Eigen::Map<const Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>> raw(
      rows.data(), static_cast<Eigen::Index>(rowCount), static_cast<Eigen::Index>(dims));
  Matrix centred = raw.cast<double>();
  const Eigen::RowVectorXd mean = centred.colwise().mean();
  centred.rowwise() -= mean;
  mean_.assign(mean.data(), mean.data() + dims);

  // Eigenvectors of the smaller of the two square matrices, largest eigenvalue last.
  const bool gram = rowCount < dims;
  // Neither product is divided by the row count: that would scale every eigenvalue alike and
  // change neither their order nor the relative floor below. For 100 rows of 1404 values the
  // solver gets a 100 x 100 matrix.
  const Eigen::MatrixXd square = gram ? Eigen::MatrixXd(centred * centred.transpose())
                                      : Eigen::MatrixXd(centred.transpose() * centred);
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(square);
  if (solver.info() != Eigen::Success) return *this = {}, false;
  const Eigen::Index size = square.rows();
  // Directions whose variance is lost in rounding are not kept: they carry nothing but noise.
  const double floor = std::max(solver.eigenvalues()[size - 1], 0.0) * 1e-12;

  for (Eigen::Index k = size - 1; k >= 0 && componentCount_ < components; --k) {
    // Negated so that a NaN eigenvalue stops the loop too. A single row centres to zeros, so its
    // eigenvalue 0 is not above the floor 0 and fit() returns false.
    if (!(solver.eigenvalues()[k] > floor)) break;
    Eigen::VectorXd axis = gram ? Eigen::VectorXd(centred.transpose() * solver.eigenvectors().col(k))
                                : Eigen::VectorXd(solver.eigenvectors().col(k));
    const double norm = axis.norm();
    if (!(norm > 0)) break;
    axis /= norm;
    axes_.insert(axes_.end(), axis.data(), axis.data() + dims);
    ++componentCount_;
  }
  return componentCount_ > 0 || (*this = {}, false);
}

namespace {

template <typename T>
std::vector<double> projectOnto(std::span<const T> x, const std::vector<double>& mean,
                                const std::vector<double>& axes, std::size_t count) {
  const std::size_t dims = mean.size();
  std::vector<double> centred(dims);
  // Values missing from a short x stay 0 here, as if equal to the mean; values past dims are
  // ignored. With mean (1, 2), axis (0.6, 0.8) and x = (2, 4), centred is (1, 2) and the
  // coordinate 2.2.
  for (std::size_t i = 0; i < dims && i < x.size(); ++i) centred[i] = static_cast<double>(x[i]) - mean[i];
  std::vector<double> out(count);
  for (std::size_t k = 0; k < count; ++k) {
    const double* axis = axes.data() + k * dims;
    double sum = 0;
    for (std::size_t i = 0; i < dims; ++i) sum += axis[i] * centred[i];
    out[k] = sum;
  }
  return out;
}

}  // namespace

std::vector<double> PrincipalComponents::project(std::span<const double> x) const {
  return projectOnto(x, mean_, axes_, componentCount_);
}

std::vector<double> PrincipalComponents::project(std::span<const float> x) const {
  return projectOnto(x, mean_, axes_, componentCount_);
}

// read() takes these four in the same order, so the two must change together.
void PrincipalComponents::write(ByteWriter& out) const {
  out.word(mean_.size());
  out.word(componentCount_);
  out.numbers(mean_);
  out.numbers(axes_);
}

bool PrincipalComponents::read(ByteReader& in, std::size_t dims, std::size_t maxComponents) {
  *this = {};
  std::uint64_t storedDims = 0;
  std::size_t count = 0;
  // Each component takes dims doubles further on.
  if (!in.word(&storedDims) || storedDims != dims || dims == 0 || !in.count(&count, maxComponents, dims * sizeof(double)) ||
      !in.numbers(dims, &mean_) || !in.numbers(count * dims, &axes_))
    return *this = {}, false;
  componentCount_ = count;
  return true;
}

}  // namespace identification
