// I_x(a, b) from the density at x by the methods of
// kernels/incomplete_beta.hpp, on the continued fraction and the normal
// approximation of kernels/beta_fraction.hpp.
#include "kernels/incomplete_beta.hpp"

#include "kernels/beta_fraction.hpp"
#include "kernels/beta_series.hpp"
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
// Where the upper tail's fraction takes its complement x exactly.
constexpr double kComplementShift = 0x1p-40;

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
// fraction f at s (p, or p + 1 for p < 1) and the density factor D (the
// density at x, which is that of either tail's problem at its y).
long double tail_of_fraction(long double f, double p, double q, double y, double s,
                             double one_minus_y, long double density_factor) {
  if (s != p) {
    const long double shape_sum = p + static_cast<long double>(q);
    return shifted_fraction_bracket(f, shape_sum, y, s, one_minus_y) * y * density_factor / p;
  }
  return f * y * density_factor / s;
}

// 1 - y for the fraction at y = x (lower) or y = 1 - x rounded to double
// (upper), whose complement is x itself, not the double 1 - y: the
// fraction in t = y / (1 - y) moves by up to about max(a, b) times the
// relative difference |(1 - y) - x| / x (measured on random designs: 3.6e-10
// at 1e-8, 9e-14 below 1e-11). Where that product exceeds 2^-40 the
// complement is x; elsewhere 1 - y, whose difference costs less.
double complement_of(double x, double y, double a, double b, bool upper) {
  const double one_minus_y = 1.0 - y;
  if (!upper) return one_minus_y;
  const double larger = a > b ? a : b;
  return larger * __builtin_fabs(one_minus_y - x) > kComplementShift * x ? x : one_minus_y;
}

// The tail (y, p, q) = (x, a, b) or (1 - x, b, a), the upper one when
// `upper`, by the fraction: in extended precision where `extended`,
// abandoned when its pass counter reaches pass_limit, else in double (399
// passes at most); false where it does not settle.
bool tail_by_fraction(const BetaPoint& point, double a, double b, bool upper, bool extended,
                      int pass_limit, long double density_factor, long double* tail) {
  const double x = point.x;
  const double y = upper ? 1.0 - x : x;
  const double one_minus_y = complement_of(x, y, a, b, upper);
  const double p = upper ? b : a, q = upper ? a : b;
  const double s = p < 1.0 ? p + 1.0 : p;
  long double f;
  if (extended) {
    if (!beta_continued_fraction_extended(s, q, fraction_ratio(x, upper), kConvergenceTolerance,
                                          pass_limit, &f))
      return false;
  } else {
    double value;
    if (!beta_continued_fraction(s, q, y, one_minus_y, kConvergenceTolerance, &value)) return false;
    f = value;
  }
  *tail = tail_of_fraction(f, p, q, y, s, one_minus_y, density_factor);
  return true;
}

// Near the mean of two large shapes, where the fraction has not settled
// within 399 passes: the same fraction in extended precision with the
// longer cap, on the tail that upper_tail_first chooses, the upper one
// giving 1 - T where that keeps its digits, else the lower one by its own
// fraction; false where neither settles.
bool long_fraction_value(const BetaPoint& point, double a, double b, long double density_factor,
                         long double error, long double* r) {
  const bool upper = 1.0 - point.x < 1.0 && upper_tail_first(point.x, a, b);
  if (!tail_by_fraction(point, a, b, upper, true, kLongFractionPassLimit, density_factor, r))
    return false;
  if (!upper) return true;
  if (complement_holds(*r, error)) {
    *r = 1.0L - *r;
    return true;
  }
  return tail_by_fraction(point, a, b, false, true, kLongFractionPassLimit, density_factor, r);
}

// I_x(a, b) for 0 < x < 1 from the density factor: the fraction on the tail
// that upper_tail_first chooses; where it does not settle, the fraction
// with the longer cap and Paulson's approximation where those apply, else
// the fraction on the other tail
// (a tiny first shape makes the chosen one fail where y is near 1,
// t = y / (1 - y) huge, while the other settles at once); false where
// neither settles. The upper tail is never taken where 1 - x rounds to 1
// (x at or below 2^-54, that far above the mean only for a tiny a), since
// its fraction in (1 - x)/x then has no terms. The upper tail T gives the
// result as 1 - T only where that keeps its digits (complement_holds, with
// `error` the relative error of T); elsewhere the lower tail comes directly:
// from the series of a small second shape (beta_series), where it applies
// to the upper tail's problem (1 - x, b, a), else from the fraction on the
// lower tail (the chosen test takes the upper tail below the mean for a
// small b: a = 26.68, b = 2.6e-5 at x = 0.9134, with T within 8e-7 of 1),
// and where that does not settle Paulson's approximation if it applies.
// One call of the fraction serves both tails, so that it stays inline.
bool interior_value(const BetaPoint& point, double a, double b, long double density_factor,
                    long double error, long double* r) {
  const double x = point.x;
  const bool upper_formed = 1.0 - x < 1.0;
  bool upper = upper_formed && upper_tail_first(x, a, b);
  const bool extended = a >= kExtendedFractionShape || b >= kExtendedFractionShape;
  for (bool other_tail = false;; other_tail = true) {
    if (tail_by_fraction(point, a, b, upper, extended, kFractionPassLimit, density_factor, r)) {
      if (!upper) return true;
      if (complement_holds(*r, error)) {
        *r = 1.0L - *r;
        return true;
      }
      long double log_upper;
      if (small_shape_series_applies(1.0 - x, b, a) &&
          small_shape_log_tail(1.0 - x, point.log_one_minus_x, b, a, &log_upper)) {
        *r = one_minus_exponential(log_upper);
        return true;
      }
      if (!other_tail) {  // the lower tail by its own fraction
        upper = false;
        continue;
      }
    } else if (!other_tail && !paulson_applies(a, b)) {
      if (!upper && !upper_formed) return false;
      upper = !upper;
      continue;
    }
    break;
  }
  // No fraction gives the result within 399 passes: for two large shapes
  // the fraction with the longer cap; then Paulson's approximation where it
  // applies (also after an upper tail too close to 1 for the lower one).
  if (a >= kLongFractionShape && b >= kLongFractionShape &&
      long_fraction_value(point, a, b, density_factor, error, r))
    return true;
  if (!paulson_applies(a, b)) return false;
  *r = normal_cdf(paulson_deviate(x, a, b));
  return true;
}

// The log density at 0 < x < 1: the direct form, terms and sums rounded to
// double, where it keeps its digits (direct_log_density_holds), else the
// saddle-point form in extended precision (rounded holds it rounded to
// double), with a bound on its error.
struct LogDensity {
  double rounded;
  long double extended;
  long double error;
  bool direct;
};
LogDensity log_density_of(const BetaPoint& point, double a, double b, StirlingMemo* memo) {
  const double log_x_term = static_cast<double>((a - 1.0) * point.log_x);
  const long double log_y_term = (b - 1.0) * point.log_one_minus_x;
  const long double point_terms = __builtin_fabs(log_x_term) + __builtin_fabsl(log_y_term);
  if (direct_log_density_holds(direct_log_density_error(a, b, point_terms))) {
    const double log_terms = static_cast<double>(log_x_term + log_y_term);
    const long double log_b = log_beta(a, b, memo);
    const double direct = static_cast<double>(log_terms - log_b);
    const long double error = direct_log_density_error(a, b, point_terms + __builtin_fabsl(log_b));
    if (direct_log_density_holds(error)) return {direct, direct, error, true};
  }
  const long double saddle = saddle_point_log_density(point, a, b);
  return {rounded_to_double(saddle), saddle, saddle_point_error(saddle), false};
}

int32_t domain_failure(double* result, double* density) {
  *result = -1.0;
  *density = 0.0;
  return -1;
}

}  // namespace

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
    const LogDensity log_f = log_density_of(point, a, b, memo);
    const double log_density = log_f.rounded;
    const int32_t end =
        log_density < kLogSmallestNormal ? end_value_below_range(point, a, b, log_density) : -1;
    if (end >= 0) {
      r = end;
    } else {
      // The density output rounded to double, +inf beyond the double range
      // (a shape below 1 at a subnormal x). The result takes it as stored
      // where it is a normal double, and its extended value where the double
      // has lost digits or overflowed.
      const long double extended_density =
          log_f.direct ? exponential(log_density) : exponential_of_extended(log_f.extended);
      d = rounded_to_double(extended_density);
      const bool extended = log_density < kLogSmallestNormal || !is_finite(d);
      const long double density_factor = extended ? extended_density : d;
      // The tail's relative error: the density's (and its rounding to
      // double where the result takes it so) and the fraction's.
      const long double error = log_f.error + (extended ? 0.0L : kDoubleRounding) + kFractionError;
      if (!interior_value(point, a, b, density_factor, error, &r))
        return domain_failure(result, density);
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
