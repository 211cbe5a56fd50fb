// The regularized incomplete beta function I_x(a, b) with the beta density.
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
