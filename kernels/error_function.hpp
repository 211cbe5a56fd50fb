// erf, erfc and the standard normal distribution function, from Cody's
// rational Chebyshev approximations evaluated in extended precision.
// Accuracy: docs/accuracy.md (the rows of erf.csv and normal_cdf.csv).
#pragma once

#include <cstdint>

namespace vorlanx {

// Cody's approximation for |x| > 4 in z = 1/x^2:
//   erfc(x) = e^-x^2 / x (1/sqrt(pi) - z P(z) / Q(z)),
// coefficients in Horner order; shared with the inverse Gaussian's merged
// exponent form.
inline constexpr double kErfcAsymptoticP[] = {1.63153871373020978e-2,   // P6
                                              3.05326634961232344e-1,   // P1
                                              3.60344899949804439e-1,   // P2
                                              1.25781726111229246e-1,   // P3
                                              1.60837851487422766e-2,   // P4
                                              6.58749161529837803e-4};  // P5
inline constexpr double kErfcAsymptoticQ[] = {1.0,
                                              2.56852019228982242e00,   // Q1
                                              1.87295284992346047e00,   // Q2
                                              5.27905102951428412e-1,   // Q3
                                              6.05183413124413191e-2,   // Q4
                                              2.33520497626869185e-3};  // Q5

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

}  // namespace vorlanx
