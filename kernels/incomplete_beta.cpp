// I_x(a, b) from the density at x by the methods of
// kernels/incomplete_beta.hpp, on the continued fraction and the normal
// approximation of kernels/beta_fraction.hpp.
#include "kernels/incomplete_beta.hpp"

#include "kernels/beta_fraction.hpp"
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

// I_y(p, q) of one tail, (y, p, q) = (x, a, b) or (1 - x, b, a), from the
// continued fraction and the density factor D (the density at x, which is
// that of either tail's problem at its y); false where the fraction does
// not settle.
bool tail_by_fraction(double p, double q, double y, long double density_factor, long double* tail) {
  const double one_minus_y = 1.0 - y;
  const bool shifted = p < 1.0;
  const double s = shifted ? p + 1.0 : p;
  double f;
  if (!beta_continued_fraction(s, q, y, one_minus_y, kConvergenceTolerance, &f)) return false;
  if (shifted) {
    const long double shape_sum = p + static_cast<long double>(q);
    *tail = shifted_fraction_bracket(f, shape_sum, y, s, one_minus_y) * y * density_factor / p;
  } else {
    *tail = static_cast<long double>(f) * y * density_factor / s;
  }
  return true;
}

// I_x(a, b) for 0 < x < 1 from the density factor: the fraction on the tail
// that upper_tail_first chooses (the upper one as 1 - I_(1-x)(b, a)); where
// it does not settle, Paulson's approximation where that applies, else the
// fraction on the other tail (a tiny first shape makes the chosen one fail
// where y is near 1, t = y / (1 - y) huge, while the other settles at
// once); false where neither settles. The upper tail is never taken where
// 1 - x rounds to 1 (x at or below 2^-54, that far above the mean only for
// a tiny a), since its fraction in (1 - x)/x then has no terms. One call of
// the fraction serves both tails, so that it stays inline.
bool interior_value(double x, double a, double b, long double density_factor, long double* r) {
  const bool upper_formed = 1.0 - x < 1.0;
  bool upper = upper_formed && upper_tail_first(x, a, b);
  for (bool other_tail = false;; other_tail = true) {
    if (tail_by_fraction(upper ? b : a, upper ? a : b, upper ? 1.0 - x : x, density_factor, r)) {
      if (upper) *r = 1.0L - *r;
      return true;
    }
    if (other_tail) return false;
    if (paulson_applies(a, b)) {
      *r = normal_cdf(paulson_deviate(x, a, b));
      return true;
    }
    if (!upper && !upper_formed) return false;
    upper = !upper;
  }
}

int32_t domain_failure(double* result, double* density) {
  *result = -1.0;
  *density = 0.0;
  return -1;
}

}  // namespace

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
  if (!(x >= 0) || !(x <= 1) || !(a > 0) || !(b > 0)) return domain_failure(result, density);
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
      d = rounded_to_double(extended_density);
      const long double density_factor =
          log_density < kLogSmallestNormal || !is_finite(d) ? extended_density : d;
      if (!interior_value(x, a, b, density_factor, &r)) return domain_failure(result, density);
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
