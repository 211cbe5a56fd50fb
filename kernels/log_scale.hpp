// Log-scale conventions of the library routines (beta and normal-based):
// a tail probability is carried as its natural logarithm L; the logarithm of
// zero is kLogZero = -2^53, from which log-sums start; the other tail is
// ln(1 - e^L), formed by log_one_minus_exp from the tail computed directly.
#pragma once

namespace vorlanx {

// The logarithm of zero on the log scale.
constexpr double kLogZero = -9007199254740992.0;

// ln(1 - e^L) = log_one_plus(-e^L) for a log-probability L. e^L is formed
// as e^L0 (1 + L1), L0 = L rounded to double and L1 the rest, so that an
// extended L loses nothing; it counts as 0 below the double range (L below
// -746, -inf included), and where it rounds to 1 or above in double (L at
// or just below 0, and every L above, +inf included) the result is kLogZero
// rather than the -inf or NaN of log_one_plus(-1) or below. A NaN gives NaN.
double log_one_minus_exp(long double log_probability);

}  // namespace vorlanx
