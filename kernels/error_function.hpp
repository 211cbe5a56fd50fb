// erf, erfc and the standard normal distribution function, from Cody's
// rational Chebyshev approximations evaluated in extended precision.
#pragma once

#include <cstdint>

namespace vorlanx {

constexpr int32_t kModeErf = 0;
constexpr int32_t kModeErfc = 1;

// Stores erf(x) (mode 0) or erfc(x) (any other mode), rounded to double.
void error_function_kernel(double x, double* result, int32_t mode);
double error_function(double x);
double error_function_complement(double x);
// Phi(x) = P(Z <= x), Z standard normal.
double normal_cdf(double x);

}  // namespace vorlanx
