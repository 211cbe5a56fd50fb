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

// ln(1 - e^L) = log_one_plus(-e^L) for a log-probability L. e^L is formed
// as e^L0 (1 + L1), L0 = L rounded to double and L1 the rest, so that an
// extended L loses nothing; it counts as 0 below the double range (L below
// -746, -inf included), and where it rounds to 1 or above in double (L at
// or just below 0, and every L above, +inf included) the result is kLogZero
// rather than the -inf or NaN of log_one_plus(-1) or below. A NaN gives NaN.
double log_one_minus_exp(long double log_probability);

}  // namespace vorlanx
