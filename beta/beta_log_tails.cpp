// The methods of beta_log_tails (beta/beta_log_tails.hpp), each a stage
// that starts from the caller's problem (saved_x, saved_a, saved_b).
#include "beta/beta_log_tails.hpp"

#include "beta/trapezoid.hpp"
#include "kernels/beta_density.hpp"
#include "kernels/beta_fraction.hpp"
#include "kernels/beta_series.hpp"
#include "kernels/constants.hpp"
#include "kernels/double_range.hpp"
#include "kernels/exponential.hpp"
#include "kernels/incomplete_beta.hpp"
#include "kernels/log_gamma.hpp"
#include "kernels/log_scale.hpp"
#include "kernels/x87.hpp"
#include "normal/log_normal_tails.hpp"

namespace vorlanx {

namespace {

constexpr double kMinLowerBound = 1.491668147e-154;

// The integration of the beta-prime density: relative tolerance, halving
// passes, scale base e, centre 1.1 x' on the s axis, initial step, and the
// initial scale exponent (the integrand raises it at its first value).
constexpr double kIntegrationTolerance = 1e-13;
constexpr int32_t kIntegrationHalvings = 10;
constexpr double kIntegrationBase = 2.718281828459045;
constexpr double kCentreFactor = 1.1;
constexpr double kInitialStep = 1.0;
constexpr int32_t kInitialExponent = -2147483647;

// The working problem (x, a, b) becomes the caller's.
void restore_caller_values(BetaDistribution* r) {
  r->x = r->saved_x;
  r->a = r->saved_a;
  r->b = r->saved_b;
}

// Exchanges the working problem (x, a, b) for (1 - x, b, a); one_minus_x
// then holds the caller's x.
void swap_problem(BetaDistribution* r) {
  const double a = r->a;
  r->a = r->b;
  r->b = a;
  const double x = r->x;
  r->x = r->one_minus_x;
  r->one_minus_x = x;
  r->swapped = 1;
}

// Stores a directly computed log tail, the upper one when `upper`, and the
// other as ln(1 - e^L).
void store_tails(BetaDistribution* r, double log_tail, bool upper) {
  if (log_tail > 0.0) log_tail = 0.0;  // a tail of nearly 1, rounded above it
  const double other = log_one_minus_exp(log_tail);
  r->log_lower = upper ? other : log_tail;
  r->log_upper = upper ? log_tail : other;
}

// Method 1: the continued fraction for the upper tail (the working problem
// (1 - x, b, a)) or the lower one, at a + 1 where the working a is below 1,
// abandoned when its pass counter reaches pass_limit: in double up to 399
// passes for shapes below kExtendedFractionShape, otherwise in extended
// precision. True with the tail's log in *log_tail (and cf_value); false
// where the fraction does not settle or its approximant is a NaN. swapped
// and shifted are clear on return.
bool fraction_log_tail(BetaDistribution* r, bool upper, int pass_limit, double* log_tail) {
  restore_caller_values(r);
  r->swapped = 0;
  r->one_minus_x = 1.0 - r->x;
  r->shape_sum = r->a + r->b;
  if (upper) swap_problem(r);
  r->shifted = r->a < 1.0;
  if (r->shifted) {
    r->a_aux = r->a;
    r->a = r->a + 1.0;
  }
  long double f;
  bool settled;
  if (pass_limit > kFractionPassLimit || r->a >= kExtendedFractionShape ||
      r->b >= kExtendedFractionShape) {
    settled = beta_continued_fraction_extended(r->a, r->b, fraction_ratio(r->saved_x, upper),
                                               r->tolerance, pass_limit, &f) &&
              !__builtin_isnan(f);
  } else {
    double fraction;
    settled = beta_continued_fraction(r->a, r->b, r->x, r->one_minus_x, r->tolerance, &fraction) &&
              fraction == fraction;
    f = fraction;
  }
  if (settled) {
    // I_x(A, B) = x^A (1 - x)^(B-1) / (A B(A, B)) f = x density K at the
    // working x, A and B; with the shift, K from the bracket of the
    // recurrence and the unshifted a.
    const long double k =
        r->shifted
            ? shifted_fraction_bracket(f, r->x, r->shape_sum, r->a, r->one_minus_x) / r->a_aux
            : f / r->a;
    *log_tail = static_cast<double>(x87::natural_log(r->x) + r->log_density + x87::natural_log(k));
    r->cf_value = *log_tail;
  }
  r->swapped = 0;
  r->shifted = 0;
  return settled;
}

// Stores the tails from the log L of a tail computed directly, the upper
// one when `upper`, whose absolute error is at most `error`; status 0, or 1
// where the smaller tail is out of reach. Where L is the larger tail
// (e^L > 1/2) and the other, ln(1 - e^L), would not keep its digits
// (complement_holds), the smaller comes directly: from the series of a
// small first shape of the tail's problem (x, a, b) or (1 - x, b, a)
// (beta_series), which gives both, or else from the fraction on the other
// tail, unless `other_tried` says that it failed already.
int32_t store_tails_directly(BetaDistribution* r, const BetaPoint& point, double log_tail,
                             bool upper, long double error, bool other_tried) {
  if (log_tail <= -kLn2 || complement_holds(exponential(log_tail), error)) {
    store_tails(r, log_tail, upper);
    return 0;
  }
  const double a = r->saved_a, b = r->saved_b;
  const double z = upper ? 1.0 - point.x : point.x;
  const double p = upper ? b : a, q = upper ? a : b;
  long double log_larger;
  if (small_shape_series_applies(z, p, q) &&
      small_shape_log_tail(z, upper ? point.log_one_minus_x : point.log_x, p, q, &log_larger)) {
    if (log_larger > 0.0L) log_larger = 0.0L;
    const double smaller = static_cast<double>(x87::natural_log(one_minus_exponential(log_larger)));
    r->log_lower = upper ? smaller : static_cast<double>(log_larger);
    r->log_upper = upper ? static_cast<double>(log_larger) : smaller;
    return 0;
  }
  double log_other;
  if (other_tried || !fraction_log_tail(r, !upper, kFractionPassLimit, &log_other)) return 1;
  store_tails(r, log_other, !upper);
  return 0;
}

// The work record of method 2 for the working problem: the half line
// [(1 - x)/x, inf) of the beta-prime density, scaled values in base e.
void start_integration(BetaDistribution* r, QuadratureWork* work) {
  work->user = r;
  work->integrand = beta_prime_integrand;
  work->range_kind = kRangeHalfLine;
  work->lower = r->one_minus_x / r->x;
  work->tolerance = kIntegrationTolerance;
  work->test_kind = kTestRelative;
  work->overflow = 0;
  work->max_halvings = kIntegrationHalvings;
  work->scale_base = kIntegrationBase;
  work->log_scaled = 1;
  work->centre = r->x * kCentreFactor;
  work->initial_step = kInitialStep;
  work->sum_exponent = work->exponent = kInitialExponent;
}

// Method 2: the integral of the beta-prime density, for the tail on the
// side of x that holds the mean (the larger one): the working problem is
// (1 - x, b, a) below the mean. True with the tails stored; false where
// the integration fails. swapped tells which tail was integrated.
bool tails_by_integration(BetaDistribution* r) {
  restore_caller_values(r);
  r->swapped = 0;
  QuadratureWork work{};
  r->integrand_shape_sum = r->a + r->b;
  r->one_minus_x = 1.0 - r->x;
  if (r->x < r->a / (r->a + r->b)) swap_problem(r);
  r->a_aux = r->a - 1.0;
  r->b_minus_1 = r->b - 1.0;
  r->quadrature = &work;
  r->log_beta_ab = static_cast<double>(log_beta(r->a, r->b));
  start_integration(r, &work);
  double integral;
  const int32_t integrated = trapezoid_integrate(&work, &integral);
  r->quadrature = nullptr;  // the work record ends with this frame
  if (integrated != 0) return false;
  // The base is e: the exponent adds to the natural logarithm.
  const double log_tail =
      static_cast<double>(x87::natural_log(integral) + static_cast<long double>(work.exponent));
  store_tails(r, log_tail, r->swapped != 0);
  return true;
}

// The methods in turn for the caller's problem, once it has passed the
// checks; the status of beta_log_tails.
int32_t tails_of_caller_problem(BetaDistribution* r) {
  const double x = r->saved_x, a = r->saved_a, b = r->saved_b;
  if (a > kBetaParameterLimit || b > kBetaParameterLimit) return 1;
  if (!(x >= 0.0) || !(x <= 1.0) || !(a > 0.0) || !(b > 0.0)) return 1;
  // At the ends the density has a finite logarithm only for a = 1 (x = 0)
  // and b = 1 (x = 1), and the tails are exact.
  if ((x == 0.0 && a != 1.0) || (x == 1.0 && b != 1.0)) return 1;
  if (x == 0.0 || x == 1.0) {
    beta_log_density(x, a, b, &r->log_density);
    r->log_lower = x == 0.0 ? kLogZero : 0.0;
    r->log_upper = x == 0.0 ? 0.0 : kLogZero;
    return 0;
  }
  const BetaPoint point = beta_point(x);
  const BetaLogDensity log_f = beta_log_density_inside(point, a, b);
  r->log_density = static_cast<double>(log_f.value);
  // The absolute error of a log tail from the fraction: the log density's,
  // with its rounding to double, and the fraction's relative error (its
  // tolerance and its own error).
  const long double error = log_f.error + kDoubleRounding * (__builtin_fabs(r->log_density) + 1.0) +
                            kFractionError + r->tolerance;
  const bool upper = upper_tail_first(x, a, b);
  double log_tail;
  if (fraction_log_tail(r, upper, kFractionPassLimit, &log_tail))
    return store_tails_directly(r, point, log_tail, upper, error, false);
  // Near the mean of two large shapes the fraction needs more passes: the
  // same fraction, in extended precision, with the longer cap.
  if (a >= kLongFractionShape && b >= kLongFractionShape &&
      fraction_log_tail(r, upper, kLongFractionPassLimit, &log_tail))
    return store_tails_directly(r, point, log_tail, upper, error, false);
  if (tails_by_integration(r)) return 0;
  // Method 3: Paulson's approximation for the F statistic of 2a and 2b
  // degrees of freedom, for the caller's problem.
  if (paulson_applies(a, b))
    return log_normal_tails(paulson_deviate(x, a, b), &r->log_lower, &r->log_upper,
                            &r->log_density);
  // Last, the fraction on the other tail: where a tiny shape makes the
  // chosen one fail and defeats the integration, the other may settle.
  if (!fraction_log_tail(r, !upper, kFractionPassLimit, &log_tail)) return 1;
  return store_tails_directly(r, point, log_tail, !upper, error, true);
}

}  // namespace

int32_t beta_log_tails(BetaDistribution* r) {
  fill_beta_moments(r);
  r->saved_x = r->x;
  r->saved_a = r->a;
  r->saved_b = r->b;
  if (!(r->tolerance > kFractionTolerance)) r->tolerance = kFractionTolerance;
  if (!(r->lower_bound >= kMinLowerBound)) r->lower_bound = kMinLowerBound;
  r->a_aux = r->a - 1.0;
  const int32_t status = tails_of_caller_problem(r);
  restore_caller_values(r);
  return status;
}

int32_t beta_prime_integrand(double s, void* user, double* value) {
  BetaDistribution* r = static_cast<BetaDistribution*>(user);
  QuadratureWork* w = r->quadrature;
  // The density lives on 0 < s < inf, and its logarithm needs finite
  // coefficients; elsewhere there is no value.
  if (!(s > 0.0) || !is_finite(s) || !is_finite(r->b_minus_1) ||
      !is_finite(r->integrand_shape_sum) || !is_finite(r->log_beta_ab))
    return 1;
  const long double e = r->b_minus_1 * x87::natural_log(s) -
                        r->integrand_shape_sum * log_one_plus(s) - r->log_beta_ab;
  const int32_t n = truncate_to_int32(e);
  if (w->log_scaled) {
    if (w->exponent < n) w->exponent = n;
    *value = exponential_as_double(e - w->exponent);
  } else {
    *value = exponential_as_double(e);
  }
  return 0;
}

}  // namespace vorlanx
