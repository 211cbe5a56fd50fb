// The inverse Gaussian distribution function.
#include "normal/inverse_gaussian.hpp"

#include "kernels/constants.hpp"
#include "kernels/double_range.hpp"
#include "kernels/error_function.hpp"
#include "kernels/exponential.hpp"
#include "kernels/x87.hpp"

namespace vorlanx {

namespace {

// Above this h, erfc(h) by its asymptotic form with the exponents merged.
constexpr double kAsymptoticAbove = 4.0;
}  // namespace

double inverse_gaussian_cdf(double x, double lambda) {
  if (!(x < 0 || x > 0)) return 0;  // 0 and NaN
  // Negative x or lambda, and NaN lambda: NaN, as their square roots give.
  if (!(x > 0 && lambda >= 0)) return default_nan();
  if (x == __builtin_inf()) return 1;  // also for lambda = 0, where h would be inf * 0
  // The limit of large shapes, a step at 1; at 1 the argument 0 * inf.
  if (lambda == __builtin_inf()) return x < 1 ? 0 : x > 1 ? 1 : default_nan();
  const long double r = x87::square_root(x);
  const long double s = x87::square_root(lambda);
  const long double i = 1 / r;
  const long double h = (r + i) * s * kOneOverSqrtTwo;
  long double second;  // e^(2 lambda) Phi(-sqrt(lambda/x)(x + 1))
  if (!(h > kAsymptoticAbove)) {
    second = exponential(lambda * 2.0) * error_function_complement(h) * 0.5L;
  } else {
    const long double factor = erfc_large_argument_factor(h);
    // 2 lambda in extended: it overflows the double range from DBL_MAX/2 on.
    const double exponent = rounded_to_double(lambda * 2.0L - h * h);
    second = exponent >= kLogSmallestNormal ? exponential(exponent) / h * factor * 0.5L : 0;
  }
  return normal_cdf(overflow_to_infinity((r - i) * s)) + second;
}

}  // namespace vorlanx
