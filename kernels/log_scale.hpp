// Log-scale conventions of the library routines (beta and normal-based):
// a tail probability is carried as its natural logarithm L; the logarithm of
// zero is kLogZero = -2^53, from which log-sums start; sums of
// probabilities are formed as ln(e^a + e^b) by log_add_exp; the other tail
// is ln(1 - e^L), formed by log_one_minus_exp from the tail computed
// directly.
#pragma once

#include <cstdint>

namespace vorlanx {

// The logarithm of zero on the log scale.
constexpr double kLogZero = -0x1p53;

// ln(e^a + e^b) = max + log_one_plus(e^(min - max)), the difference and the
// exponential passed on as doubles, so that nothing overflows; a + ln 2
// where a and b are equal or unordered (a NaN).
long double log_add_exp(double a, double b);

// log_add_exp(a, b) rounded to double; with clamp = 1 a positive result (a
// log probability above 0) becomes 0.
double log_add_exp_clamped(double a, double b, int32_t clamp);

// ln(1 - e^L) for a log-probability L, the two forms of Maechler's note
// ("Accurately computing log(1 - exp(-|a|))", 2012), each where it keeps
// its digits:
//   -2^-14 < L < 0: ln(-(e^L - 1)), e^L - 1 = 2^t - 1 (t = L log2 e) by the
//     unit's 2^t - 1, accurate however small t: the result within about
//     2^-63 absolute of the truth, down to the smallest L (a tail of
//     4.6e-298 has the logarithm -684.6);
//   L <= -2^-14: log_one_plus(-e^L), e^L formed as e^L0 (1 + L1), L0 = L
//     rounded to double and L1 the rest, so that an extended L loses
//     nothing, then rounded to double, which costs up to 2^-54/(1 - e^L)
//     absolute (9.1e-13 at -2^-14, 1.1e-16 at -ln 2); e^L counts as 0
//     below the double range (L below -746, -inf included).
// L at or above 0 (+inf included) gives kLogZero rather than the -inf or NaN
// of the logarithm of 0 or below. A NaN gives NaN.
double log_one_minus_exp(long double log_probability);

}  // namespace vorlanx
