// The regularized incomplete beta function I_x(a, b) with the beta density.
// Accuracy: docs/accuracy.md (the rows of incomplete_beta.csv,
// incomplete_beta_fallback.csv and binomial_tails.csv).
#pragma once

#include <cstdint>

#include "kernels/log_gamma.hpp"

namespace vorlanx {

constexpr double kBetaParameterLimit = 2147483647.0;

// What I_x(a, b) needs of x alone: ln x and ln(1 - x) = log_one_plus(-x),
// formed for 0 < x < 1 (0 elsewhere, where they are not used). A caller
// that evaluates I_x(a, b) at one x for many pairs (a, b) forms it once.
struct BetaPoint {
  double x;
  long double log_x;
  long double log_one_minus_x;
};
BetaPoint beta_point(double x);

// I_x(a, b) = integral from 0 to x of t^(a-1) (1-t)^(b-1) dt / B(a, b).
//   x = 0, x = 1: 0 and 1.
//   Log density L = (a - 1) ln x + (b - 1) ln(1 - x) - ln B(a, b) below
//     -708.3964185: the end on x's side of the mean a / (a + b), where the
//     tail between x and that end is below about 2^-1021 (never for two
//     tiny shapes, whose mass sits at both ends).
//   Otherwise the continued fraction of Abramowitz and Stegun 26.5.9
//     (kernels/beta_fraction.hpp) on the tail that upper_tail_first
//     chooses (the upper one as 1 - I_(1-x)(b, a), never where 1 - x
//     rounds to 1), at p + 1 for a first shape p below 1; where it does not
//     settle within 399 passes, Paulson's normal approximation
//     (Abramowitz and Stegun 26.6.15) where one shape exceeds 5000 and the
//     other 100, else the fraction on the other tail.
//   The result's error is mostly that of the density's terms, rounded to
//   double, which grows with the shapes.
// Domain 0 <= x <= 1, a, b in (0, 2147483647].
// Status 0: *result = I_x(a, b) in [0, 1], *density = x^(a-1) (1-x)^(b-1) / B(a, b)
//   (+inf beyond the double range; 0.0 at x = 0, x = 1, and where the log
//   density is below -708.3964185 and the result is 0 or 1 within rounding:
//   the end on x's side of the mean, unless both shapes are tiny).
// Status 1: a or b above 2147483647; neither output is written.
// Status -1: x outside [0, 1], a <= 0, b <= 0, a NaN, or the continued
//   fraction failed on both tails outside the normal fallback; outputs
//   -1.0 and 0.0.
int32_t incomplete_beta(double x, double a, double b, double* result, double* density);
// The same at a point formed by beta_point; with a memo (null: none), the
// Stirling correction of a + b that log_beta uses comes from it as
// log_gamma has it.
int32_t incomplete_beta(const BetaPoint& point, double a, double b, StirlingMemo* memo,
                        double* result, double* density);

}  // namespace vorlanx
