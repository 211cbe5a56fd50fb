// The log-gamma family: ln Gamma, the Stirling remainder, ln(1 + x) and
// ln B(a, b), in extended precision.
#pragma once

namespace vorlanx {

constexpr double kLogGammaFailure = -99.0;
constexpr double kLogBetaFailure = 99.0;
// At and below this magnitude log_one_plus uses its series; above it, it is
// the plain logarithm of 1 + x.
constexpr double kLogOnePlusSeriesBound = 0.03125;

// The Stirling correction of one argument, kept by a caller that asks for it
// again: the correction of `x` (bit for bit; the NaN it starts with matches
// no argument).
struct StirlingMemo {
  double x = __builtin_nan("");
  long double correction = 0.0L;
};

// ln Gamma(x) for x > 0 (+inf at +inf); -99.0 for x <= 0 or NaN. With a
// memo (null: none), the Stirling correction of x (x >= 15) comes from it
// where it holds x, and is kept in it otherwise.
long double log_gamma(double x, StirlingMemo* memo = nullptr);
// ln Gamma(x) - [(x - 0.5) ln x - x + ln sqrt(2 pi)], Stirling's series
// (six terms), meant for large x. Where 1/x leaves the double range
// (|x| <= 2^-1024, zeros included) the series' limit: -inf for x >= +0,
// +inf for x <= -0.
long double log_gamma_correction(double x);
// ln(1 + x) for x > -1, accurate near 0; -1 gives -inf, below -1 NaN.
long double log_one_plus(double x);
// ln B(a, b) for a, b > 0; +99.0 for a <= 0, b <= 0 or NaN. With a memo,
// the Stirling correction of a + b as log_gamma has it. -inf for an
// infinite shape. Where the large-parameter form's terms leave the double
// range (log_beta_in_extended_form) the form in extended precision; its
// value lies beyond the double range where both shapes exceed about
// 1.3e308 (-2 ln 2 DBL_MAX at DBL_MAX), and a caller tests it before it
// rounds it to double.
long double log_beta(double a, double b, StirlingMemo* memo = nullptr);
// Whether ln B(a, b), a, b > 0, comes from log_beta's extended form: the
// larger shape at least 15 and a + b beyond DBL_MAX, or the smaller shape
// above about 2.5e305, where the first sum of the form in double,
// (s - 0.5) ln(1 - q/s) - q ln p + q, leaves the double range. Shapes up to
// 2147483647 never take it.
bool log_beta_in_extended_form(double a, double b);

}  // namespace vorlanx
