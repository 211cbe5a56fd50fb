// The standard normal quantile.
#include "normal/normal_quantile.hpp"

#include "kernels/constants.hpp"
#include "kernels/double_range.hpp"
#include "kernels/exponential.hpp"
#include "kernels/polynomial.hpp"
#include "kernels/x87.hpp"
#include "normal/log_normal_tails.hpp"

namespace vorlanx {

namespace {

// Fixed results at the end points; the one at 1 is not the negative of the
// one at 0.
constexpr double kSquareAtZero = 1416.792837;  // result -sqrt of it at p = 0
constexpr double kQuantileAtOne = 7.941345326170997;
// Below this p the rational approximations give way to the Newton search.
constexpr double kSearchBelow = 1e-16;
// sqrt(ln 4): s = sqrt(-2 ln q) - sqrt(ln 4) vanishes at q = 0.5.
constexpr double kSqrtLogFour = 1.1774100225154747;
// Above this q the central approximation applies, at or below it the tail one.
constexpr double kCentralAbove = 0.01;

// z = s N(s)/D(s), 0.01 < q <= 0.5, a rational fit of degree 7/7 in s:
// with these coefficients within 1.2e-16 relative of the quantile (mpmath;
// the worst next to q = 0.5, where z tends to 0); highest power first.
constexpr long double kCentralN[] = {
    0.00023850990628812184, 0.007748014532123519, 0.09433047102597236, 0.5906175347671243,
    2.0524292014826053,     3.926527220876258,    3.827787912267809,   1.4756646266356057};
constexpr long double kCentralD[] = {
    0.00023846672191006805, 0.007472090148248392, 0.08675117268832777, 0.5155497927835685,
    1.6853868285749263,     3.0193046324086072,   2.757985744718407,   1.0};
// z = s P(v)/Q(v) with v = 1/s, 1e-16 <= q <= 0.01, a fit of degree 8/7
// in v: within 2e-17 relative; highest power first.
constexpr long double kTailP[] = {
    2.2366406817573622e-07, 1.4756630668977935,    2.9349133839409465,
    2.302486886454419,      0.9208235553699621,    0.1971184884114817,
    0.021322238814693088,   0.0009933095513250212, 1.3896718225467155e-05};
constexpr long double kTailQ[] = {1.0,
                                  2.152916059924272,
                                  1.8195065884540687,
                                  0.7785719242838022,
                                  0.1775558927085442,
                                  0.020255719894916695,
                                  0.000977052221781334,
                                  1.389640654034189e-05};

// Near p = 1/2 the rational forms carry the double sqrt(ln 4)'s error,
// 4.06e-17 absolute in z, which exceeds 1e-12 of z = sqrt(2 pi) (p - 1/2)
// below |p - 1/2| = 1.62e-5; there the series of Phi^-1 about 1/2 in
// u = sqrt(2 pi) (p - 1/2), p - 1/2 exact,
//   z = u + u^3/6 + 7 u^5/120 + ...,
// whose next term, 127 u^7/5040, is below 1e-26 of z.
constexpr double kSeriesBelow = 1.62e-5;
constexpr long double kSqrtTwoPi = 2.50662827463100050241576528481104525L;

// Phi^-1(1/2 + r) for |r| < kSeriesBelow.
double near_half(double r) {
  const long double u = kSqrtTwoPi * r;
  const long double u2 = u * u;
  return u + u * u2 * (1.0L / 6 + u2 * (7.0L / 120));
}

// The Newton search: ln Phi agreeing with ln p to this relative tolerance
// ends it; at most this many steps.
constexpr double kSearchTolerance = 1e-12;
constexpr int kSearchSteps = 30;
// The previous ln Phi before the first step: no test can pass against it.
constexpr double kNoPreviousTail = 0x1.fffffffffffffp511;
// The search's fallback is the quantile of this p (DBL_MIN * 100), by the
// asymptote.
constexpr double kFallbackProbability = kSmallestNormal * 1e2;

double search_fallback() { return -x87::square_root(-2 * x87::natural_log(kFallbackProbability)); }

// Newton's method for ln Phi(z) = ln p, 0 < p < 1e-16: the derivative of
// ln Phi is e^(ln phi - ln Phi).
double lower_tail_search(double p) {
  const double target = x87::natural_log(p);
  double z = -x87::square_root(-2 * target);
  double log_lower = kNoPreviousTail;
  int steps = 0;
  while (!(__builtin_fabs(log_lower - target) < __builtin_fabs(target) * kSearchTolerance)) {
    if (steps == kSearchSteps) return search_fallback();
    double log_upper, log_density;
    if (log_normal_tails(z, &log_lower, &log_upper, &log_density) != 0) return search_fallback();
    z = z - exponential(log_lower - log_density) * (log_lower - target);
    ++steps;
  }
  return steps < kSearchSteps ? z : search_fallback();
}

}  // namespace

double normal_quantile(double p) {
  if (!(p < 0 || p > 0)) return -x87::square_root(kSquareAtZero);  // 0 and NaN
  if (p == 1) return kQuantileAtOne;
  if (p < 0 || p > 1) return default_nan();  // as ln p, or ln(1 - p), of a negative number
  if (p < kSearchBelow) return lower_tail_search(p);
  const double r = p - 0.5;  // exact from p = 1/4 on
  if (__builtin_fabs(r) < kSeriesBelow) return near_half(r);
  const double q = p <= 0.5 ? p : 1 - p;
  const long double s = x87::square_root(-2 * x87::natural_log(q)) - kSqrtLogFour;
  long double z;
  if (q > kCentralAbove) {
    z = s * horner(kCentralN, s) / horner(kCentralD, s);
  } else {
    const long double v = 1 / s;
    z = s * horner(kTailP, v) / horner(kTailQ, v);
  }
  return p > 0.5 ? z : -z;
}

}  // namespace vorlanx
