// Logarithms of both tails of the beta distribution, accurate where the
// probabilities themselves underflow.
#pragma once

#include <cstdint>

#include "beta/beta_record.hpp"

namespace vorlanx {

// For the record's x, a, b: log_lower = ln I_x(a, b), log_upper =
// ln(1 - I_x(a, b)), log_density = ln of the density
// x^(a-1) (1 - x)^(b-1) / B(a, b). The tail chosen by incomplete_beta's test
// (the upper one when x lies more than two standard deviations above the
// mean, or when (a + b + 6) x > a + 3; mostly the smaller one) is computed
// directly, the other as ln(1 - e^L) by log_one_plus.
//   1. The continued fraction of Abramowitz and Stegun 26.5.9 in x / (1 - x)
//      (at a + 1 when a < 1, with I_x(a, b) = I_x(a + 1, b) +
//      x^a (1 - x)^b / (a B(a, b))), with base-2 rescaling, at most 399
//      iterations, converged when two successive approximants agree to
//      `tolerance` (raised in place to at least 5.551115123125785e-16).
//   2. Otherwise trapezoid_integrate of the beta-prime density
//      s^(b'-1) (1 + s)^-(a'+b') / B(a', b') over [(1 - x')/x', inf), with
//      values scaled by e^k, which is I_x'(a', b') for (x', a', b') =
//      (x, a, b) when x is at or above the mean a / (a + b), else (1 - x,
//      b, a); tolerance 1e-13, at most 10 halvings.
//   3. Otherwise, when a > 5000 and b > 100 or b > 5000 and a > 100,
//      Paulson's normal approximation (Abramowitz and Stegun 26.6.15) of
//      the F statistic b x / (a (1 - x)) through log_normal_tails, whose
//      status is returned; log_density then holds the standard normal log
//      density at the deviate.
//   4. Otherwise the fraction of method 1 on the other tail. It gives the
//      larger tail, and the smaller as ln(1 - e^L) with L's absolute error
//      (the rounding of the log density, about 2^-53 M, M the size of its
//      terms |ln f| + |ln B(a, b)| + 1); taken only where that tail is at
//      least 2^-26 M.
// x = 0 (a = 1 only): log_lower = kLogZero, log_upper = 0; x = 1 (b = 1
// only): log_lower = 0, log_upper = kLogZero. Where the computed tail is 1
// in double, the other tail is kLogZero.
// Status 1, results unwritten: a or b above 2147483647, x outside [0, 1],
// a <= 0, b <= 0, a NaN, x = 0 with a != 1, x = 1 with b != 1. Status 1
// with whatever the failed steps left: all applicable methods failed.
// x, a and b hold the caller's values on every return. Also fills the
// moment cache and raises lower_bound to at least 1.491668147e-154.
// Errors: the fraction's logs carry the log density's, which grows with the
// rounding of ln B(a, b) for large shapes; the integration carries the error
// of ln B relative to the smaller tail, since it integrates the larger.
// Accuracy: docs/accuracy.md (the rows of beta_tails.csv by method and
// size of the shapes).
int32_t beta_log_tails(BetaDistribution* record);

// The integrand of method 2 at s, user being the BetaDistribution: e =
// (b' - 1) ln s - (a' + b') ln(1 + s) - ln B(a', b'); raises the work
// record's exponent to e truncated to an integer when that is larger, and
// stores exp(e - exponent) (exp(e) when not scaled), +inf where that lies
// beyond the double range (an e whose integer part the int32 exponent
// cannot hold). Returns 0; 1 without a value for an s outside (0, inf) or
// NaN, or a record whose b_minus_1, integrand_shape_sum or log_beta_ab is
// not finite.
int32_t beta_prime_integrand(double s, void* user, double* value);

}  // namespace vorlanx
