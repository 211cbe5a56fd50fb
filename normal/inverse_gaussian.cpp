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
// Where the form with 2 lambda - h^2 and the one with the exact merged
// exponent differ by more than this part of F, the library's bound, the
// first has lost digits to h^2's rounding; where they agree to it, the
// first stands.
constexpr long double kFormsAgree = 1e-12L;

// The second term e^(2 lambda) erfc(h)/2 = e^m / h (1/sqrt(pi) - R)/2 from
// its merged exponent m and erfc's large-argument factor; 0 once m lies
// below ln DBL_MIN.
long double merged_second_term(double exponent, long double h, long double factor) {
  return exponent >= kLogSmallestNormal ? exponential(exponent) / h * factor * 0.5L : 0;
}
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
  if (!(h > kAsymptoticAbove)) {
    // e^(2 lambda) Phi(-sqrt(lambda/x)(x + 1)) as it stands.
    const long double second = exponential(lambda * 2.0) * error_function_complement(h) * 0.5L;
    return normal_cdf(overflow_to_infinity((r - i) * s)) + second;
  }
  const long double factor = erfc_large_argument_factor(h);
  // The merged exponent as 2 lambda - h^2 (2 lambda in extended: it
  // overflows the double range from DBL_MAX/2 on), which carries h^2's
  // rounding, and the first term's argument as (r - i) s.
  const long double form = normal_cdf(overflow_to_infinity((r - i) * s)) +
                           merged_second_term(rounded_to_double(lambda * 2.0L - h * h), h, factor);
  // Exactly rearranged: w = sqrt(lambda/x) (x - 1) = (x - 1) s / r, x - 1
  // exact, and 2 lambda - h^2 = -w^2/2.
  const long double w = (x - 1.0L) / r * s;
  const long double exact = normal_cdf(overflow_to_infinity(w)) +
                            merged_second_term(rounded_to_double(-0.5L * w * w), h, factor);
  return __builtin_fabsl(form - exact) > kFormsAgree * exact ? exact : form;
}

}  // namespace vorlanx
