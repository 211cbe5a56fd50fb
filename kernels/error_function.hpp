// erf, erfc and the standard normal distribution function, from Cody's
// rational Chebyshev approximations evaluated in extended precision.
// Accuracy: docs/accuracy.md (the rows of erf.csv and normal_cdf.csv).
#pragma once

#include <cstdint>

namespace vorlanx {

constexpr int32_t kModeErf = 0;
constexpr int32_t kModeErfc = 1;

// Stores erf(x) (mode 0) or erfc(x) (any other mode), rounded to double.
// With y = |x| (W. J. Cody, Math. Comp. 23 (1969), his double-precision
// sets, evaluated in extended precision):
//   y <= 0.46875:      erf(x) = x A(x^2) / B(x^2) (x^2 taken as 0 below
//                      4.2e-16), erfc = 1 - erf;
//   0.46875 < y <= 4:  erfc(y) = e^-y^2 C(y) / D(y);
//   4 < y:             erfc(y) = e^-y^2 / y (1/sqrt(pi) - R(1/y^2)), 0 where
//                      -y^2 is below ln DBL_MIN (and from y = 1003.78 on);
// erf(y) = 1 - erfc(y), and for x < 0 erf(x) = -erf(y), erfc(x) = 2 - erfc(y).
// e^-y^2 comes from exponential() in one piece, so that erfc's relative
// error grows like y^2 2^-53. Domain all x; +-inf give the limits, NaN
// gives NaN.
void error_function_kernel(double x, double* result, int32_t mode);
double error_function(double x);
double error_function_complement(double x);
// Phi(x) = P(Z <= x), Z standard normal: (1 + erf(x/sqrt 2)) / 2 for
// x > 0, erfc(-x/sqrt 2) / 2 otherwise (so that the lower tail keeps its
// relative accuracy); x/sqrt 2 rounded to double. Domain all x; NaN gives
// NaN.
double normal_cdf(double x);

// Cody's factor of erfc for large arguments, erfc(y) = e^-y^2 / y F(y):
// F(y) = 1/sqrt(pi) - R(1/y^2), R(z) = z P(z) / Q(z), his set for y > 4,
// z = 1/y^2 formed in extended precision. For y > 4 (where erfc and the
// inverse Gaussian's merged exponent form use it), up to +inf (F = 1/sqrt pi).
long double erfc_large_argument_factor(long double y);

}  // namespace vorlanx
