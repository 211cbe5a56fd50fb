// I_x(a, b) by the continued fraction of Abramowitz and Stegun 26.5.9 in
// t = y / (1 - y), on the tail that lies on the near side of the mean:
//   I_y(s, q) = y^s (1 - y)^(q-1) / (s B(s, q)) * 1 / (1 + d1 / (1 + d2 / (1 + ...)))
//   d(2m+1) = -(s + m)(q - m - 1) / ((s + 2m)(s + 2m + 1)) t
//   d(2m)   = m (s + q + m - 1) / ((s + 2m - 1)(s + 2m)) t
// with s = p + 1 and the recurrence I_y(p, q) = I_y(p + 1, q) + y^p (1-y)^q / (p B(p, q))
// when p < 1. The convergents come from the forward recurrence, rescaled by
// powers of two whenever the last denominator's exponent leaves +-354. When
// the fraction does not settle within 399 passes and both parameters are
// large, Paulson's cube-root normal approximation to the F distribution
// (Abramowitz and Stegun 26.6.15) takes over.
#include "kernels/incomplete_beta.hpp"

#include "kernels/constants.hpp"
#include "kernels/double_range.hpp"
#include "kernels/error_function.hpp"
#include "kernels/exponential.hpp"
#include "kernels/log_gamma.hpp"
#include "kernels/x87.hpp"

namespace vorlanx {

namespace {

// 2^-50 and two units in the last place.
constexpr double kConvergenceTolerance = 0x1.0000000000002p-50;
constexpr int32_t kRescaleLimit = 354;
constexpr double kSmallestUnscaled = 0x1p-355;  // 2^(-kRescaleLimit - 1)
constexpr double kLargestUnscaled = 0x1p354;    // 2^kRescaleLimit
constexpr double kZeroDenominatorApproximant = kLargestDouble;
constexpr int kPassLimit = 400;  // value of the pass counter that abandons the fraction
constexpr double kFallbackLarge = 5000.0;
constexpr double kFallbackSmall = 100.0;
constexpr double kOneThird = 0.3333333333333333;
constexpr double kOneNinth = 0.1111111111111111;

// The end value for a log density L below the double range: 1 where x lies
// above the mean a / (a + b), 0 at or below it, provided the tail between x
// and that end is below about 2^-1021, so that the end value is the result
// within rounding; -1 where it is not. Below the mean
//   I_x(a, b) = D x (1 - x) / a * 2F1(a + b, 1; a + 1; x)
// (Abramowitz and Stegun 26.5.23 with 15.3.3, D the density), whose term
// ratios x (a + b + n) / (a + 1 + n) stay below max(a / (a + 1), x), so that
// I_x(a, b) <= D x (1 + 1/a); above it, 1 - I_x(a, b) <= D (1 - x)(1 + 1/b).
// With c the shape of the end and w the distance of x from it, the tail is
// below 2 D whenever c >= 1; for c < 1 it is below 2 D w / c, which the test
// L + ln w - ln c < ln DBL_MIN keeps small. The test fails for tiny shapes,
// whose density is tiny everywhere while their mass sits at both ends.
int32_t end_value_below_range(const BetaPoint& point, double a, double b, double log_density) {
  const bool above_mean = point.x > a / (a + b);
  const double c = above_mean ? b : a;
  if (c < 1.0) {
    const long double log_w = above_mean ? point.log_one_minus_x : point.log_x;
    if (!(log_density + log_w - x87::natural_log(c) < kLogSmallestNormal)) return -1;
  }
  return above_mean ? 1 : 0;
}

}  // namespace

bool beta_continued_fraction(double s, double q, double y, double one_minus_y, double tolerance,
                             double* value) {
  const double r = one_minus_y / y;
  const double two_r = 2.0 * r;
  // Running values of the partial numerators (additions only).
  double g_alpha = s - q;
  double n_alpha = (q - 1.0) * -s;
  double d_alpha = (s + 1.0) * s * r;
  double e = two_r * s;
  double g_beta = s + q;
  double n_beta = s + q;
  // Convergents A/B: A(-1) = 0, A(0) = 1, B(-1) = 1, B(0) = 1.
  double a_prev = 0.0, a_last = 1.0, b_prev = 1.0, b_last = 1.0;
  double f = 1.0, f_prev = 0.0;
  for (int pass = 1;;) {
    if (!(__builtin_fabs(f - f_prev) >= f * tolerance)) break;
    const double alpha = n_alpha / d_alpha;
    g_alpha += 2.0;
    n_alpha += g_alpha;
    const double d_beta = e + two_r + d_alpha;
    e = (e + two_r) + two_r;
    d_alpha = d_beta + e;
    const double beta = n_beta / d_beta;
    g_beta += 2.0;
    n_beta += g_beta;

    const double a_odd = a_last + alpha * a_prev;
    const double b_odd = b_last + alpha * b_prev;
    const double a_even = a_odd + beta * a_last;
    const double b_even = b_odd + beta * b_last;
    a_prev = a_odd;
    b_prev = b_odd;
    a_last = a_even;
    b_last = b_even;

    f_prev = f;
    // The exponent e of B = m 2^e (0.5 <= |m| < 1) lies within +-354 exactly
    // where 2^-355 <= |B| < 2^354: a comparison on most passes, the split
    // only outside (where a NaN or an infinity gives e = 0).
    const double magnitude = __builtin_fabs(b_last);
    if (__builtin_expect(!(magnitude >= kSmallestUnscaled && magnitude < kLargestUnscaled), 0) &&
        b_last != 0.0) {
      int32_t exponent;
      const double mantissa = static_cast<double>(split_exponent(b_last, &exponent));
      if (exponent > kRescaleLimit || exponent < -kRescaleLimit) {
        const long double shift = -exponent;
        a_prev = static_cast<double>(x87::scale(a_prev, shift));
        a_last = static_cast<double>(x87::scale(a_last, shift));
        b_prev = static_cast<double>(x87::scale(b_prev, shift));
        b_last = mantissa;
      }
    }
    f = b_last == 0.0 ? kZeroDenominatorApproximant : a_last / b_last;
    if (++pass == kPassLimit) return false;
  }
  *value = f;
  return true;
}

BetaPoint beta_point(double x) {
  // Quiet comparisons: x may be a NaN.
  if (!__builtin_isgreater(x, 0.0) || !__builtin_isless(x, 1.0)) return {x, 0.0L, 0.0L};
  return {x, x87::natural_log(x), log_one_plus(-x)};
}

int32_t incomplete_beta(double x, double a, double b, double* result, double* density) {
  return incomplete_beta(beta_point(x), a, b, nullptr, result, density);
}

int32_t incomplete_beta(const BetaPoint& point, double a, double b, StirlingMemo* memo,
                        double* result, double* density) {
  const double x = point.x;
  if (a > kBetaParameterLimit || b > kBetaParameterLimit) return 1;
  if (!(x >= 0) || !(x <= 1) || !(a > 0) || !(b > 0)) {
    *result = -1.0;
    *density = 0.0;
    return -1;
  }
  long double r = 0.0L;
  double d = 0.0;
  if (x == 0 || x == 1) {
    r = x;
  } else {
    const double log_x_term = static_cast<double>((a - 1.0) * point.log_x);
    const double log_terms = static_cast<double>(log_x_term + (b - 1.0) * point.log_one_minus_x);
    const double log_density = static_cast<double>(log_terms - log_beta(a, b, memo));
    const int32_t end =
        log_density < kLogSmallestNormal ? end_value_below_range(point, a, b, log_density) : -1;
    if (end >= 0) {
      r = end;
    } else {
      // The density output rounded to double, +inf beyond the double range
      // (a shape below 1 at a subnormal x). The result takes it as stored
      // where it is a normal double, and its extended value where the double
      // has lost digits or overflowed.
      const long double extended_density = exponential(log_density);
      d = __builtin_isless(extended_density, kDoubleOverflowThreshold)
              ? static_cast<double>(extended_density)
              : __builtin_inf();
      const long double density_factor =
          log_density < kLogSmallestNormal || !is_finite(d) ? extended_density : d;
      // The complement when x lies more than two standard deviations above
      // the mean, or above the mean by the simpler test; never where 1 - x
      // rounds to 1 (x at or below 2^-54, that far above the mean only for
      // a tiny a), since the fraction in (1 - x)/x then has no terms. Where
      // (a + b) x <= a the first test fails whatever the square root
      // (a + 2 sqrt(...) >= a), which is then not formed.
      const double spread = (a + b) * x;
      const bool complement =
          1.0 - x < 1.0 &&
          ((spread > a &&
            spread > a + 2.0 * static_cast<double>(x87::square_root(a * b / (a + b + 1.0)))) ||
           spread + 6.0 * x > a + 3.0);
      const double p = complement ? b : a;
      const double q = complement ? a : b;
      const double y = complement ? 1.0 - x : x;
      const double one_minus_y = 1.0 - y;
      const bool shifted = p < 1.0;
      const double s = shifted ? p + 1.0 : p;
      double f;
      if (beta_continued_fraction(s, q, y, one_minus_y, kConvergenceTolerance, &f)) {
        if (shifted) {
          // s - 1 and s + q - 1 are p and p + q: taken from p itself, since
          // s = p + 1 in double has lost the low digits of a small p.
          r = ((p + static_cast<long double>(q)) * f * y / s + one_minus_y) * y * density_factor /
              p;
        } else {
          r = static_cast<long double>(f) * y * density_factor / s;
        }
        if (complement) r = 1.0L - r;
      } else if ((a > kFallbackLarge && b > kFallbackSmall) ||
                 (b > kFallbackLarge && a > kFallbackSmall)) {
        const double w = static_cast<double>(power(b * x / (a * (1.0 - x)), kOneThird));
        const double u = kOneNinth / b;
        const double v = kOneNinth / a;
        const double z =
            ((1.0 - u) * w - (1.0 - v)) / static_cast<double>(x87::square_root(w * w * u + v));
        r = normal_cdf(z);
      } else {
        *result = -1.0;
        *density = 0.0;
        return -1;
      }
    }
  }
  // Quiet comparisons, so that a NaN raises nothing under a trapping word.
  if (!__builtin_isgreaterequal(r, 0.0L)) r = 0.0L;
  if (__builtin_isgreaterequal(r, 1.0L)) r = 1.0L;
  *result = static_cast<double>(r);
  *density = d;
  return 0;
}

}  // namespace vorlanx
