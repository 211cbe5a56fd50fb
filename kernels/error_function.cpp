// erf, erfc and Phi by the intervals of kernels/error_function.hpp, from
// W. J. Cody, "Rational Chebyshev approximations for the error function",
// Math. Comp. 23 (1969), with his double-precision coefficient sets (with
// these doubles within 1.02e-16 (the worst as x tends to 0), 3.2e-17 and
// 1.01e-18 relative on the three intervals: mpmath, tools/fit_errors.py).
#include "kernels/error_function.hpp"

#include "kernels/constants.hpp"
#include "kernels/exponential.hpp"
#include "kernels/polynomial.hpp"

namespace vorlanx {

namespace {

constexpr double kFirstIntervalBound = 0.46875;
constexpr double kSecondIntervalBound = 4.0;
constexpr double kSmallArgument = 4.2e-16;             // below it x^2 is taken as 0
constexpr double kLargeArgument = 1003.7843389117924;  // above it erfc is 0 unevaluated

// The coefficient tables in the order the Horner loops consume them.
// First interval, erf(x) = x A(x^2) / B(x^2):
constexpr double kA[] = {1.85777706184603153e-1,   // A5
                         3.16112374387056560e00,   // A1
                         1.13864154151050156e02,   // A2
                         3.77485237685302021e02,   // A3
                         3.20937758913846947e03};  // A4
constexpr double kB[] = {1.0,
                         2.36012909523441209e01,   // B1
                         2.44024637934444173e02,   // B2
                         1.28261652607737228e03,   // B3
                         2.84423683343917062e03};  // B4
// Second interval, erfc(x) = e^-x^2 C(x) / D(x):
constexpr double kC[] = {2.15311535474403846e-8,   // C9
                         5.64188496988670089e-1,   // C1
                         8.88314979438837594e0,    // C2
                         6.61191906371416295e01,   // C3
                         2.98635138197400131e02,   // C4
                         8.81952221241769090e02,   // C5
                         1.71204761263407058e03,   // C6
                         2.05107837782607147e03,   // C7
                         1.23033935479799725e03};  // C8
constexpr double kD[] = {1.0,
                         1.57449261107098347e01,   // D1
                         1.17693950891312499e02,   // D2
                         5.37181101862009858e02,   // D3
                         1.62138957456669019e03,   // D4
                         3.29079923573345963e03,   // D5
                         4.36261909014324716e03,   // D6
                         3.43936767414372164e03,   // D7
                         1.23033935480374942e03};  // D8
// Third interval, erfc(x) = e^-x^2 / x (1/sqrt(pi) - z P(z) / Q(z)), z = 1/x^2:
constexpr double kP[] = {1.63153871373020978e-2,   // P6
                         3.05326634961232344e-1,   // P1
                         3.60344899949804439e-1,   // P2
                         1.25781726111229246e-1,   // P3
                         1.60837851487422766e-2,   // P4
                         6.58749161529837803e-4};  // P5
constexpr double kQ[] = {1.0,
                         2.56852019228982242e00,   // Q1
                         1.87295284992346047e00,   // Q2
                         5.27905102951428412e-1,   // Q3
                         6.05183413124413191e-2,   // Q4
                         2.33520497626869185e-3};  // Q5

}  // namespace

long double erfc_large_argument_factor(long double y) {
  const long double z = 1.0L / (y * y);
  return kOneOverSqrtPi - z * horner(kP, z) / horner(kQ, z);
}

void error_function_kernel(double x, double* result, int32_t mode) {
  const double y = x < 0 ? -x : x;
  long double complement;  // erfc(y)
  if (y > kLargeArgument) {
    complement = 0.0L;
  } else if (y > kSecondIntervalBound) {
    const long double factor = erfc_large_argument_factor(y);
    const double minus_y2 = -(y * y);
    complement = minus_y2 < kLogSmallestNormal ? 0.0L : factor * exponential(minus_y2) / y;
  } else if (y > kFirstIntervalBound) {
    complement = exponential(-(y * y)) * horner(kC, y) / horner(kD, y);
  } else {
    const long double s = y > kSmallArgument ? static_cast<long double>(y) * y : 0.0L;
    const long double erf_x = x * horner(kA, s) / horner(kB, s);
    *result = static_cast<double>(mode == kModeErf ? erf_x : 1.0L - erf_x);
    return;
  }
  if (mode == kModeErf) {
    const long double erf_y = (0.5L - complement) + 0.5L;
    *result = static_cast<double>(x < 0 ? -erf_y : erf_y);
  } else {
    *result = static_cast<double>(x < 0 ? 2.0L - complement : complement);
  }
}

double error_function(double x) {
  double r;
  error_function_kernel(x, &r, kModeErf);
  return r;
}

double error_function_complement(double x) {
  double r;
  error_function_kernel(x, &r, kModeErfc);
  return r;
}

double normal_cdf(double x) {
  if (x > 0) return static_cast<double>((error_function(x * kOneOverSqrtTwo) + 1.0L) * 0.5L);
  return error_function_complement(-x * kOneOverSqrtTwo) * 0.5;
}

}  // namespace vorlanx
