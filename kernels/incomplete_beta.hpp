// The regularized incomplete beta function I_x(a, b) with the beta density.
#pragma once

#include <cstdint>

namespace vorlanx {

constexpr double kBetaParameterLimit = 2147483647.0;

// Status 0: *result = I_x(a, b) in [0, 1], *density = x^(a-1) (1-x)^(b-1) / B(a, b)
//   (0.0 at x = 0, x = 1 and where the log density is below -708.3964185).
// Status 1: a or b above 2147483647; neither output is written.
// Status -1: x outside [0, 1], a <= 0, b <= 0, a NaN, or the continued
//   fraction failed outside the normal fallback; outputs -1.0 and 0.0.
int32_t incomplete_beta(double x, double a, double b, double* result, double* density);

}  // namespace vorlanx
