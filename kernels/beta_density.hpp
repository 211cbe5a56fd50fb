// The logarithm of the beta density f(x) = x^(a-1) (1 - x)^(b-1) / B(a, b):
// the point's own logarithms, the test that tells where the direct sum of
// its terms keeps its digits, and the saddle-point form that takes over
// where it does not. incomplete_beta, beta_log_density and, through the
// latter, beta_log_tails share them. Accuracy: docs/accuracy.md (the
// density rows of incomplete_beta.csv and beta_tails.csv, and the rows of
// the large-shape sets).
#pragma once

namespace vorlanx {

// What a beta function of x needs of x alone: ln x and ln(1 - x) =
// log_one_plus(-x), formed for 0 < x < 1 (0 elsewhere, where they are not
// used). A caller that evaluates I_x(a, b) at one x for many pairs (a, b)
// forms it once.
struct BetaPoint {
  double x;
  long double log_x;
  long double log_one_minus_x;
};
BetaPoint beta_point(double x);

// A bound on the rounding error of the direct form of the log density,
//   L = (a - 1) ln x + (b - 1) ln(1 - x) - ln B(a, b),
// each term and sum rounded to double at most once: 2^-51 times the size
// of the terms it forms,
//   S = |(a - 1) ln x| + |(b - 1) ln(1 - x)| + |ln B| + q (ln p + 1),
// p = max(a, b), q = min(a, b), the last term for p >= 15 only, where
// log_beta rounds the sum (s - 1/2) ln(1 - q/s) - q ln p + q to double
// (measured on random designs: at most 2.4 * 2^-53 S). `terms` is the sum
// of the first three magnitudes as the caller formed them; ln p is bounded
// through the binary exponent of p, so that the bound costs no logarithm.
// The bound grows with `terms`, so that the first two alone tell where the
// form cannot hold before ln B is formed.
long double direct_log_density_error(double a, double b, long double terms);
// Whether the direct form holds with that error bound: where it is at most
// 2^-40, that is 9.1e-13 (S at most 2048), which with the continued
// fraction's 2^-46 and the roundings of the probabilities formed from the
// density stays within 1e-12 (measured: at most 0.6 of the bound). Below
// it the direct form keeps the bits it always had; beyond, the saddle-point
// form is both sound and, for binomial shapes of a few thousand, about as
// fast.
bool direct_log_density_holds(long double error);
// A bound on the saddle-point form's error: a few 2^-64 times the size of
// its terms, which stay below |L| + 2^12 (ln x, ln(1 - x) and
// ln sqrt(a b / s) each within 745 of 0 for doubles): 2^-60 (|L| + 2^12).
long double saddle_point_error(long double log_density);

// ln f(x) in the saddle-point form (Loader, "Fast and accurate computation
// of binomial probabilities", 2000):
//   ln f = -D(a, s x) - D(b, s (1 - x)) + ln sqrt(a b / (2 pi s))
//          - delta(a) - delta(b) + delta(s) - ln x - ln(1 - x),
// s = a + b, with the deviance D(u, m) = u ln(u / m) + m - u >= 0 and
// Stirling's remainder delta(z) = ln Gamma(z) - (z - 1/2) ln z + z -
// ln sqrt(2 pi). It is ln Gamma's Stirling form put into ln B(a, b): the
// large terms a ln a + b ln b - s ln s of ln B combine with a ln x +
// b ln(1 - x) into -(a ln(a / (s x)) + b ln(b / (s (1 - x)))), whose
// linear parts cancel since s x + s (1 - x) = a + b. Both deviances come
// from d = a - s x = a (1 - x) - b x (and -d), formed from exact products
// of the doubles a, b, x and 1 - x, so that it keeps its digits where the
// terms cancel near the mean:
//   |d| < (a + m) / 10:  D = d v + 2 u (v^3/3 + v^5/5 + ...), v = d / (a + m)
//                        (Loader's series, a + m = 2u - d), at most 12 terms;
//   otherwise:           D = u ln(u / m) - d, m = s x or s (1 - x).
// delta: Stirling's series from 15 on (log_gamma_correction), below it
// ln Gamma less the rest. Its error, a few 2^-64 times the size of its
// terms (|D|, ln x, ln(1 - x), ln sqrt(a b / s)), does not grow with the
// shapes. Domain 0 < x < 1 at a point from beta_point, a, b > 0 finite (a
// + b may exceed DBL_MAX); the value may lie beyond the double range.
long double saddle_point_log_density(const BetaPoint& point, double a, double b);

}  // namespace vorlanx
