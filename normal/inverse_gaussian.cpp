// The inverse Gaussian distribution function.
#include "normal/inverse_gaussian.hpp"

#include "kernels/error_function.hpp"
#include "kernels/exponential.hpp"
#include "kernels/polynomial.hpp"
#include "kernels/x87.hpp"

namespace vorlanx {

namespace {

constexpr double kInverseSqrtTwo = 0.7071067811865476;
constexpr double kInverseSqrtPi = 0.5641895835477563;
// Above this h, erfc(h) by its asymptotic form with the exponents merged.
constexpr double kAsymptoticAbove = 4.0;
}  // namespace

double inverse_gaussian_cdf(double x, double lambda) {
  if (!(x < 0 || x > 0)) return 0;  // 0 and NaN
  const long double r = x87::square_root(x);
  const long double s = x87::square_root(lambda);
  const long double i = 1 / r;
  const long double h = (r + i) * s * kInverseSqrtTwo;
  long double second;  // e^(2 lambda) Phi(-sqrt(lambda/x)(x + 1))
  if (!(h > kAsymptoticAbove)) {
    second = exponential(lambda * 2.0) * error_function_complement(h) * 0.5L;
  } else {
    const long double g = 1 / (h * h);
    const long double ratio = g * horner(kErfcAsymptoticP, g) / horner(kErfcAsymptoticQ, g);
    const double exponent = lambda * 2.0 - h * h;
    second = exponent >= kLogSmallestNormal
                 ? exponential(exponent) / h * (kInverseSqrtPi - ratio) * 0.5L
                 : 0;
  }
  return normal_cdf((r - i) * s) + second;
}

}  // namespace vorlanx
