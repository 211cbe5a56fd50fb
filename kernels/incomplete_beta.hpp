// The regularized incomplete beta function I_x(a, b) with the beta density.
#pragma once

#include <cstdint>

namespace vorlanx {

constexpr double kBetaParameterLimit = 2147483647.0;

// Status 0: *result = I_x(a, b) in [0, 1], *density = x^(a-1) (1-x)^(b-1) / B(a, b)
//   (+inf beyond the double range; 0.0 at x = 0, x = 1, and where the log
//   density is below -708.3964185 and the result is 0 or 1 within rounding:
//   the end on x's side of the mean, unless both shapes are tiny).
// Status 1: a or b above 2147483647; neither output is written.
// Status -1: x outside [0, 1], a <= 0, b <= 0, a NaN, or the continued
//   fraction failed outside the normal fallback; outputs -1.0 and 0.0.
int32_t incomplete_beta(double x, double a, double b, double* result, double* density);

// The continued fraction f of Abramowitz and Stegun 26.5.9 in t = y / (1 - y),
// I_y(s, q) = y^s (1 - y)^(q-1) / (s B(s, q)) * f, by the forward recurrence
// rescaled by powers of two. Stops before a pass when two successive
// approximants agree to `tolerance` relative, or when that test is
// unordered (f NaN), and returns true with *value = f; returns false, *value
// unwritten, when 399 passes did not settle it. Shared with beta_log_tails.
bool beta_continued_fraction(double s, double q, double y, double one_minus_y, double tolerance,
                             double* value);

}  // namespace vorlanx
