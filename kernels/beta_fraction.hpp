// What the regularized incomplete beta function (kernels/incomplete_beta)
// and the beta tail logarithms (beta/beta_log_tails) share: the choice of
// the tail computed directly, the continued fraction of Abramowitz and
// Stegun 26.5.9 with the recurrence that takes its value at p + 1 back to
// p, and Paulson's normal approximation for two large shapes.
#pragma once

#include "kernels/exponential.hpp"
#include "kernels/x87.hpp"

namespace vorlanx {

// The tail computed directly: the upper one, I_(1-x)(b, a), where x lies
// more than two standard deviations above the mean a / (a + b),
//   (a + b) x > a + 2 sqrt(a b / (a + b + 1)),
// or where (a + b) x + 6 x > a + 3; the lower one elsewhere. Where
// (a + b) x <= a the first test fails whatever the square root
// (a + 2 sqrt(...) >= a), which is then not formed.
inline bool upper_tail_first(double x, double a, double b) {
  const double spread = (a + b) * x;
  return (spread > a &&
          spread > a + 2.0 * static_cast<double>(x87::square_root(a * b / (a + b + 1.0)))) ||
         spread + 6.0 * x > a + 3.0;
}

// The value of the pass counter that abandons the fraction (at most 399
// passes).
constexpr int kFractionPassLimit = 400;

// The continued fraction f of Abramowitz and Stegun 26.5.9 in t = y / (1 - y),
//   I_y(s, q) = y^s (1 - y)^(q-1) / (s B(s, q)) * 1 / (1 + d1 / (1 + d2 / (1 + ...)))
//   d(2m+1) = -(s + m)(q - m - 1) / ((s + 2m)(s + 2m + 1)) t
//   d(2m)   = m (s + q + m - 1) / ((s + 2m - 1)(s + 2m)) t,
// by the forward recurrence of the convergents, rescaled by powers of two
// whenever the last denominator's exponent leaves +-354. For 0 < y < 1
// with one_minus_y = 1 - y > 0, s, q > 0. Stops before a pass when two
// successive approximants agree to `tolerance` relative, or when that test
// is unordered (f NaN), and returns true with *value = f; returns false,
// *value unwritten, when 399 passes did not settle it.
bool beta_continued_fraction(double s, double q, double y, double one_minus_y, double tolerance,
                             double* value);

// The same fraction with every running value, convergent and approximant
// in extended precision, abandoned when the pass counter reaches
// pass_limit. In double the partial denominators near the mean of large
// shapes, 1 + d(2m+1) close to 0, lose digits: against mpmath the double
// fraction's value is within 3e-13 up to shapes of 1e7 but 6.5e-13 at 1e8
// and 3.6e-12 at 4e9 (two shapes in sum), and its approximants wander, so
// that it needs up to a few times the passes it needs in exact arithmetic;
// in extended it stays within 3e-15 at 4e9 and settles as fast as it
// should.
// It takes the ratio (1 - y) / y of t = y / (1 - y) in extended precision
// (fraction_ratio).
bool beta_continued_fraction_extended(double s, double q, long double ratio, double tolerance,
                                      int pass_limit, long double* value);
// (1 - y) / y in extended precision for a tail at the caller's point x: the
// lower one (y = x) from 1 - x, the upper one (y = 1 - x) as x / (1 - x),
// with 1 - x formed in extended (exact for x >= 2^-11, within 2^-64
// relative below), so that the fraction sees the point's own ratio rather
// than that of 1 - x rounded to double, to which the fraction near the mean
// of large shapes is sensitive (that ratio costs 1.2e-12 at a = 7e8,
// b = 1.6e9).
inline long double fraction_ratio(double x, bool upper) {
  const long double complement = 1.0L - x;
  return upper ? x / complement : complement / x;
}
// From here on (the larger shape) incomplete_beta and beta_log_tails take
// the fraction in extended precision.
constexpr double kExtendedFractionShape = 0x1p24;
// Where the fraction does not settle within its 399 passes and both shapes
// reach kLongFractionShape, incomplete_beta and beta_log_tails take it in
// extended precision with up to kLongFractionPassLimit - 1 passes (at the
// mean it needs about 7 (a b / (a + b))^(1/3) of them: 547 at
// a = b = 1e6, 7050 at a = b = 2^31 - 1).
constexpr double kLongFractionShape = 1000.0;
constexpr int kLongFractionPassLimit = 1 << 14;

// The fraction for a shape p < 1 runs at s = p + 1, and the recurrence
// I_y(p, q) = I_y(p + 1, q) + y^p (1 - y)^q / (p B(p, q)) takes it back:
// with f the fraction of I_y(s, q) and D = y^(p-1) (1 - y)^(q-1) / B(p, q)
// the density,
//   I_y(p, q) = y D / p * ((p + q) f y / s + (1 - y)),
// of which this is the bracket. The product f (p + q) y is formed in
// extended precision as (f first) second, so that each caller keeps its own
// rounding (incomplete_beta: first = p + q, formed from p itself rather than
// s - 1, since s = p + 1 in double has lost the low digits of a small p;
// beta_log_tails: first = y).
inline long double shifted_fraction_bracket(long double f, long double first, long double second,
                                            double s, double one_minus_y) {
  return f * first * second / s + one_minus_y;
}

// The relative error of a tail from the fraction besides that of the
// density: the fraction's own and the products that form the tail
// (the fraction's value measured within 1.3e-14 of mpmath for shapes up to
// 1e6, rising to a few 1e-13 at 1e8), and the rounding of a value to double.
constexpr long double kFractionError = 0x1p-46L;
constexpr long double kDoubleRounding = 0x1p-53L;
// Whether 1 - T, for a tail T whose relative error is at most `error`,
// keeps a relative error of at most 2^-40 (9.1e-13): error T <= 2^-40 (1 - T).
// It holds for every T <= 1/2 whose error is at most 2^-40, and for every
// T below 0.49 within the direct log density's bound and the fraction's
// error; where the tail chosen is the larger one, the other is formed as
// 1 - T only while it is at least about 2^40 error.
inline bool complement_holds(long double tail, long double error) {
  return error * tail <= 0x1p-40L * (1.0L - tail);
}

// Paulson's normal approximation applies where one shape exceeds 5000 and
// the other 100: there the fraction may settle on neither tail near the
// mean, and the approximation's error falls as the shapes grow.
constexpr double kPaulsonLargeShape = 5000.0;
constexpr double kPaulsonSmallShape = 100.0;
inline bool paulson_applies(double a, double b) {
  return (a > kPaulsonLargeShape && b > kPaulsonSmallShape) ||
         (b > kPaulsonLargeShape && a > kPaulsonSmallShape);
}

// Paulson's cube-root approximation of the F distribution of 2a and 2b
// degrees of freedom (Abramowitz and Stegun 26.6.15): I_x(a, b) is about
// Phi(z) with w = (b x / (a (1 - x)))^(1/3), u = 1/(9b), v = 1/(9a) and
//   z = ((1 - u) w - (1 - v)) / sqrt(w^2 u + v),
// 1/3 and 1/9 rounded to double. For 0 < x < 1 and a, b > 0.
inline double paulson_deviate(double x, double a, double b) {
  constexpr double kOneThird = 0.3333333333333333;
  constexpr double kOneNinth = 0.1111111111111111;
  const double w = static_cast<double>(power(b * x / (a * (1.0 - x)), kOneThird));
  const double u = kOneNinth / b;
  const double v = kOneNinth / a;
  return ((1.0 - u) * w - (1.0 - v)) / static_cast<double>(x87::square_root(w * w * u + v));
}

}  // namespace vorlanx
