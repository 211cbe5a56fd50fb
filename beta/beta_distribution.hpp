// The beta distribution with shape parameters a and b: one request record,
// BetaDistribution, carries a request (both log tails, the log density or
// the quantile), the parameters and every result; beta_distribution
// validates the record and runs the request.
#pragma once

#include <cstdint>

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
// log_one_plus(-x) and ln B by log_beta. At x = 0 the density is finite only
// for a = 1 (ln b), at x = 1 only for b = 1 (ln a); every other end point
// gives the host's missing value, copied bit for bit, with status 0.
// Returns 1, *out unwritten, for x < 0, x > 1, a <= 0, b <= 0 or a NaN,
// and where the logarithm is no finite double it can give: an infinite
// shape; shapes whose ln B needs log_beta's extended form (a + b beyond
// DBL_MAX, the smaller shape above about 2.5e305), where the terms cancel
// to a log density without any of their digits; a logarithm beyond the
// double range. Shapes up to 2147483647 always give a finite logarithm.
// Its error is that of the terms, the double rounding of ln B(a, b) for
// large shapes. Accuracy: docs/accuracy.md (beta_log_density over
// beta_tails.csv, by size of the shapes).
int32_t beta_log_density(double x, double a, double b, double* out);

// Runs the request of `flags` (0 becomes BETA_TAILS): BETA_TAILS before
// BETA_QUANTILE before BETA_LOG_DENSITY, exactly one of them; none of the
// three bits: status 0, nothing computed. Validation, status 1 with nothing
// written: a <= 0, b <= 0 (or NaN); with BETA_TAILS x outside [0, 1]; with
// BETA_QUANTILE p outside [0, 1].
// A tails request returns the status of beta_log_tails, a density request
// that of beta_log_density.
// Quantile: x with I_x(a, b) = p; p = 0 and p = 1 give x = 0 and x = 1.
//   Stage 1: Newton steps (Halley steps when both working shapes exceed 1)
//   on incomplete_beta for the problem with p <= 0.5 (p, a, b or 1 - p, b,
//   a), from Abramowitz and Stegun 26.2.22 turned into a beta quantile by
//   26.5.22 (both shapes above 1) or a normal approximation; converged
//   when |I - q| < 1e-7 q at the point of step i < 30, the result being the
//   point that step moved to.
//   Stage 2: a walk in unit steps (at most 30) and a secant iteration (at
//   most 30 steps) in u = -ln(-ln x) on ln I - ln(1 - I) from
//   beta_log_tails, for the caller's problem, from the start value held
//   inside [x_low, x_high]; ends when two successive u agree to 1e-7
//   relative, or the log-odds of two points agree to
//   |ln(p / (1 - p))| * tolerance, the newer point not clamped.
//   Status 1 when: p lies below P(X <= x_low) or above P(X <= x_high), or
//   the tails fail there (x = x_low or x_high); stage 1 failed and a or b
//   is below 0.001 or p above 0.9999999894632878 (x = -1); a probe failed
//   or clamped on the wrong side of p, two points agree only because the
//   newer was clamped, the secant step is undefined (two equal log-odds at
//   p = 1/2), or the secant used its 30 steps (x = the last point probed).
// Stage 1 meets p to the accuracy of incomplete_beta, stage 2 to its
// tolerances on u and on the log-odds; above p = 1/2, x carries the spacing
// of doubles near 1. Accuracy: docs/accuracy.md (beta_distribution quantile
// over beta_quantile.csv).
int32_t beta_distribution(BetaDistribution* record);

// One point of the quantile search at u: x = exp(-exp(-u)), clamped to
// [x_low, x_high], stored in record->x; then beta_log_tails. Returns 0, 1
// when the tails failed (a NaN u gives a NaN x, which they reject), 2 when
// clamped to x_low with ln P(X <= x_low) above log_p, 3 when clamped to
// x_high with ln P(X <= x_high) below log_p.
int32_t beta_probe(BetaDistribution* record, double u);

// Fills mean and sd unless moments_cached is already 1.
void fill_beta_moments(BetaDistribution* record);

}  // namespace vorlanx
