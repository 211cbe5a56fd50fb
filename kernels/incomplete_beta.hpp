// The regularized incomplete beta function I_x(a, b) with the beta density.
// Accuracy: docs/accuracy.md (the rows of incomplete_beta.csv,
// incomplete_beta_fallback.csv, binomial_tails.csv and, by region of the
// shapes, beta_designs.csv).
#pragma once

#include <cstdint>

#include "kernels/beta_density.hpp"
#include "kernels/log_gamma.hpp"

namespace vorlanx {

constexpr double kBetaParameterLimit = 2147483647.0;

// I_x(a, b) = integral from 0 to x of t^(a-1) (1-t)^(b-1) dt / B(a, b).
//   x = 0, x = 1: 0 and 1.
//   Log density L = (a - 1) ln x + (b - 1) ln(1 - x) - ln B(a, b): the
//     direct sum where its rounding keeps within 2^-40,
//     else the saddle-point form (kernels/beta_density.hpp). Below
//     -708.3964185: the end on x's side of the mean a / (a + b), where the
//     tail between x and that end is below about 2^-1021 (never for two
//     tiny shapes, whose mass sits at both ends).
//   Otherwise the continued fraction of Abramowitz and Stegun 26.5.9
//     (kernels/beta_fraction.hpp; in extended precision from a shape of
//     2^24 on) on the tail that upper_tail_first chooses (never the upper
//     one where 1 - x rounds to 1), at p + 1 for a first shape p below 1;
//     where it does not settle within 399 passes, for two shapes from 1000
//     on the fraction in extended precision with a cap of 16383 passes,
//     then Paulson's normal approximation (Abramowitz and Stegun 26.6.15)
//     where one shape exceeds 5000 and the other 100, else the fraction on
//     the other tail. The
//     upper tail T gives the result 1 - T where that keeps a relative
//     error of 2^-40 (complement_holds); elsewhere the lower tail comes
//     directly, from the series of a small second shape (kernels/
//     beta_series.hpp) or from its own fraction, and where neither has it
//     the status is -1.
//   The result and the density keep to 1e-12 relative; Paulson's
//   approximation, the last resort, which no measured point reaches, is good
//   to about 2e-8 of the result near the mean.
// Domain 0 <= x <= 1, a, b in (0, 2147483647].
// Status 0: *result = I_x(a, b) in [0, 1], *density = x^(a-1) (1-x)^(b-1) / B(a, b)
//   (+inf beyond the double range; 0.0 at x = 0, x = 1, and where the log
//   density is below -708.3964185 and the result is 0 or 1 within rounding:
//   the end on x's side of the mean, unless both shapes are tiny).
// Status 1: a or b above 2147483647; neither output is written.
// Status -1: x outside [0, 1], a <= 0, b <= 0, a NaN, or the continued
//   fraction failed on both tails outside the normal fallback, or gave only
//   an upper tail too close to 1 for the lower; outputs -1.0 and 0.0.
int32_t incomplete_beta(double x, double a, double b, double* result, double* density);
// The same at a point formed by beta_point; with a memo (null: none), the
// Stirling correction of a + b that log_beta uses comes from it as
// log_gamma has it.
int32_t incomplete_beta(const BetaPoint& point, double a, double b, StirlingMemo* memo,
                        double* result, double* density);

}  // namespace vorlanx
