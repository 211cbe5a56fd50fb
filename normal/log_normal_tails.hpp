// Logarithms of the standard normal tails and density, and the Mills ratio,
// with the log-scale conventions of kernels/log_scale.hpp.
#pragma once

#include <cstdint>

#include "kernels/log_scale.hpp"

namespace vorlanx {

// ln Phi(x), ln(1 - Phi(x)) and ln phi(x) for a standard normal variable.
//   log_density = -x^2/2 - ln sqrt(2 pi), written first on every path.
//   The small tail ln(1 - Phi(|x|)) is formed directly:
//     |x| < 5 (and NaN): ln(erfc(|x|/sqrt 2)/2);
//     |x| >= 5:          ln R(|x|) + ln phi(x), R the Mills ratio, so no
//                        tiny probability is ever formed;
//   the large tail is log_one_minus_exp(small).
// Domain: all x; the small tail and the density stay finite to
// |x| = 1.8961503816218352e154 (sqrt(2 DBL_MAX)), beyond they are -inf (and
// the large tail 0), at +-inf too; NaN gives NaN. No exception is raised.
// Status 0; 1 when mills_ratio failed, with only log_density written.
// Below |x| = 5 both logs carry erfc's error. Accuracy: docs/accuracy.md
// (log_normal_tails over normal_log_tails.csv, |x| <= 1e100).
int32_t log_normal_tails(double x, double* log_lower, double* log_upper, double* log_density);

// R(x) = (1 - Phi(x)) / phi(x).
//   -10 <= x < 5 (and NaN): R = Phi(-x) e^(x^2/2 + ln sqrt(2 pi)).
//   x < -10: the upper tail is 1 to double precision and R = 1/phi(x) =
//     sqrt(2 pi) e^(x^2/2), with x^2/2 split exactly into a double and a
//     small rest, +inf from x = -37.65272299210721 down (without the
//     overflow exception).
//   x >= 5: Laplace's continued fraction R = u/(1+ u^2/(1+ 2u^2/(1+ ...))),
//     u = 1/x (Abramowitz and Stegun 26.2.14), by the forward three-term
//     recurrence, until two convergents agree to 5 * 2^-53 relative.
// Status 0; 1 when the fraction has not converged within 100 steps (the
// 101st convergent is stored). It converges in 23 steps at x = 5 and in
// fewer as x grows (12 at 10, 5 at 100), so no x reaches the cap.
// For -10 <= x < 5 the exponent x^2/2 is rounded to double, which costs up
// to 2^-53 x^2/2 relative (5.6e-15 at -10); below -10 the error is that of
// the exponentials, about 2^-64 x^2 relative. Accuracy: docs/accuracy.md
// (mills_ratio over normal_mills.csv and normal_mills_far_left.csv).
int32_t mills_ratio(double x, double* ratio);

}  // namespace vorlanx
