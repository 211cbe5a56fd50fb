// The request record of the beta distribution routines, BetaDistribution,
// which carries a request (both log tails, the log density or the quantile),
// the shape parameters and every result, with the moments and the log
// density that the tails and the quantile search share.
#pragma once

#include <cstdint>

#include "kernels/beta_density.hpp"

namespace vorlanx {

struct QuadratureWork;

// Request bits of BetaDistribution::flags.
constexpr int32_t BETA_TAILS = 1;        // log_lower, log_upper (and log_density) at x
constexpr int32_t BETA_LOG_DENSITY = 2;  // log_density at x
constexpr int32_t BETA_QUANTILE = 4;     // x with P(X <= x) = p

// Owned by the caller, who clears it before the first request, sets flags,
// a, b, tolerance and x or p, and reads the results. The working fields
// carry nothing from one call to the next, except the moment cache. The
// fields are in the record's documented order; those marked "layout" are
// written and never read by the routines, and stay for that order.
struct BetaDistribution {
  int32_t flags;               // request bits; 0 is taken as BETA_TAILS and written back
  double x;                    // point of a tails or density request; quantile result
  double a;                    // first shape parameter, > 0
  double b;                    // second shape parameter, > 0
  double log_lower;            // ln P(X <= x)
  double log_upper;            // ln P(X > x)
  double log_density;          // ln of the density at x
  double tolerance;            // relative tolerance of the tails' continued fraction (raised in
                               // place to at least 5.551115123125785e-16) and of the secant test
  double cf_value;             // working: the log tail from the fraction (layout)
  double one_minus_x;          // working: 1 - x of the working problem
  double a_aux;                // working: a - 1, or the unshifted a
  double b_minus_1;            // working: b - 1 of the integrated problem
  double shape_sum;            // working: a + b
  double log_beta_ab;          // working: ln B(a, b) of the integrated problem
  double integrand_shape_sum;  // working: a + b for the integrand
  double saved_x;              // working: the caller's x during a tails evaluation
  double saved_a;              // working: the caller's a
  double saved_b;              // working: the caller's b
  double p;                    // probability of a quantile request, 0 <= p <= 1
  int32_t shifted;             // working: the continued fraction runs at a + 1
  int32_t swapped;             // working: the working problem is (1 - x, b, a)
  int32_t use_halley;          // quantile: both working shapes exceed 1
  QuadratureWork* quadrature;  // working: the integration in progress
  int32_t moments_cached;      // 1 once mean and sd are computed; they are not recomputed
  double mean;                 // a / (a + b)
  double sd;                   // sqrt(a b / (a + b)^2 / (a + b + 1))
  double lower_bound;          // raised to at least 1.491668147e-154 by the tails (layout)
  double search_tolerance;     // quantile: relative tolerance of the secant variable
  double start_value;          // quantile: the analytic start value
  double work_p;               // quantile: p, or 1 - p when reflected
  double work_a;               // quantile: a, or b when reflected
  double work_b;               // quantile: b, or a when reflected
  uint8_t clamp_side;          // quantile: 0, or 1 / 2 when the probe clamped to x_low / x_high
  uint8_t reflected;           // quantile: the working problem is (1 - p, b, a)
  double x_low;                // quantile: lower end of the search, 2.2250738585072014e-293
  double x_high;               // quantile: upper end of the search, 1 - 100 * 2^-53
  double log_p;                // quantile: ln p
  double cdf_at_x_low;         // quantile: P(X <= x_low) (layout)
  double cdf_at_x_high;        // quantile: P(X <= x_high) (layout)
};

// ln f(x) = (a - 1) ln x + (b - 1) ln(1 - x) - ln B(a, b), with ln(1 - x) by
// log_one_plus(-x) and ln B by log_beta, where that direct sum keeps its
// digits (direct_log_density_holds), else in the saddle-point form
// (kernels/beta_density.hpp), whose error does not grow with the shapes:
// beta_log_density_inside. At x = 0 the density is finite only for a = 1
// (ln b), at x = 1 only for b = 1 (ln a); every other end point gives the
// host's missing value, copied bit for bit, with status 0.
// Returns 1, *out unwritten, for x < 0, x > 1, a <= 0, b <= 0 or a NaN,
// and where the logarithm is no finite double: an infinite shape (ln B
// undefined, or ln b = inf at x = 0), a logarithm beyond the double range.
// Every other finite shape, a + b beyond DBL_MAX included, gives one,
// within max(1e-12, 4 ulps). Accuracy: docs/accuracy.md (beta_log_density
// over beta_tails.csv by size of the shapes, beta_designs.csv by region
// and beta_density_designs.csv).
int32_t beta_log_density(double x, double a, double b, double* out);

// ln f at 0 < x < 1 for finite shapes, in extended precision, with a bound
// on its error: the direct form where it keeps its digits
// (direct_log_density_holds), else the saddle-point form
// (kernels/beta_density.hpp). Where ln B comes from log_beta's extended
// form (a + b beyond DBL_MAX, the smaller shape above about 2.5e305) the
// direct terms are of that size, and the test passes the value on to the
// saddle-point form. The value may lie beyond the double range.
struct BetaLogDensity {
  long double value;
  long double error;
};
BetaLogDensity beta_log_density_inside(const BetaPoint& point, double a, double b);

// Fills mean and sd unless moments_cached is already 1.
void fill_beta_moments(BetaDistribution* record);

}  // namespace vorlanx
