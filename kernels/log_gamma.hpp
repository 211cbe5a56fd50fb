// The log-gamma family: ln Gamma, the Stirling remainder, ln(1 + x) and
// ln B(a, b), in extended precision. Accuracy: docs/accuracy.md (the rows
// of log_gamma.csv, log_one_plus.csv and log_beta.csv).
#pragma once

namespace vorlanx {

constexpr double kLogGammaFailure = -99.0;
constexpr double kLogBetaFailure = 99.0;
// At and below this magnitude log_one_plus uses its series; above it, it is
// the plain logarithm of 1 + x.
constexpr double kLogOnePlusSeriesBound = 0.03125;

// From here on ln Gamma takes Stirling's series, and ln B its large-parameter
// form.
constexpr double kStirlingShape = 15.0;
// Stirling's series (Abramowitz and Stegun 6.1.40): c_k = B(2k) / (2k (2k - 1))
// with the Bernoulli numbers B(2k), k = 1..6, in Horner order from c6 down
// to c1; from x = 15 on the first term left out, B(14)/(182 x^13), is below
// 3.4e-18 (6e-16 of the remainder).
constexpr double kStirlingSeries[] = {
    -0.0019175269175269176,  // -691/360360
    0.0008417508417508417,   // 1/1188
    -0.0005952380952380953,  // -1/1680
    0.0007936507936507937,   // 1/1260
    -0.002777777777777778,   // -1/360
    0.08333333333333333,     // 1/12
};

// The Stirling correction of one argument, kept by a caller that asks for it
// again: the correction of `x` (bit for bit; the NaN it starts with matches
// no argument).
struct StirlingMemo {
  double x = __builtin_nan("");
  long double correction = 0.0L;
};

// ln Gamma(x).
//   x within 2^-53 (and two units) of 1 or 2: 0.
//   x >= 15: Stirling's series (Abramowitz and Stegun 6.1.40, six terms),
//     (x - 0.5) ln x - x + ln sqrt(2 pi) + log_gamma_correction(x).
//   x < 15: Gamma(x) = h Gamma(z) with z in [1, 2] by at most 13 steps of
//     Gamma(z + 1) = z Gamma(z); ln h, and ln Gamma(z) by a rational
//     function on [1, 1.5) and on [1.5, 2] (ln Gamma(1.5) itself for a
//     half-integer x, ln h alone at z = 2).
// Domain x > 0; +inf gives +inf. x <= 0 or NaN: -99.0 (kLogGammaFailure).
// With a memo (null: none), the Stirling correction of x (x >= 15) comes
// from it where it holds x, and is kept in it otherwise.
long double log_gamma(double x, StirlingMemo* memo = nullptr);
// ln Gamma(x) - [(x - 0.5) ln x - x + ln sqrt(2 pi)], Stirling's series
// (Abramowitz and Stegun 6.1.40, six terms) in y = 1/x, meant for large x.
// Where 1/x leaves the double range (|x| <= 2^-1024, zeros included) the
// series' limit: -inf for x >= +0, +inf for x <= -0.
long double log_gamma_correction(double x);
// ln Gamma(1 + w) for 0 <= w < 0.5 without forming 1 + w, so that a small w
// keeps its digits: the rational fit that log_gamma uses on [1, 1.5),
// within 1.4e-17 relative.
long double log_gamma_one_plus(long double w);
// ln(1 + x).
//   |x| <= 1/32: 2 artanh(u/2) with u = x / (1 + x/2) (Abramowitz and
//     Stegun 4.6.22), its series u + u^3/12 + ... with the tail as a
//     rational term in u^2.
//   |x| > 1/32: the logarithm of 1 + x.
// Domain x > -1; -1 gives -inf, below -1 (and -inf) NaN, +inf +inf, NaN NaN.
long double log_one_plus(double x);
// ln B(a, b) = ln Gamma(a) + ln Gamma(b) - ln Gamma(a + b); p = max(a, b),
// q = min(a, b), s = p + q.
//   p < 15: the three ln Gamma, the first sum rounded to double.
//   p >= 15: the large-parameter form, Stirling's series for ln Gamma(p)
//     and ln Gamma(s) with their large terms cancelled analytically,
//       (s - 0.5) ln(1 - q/s) - q ln p + q + ln Gamma(q) + R(p) - R(s)
//     (R the Stirling correction), summed in double; where its terms leave
//     the double range (log_beta_in_extended_form) the same formula as
//     (p - 0.5) ln(1 - q/s) + (q - 0.5) ln(q/s) - ln(s)/2 + ln sqrt(2 pi)
//     in extended precision, whose value lies beyond the double range
//     where both shapes exceed about 1.3e308 (-2 ln 2 DBL_MAX at DBL_MAX):
//     a caller tests it before it rounds it to double.
// Domain a, b > 0; an infinite shape gives -inf. a <= 0, b <= 0 or NaN:
// +99.0 (kLogBetaFailure). With a memo, the Stirling correction of a + b
// as log_gamma has it.
long double log_beta(double a, double b, StirlingMemo* memo = nullptr);
// Whether ln B(a, b), a, b > 0, comes from log_beta's extended form: the
// larger shape at least 15 and a + b beyond DBL_MAX, or the smaller shape
// above about 2.5e305, where the first sum of the form in double,
// (s - 0.5) ln(1 - q/s) - q ln p + q, leaves the double range. Shapes up to
// 2147483647 never take it.
bool log_beta_in_extended_form(double a, double b);

}  // namespace vorlanx
