// The continued fraction of the incomplete beta function, Abramowitz and
// Stegun 26.5.9, by the forward recurrence of its convergents.
#include "kernels/beta_fraction.hpp"

#include "kernels/constants.hpp"
#include "kernels/exponential.hpp"
#include "kernels/x87.hpp"

namespace vorlanx {

namespace {

constexpr int32_t kRescaleLimit = 354;
constexpr double kSmallestUnscaled = 0x1p-355;  // 2^(-kRescaleLimit - 1)
constexpr double kLargestUnscaled = 0x1p354;    // 2^kRescaleLimit
// The approximant where the last denominator is 0.
constexpr double kZeroDenominatorApproximant = kLargestDouble;

}  // namespace

namespace {

double magnitude_of(double v) { return __builtin_fabs(v); }
long double magnitude_of(long double v) { return __builtin_fabsl(v); }

// B = m 2^e with 0.5 <= |m| < 1 for a nonzero B, exact; an infinity or a
// NaN gives e = 0. The double through its exponent field (split_exponent),
// the extended value through the unit's exponent extraction.
double split_denominator(double b, int32_t* e) { return static_cast<double>(split_exponent(b, e)); }
long double split_denominator(long double b, int32_t* e) {
  *e = 0;
  if (!__builtin_islessequal(__builtin_fabsl(b), __LDBL_MAX__)) return b;
  const x87::Extracted parts = x87::extract(b);
  // An exact integer: it converts the same under any rounding control.
  *e = x87::store_int32(parts.exponent) + 1;
  return parts.significand * 0.5L;
}

// The fraction with every running value, convergent and approximant held
// as Real: double as the fraction has it for every shape up to
// kExtendedFractionShape, extended beyond.
template <typename Real>
bool fraction(double s, double q, Real r, double tolerance, int pass_limit, Real* value) {
  const Real two_r = 2.0 * r;
  // Running values of the partial numerators (additions only).
  Real g_alpha = s - static_cast<Real>(q);
  Real n_alpha = (q - static_cast<Real>(1.0)) * -s;
  Real d_alpha = (s + static_cast<Real>(1.0)) * s * r;
  Real e = two_r * s;
  Real g_beta = s + static_cast<Real>(q);
  Real n_beta = s + static_cast<Real>(q);
  // Convergents A/B: A(-1) = 0, A(0) = 1, B(-1) = 1, B(0) = 1.
  Real a_prev = 0.0, a_last = 1.0, b_prev = 1.0, b_last = 1.0;
  Real f = 1.0, f_prev = 0.0;
  for (int pass = 1;;) {
    if (!__builtin_isgreaterequal(magnitude_of(f - f_prev), f * tolerance)) break;
    const Real alpha = n_alpha / d_alpha;
    g_alpha += 2.0;
    n_alpha += g_alpha;
    const Real d_beta = e + two_r + d_alpha;
    e = (e + two_r) + two_r;
    d_alpha = d_beta + e;
    const Real beta = n_beta / d_beta;
    g_beta += 2.0;
    n_beta += g_beta;

    const Real a_odd = a_last + alpha * a_prev;
    const Real b_odd = b_last + alpha * b_prev;
    const Real a_even = a_odd + beta * a_last;
    const Real b_even = b_odd + beta * b_last;
    a_prev = a_odd;
    b_prev = b_odd;
    a_last = a_even;
    b_last = b_even;

    f_prev = f;
    // The exponent e of B = m 2^e (0.5 <= |m| < 1) lies within +-354 exactly
    // where 2^-355 <= |B| < 2^354: a comparison on most passes, the split
    // only outside (where a NaN or an infinity gives e = 0).
    const Real magnitude = magnitude_of(b_last);
    if (__builtin_expect(!(__builtin_isgreaterequal(magnitude, kSmallestUnscaled) &&
                           __builtin_isless(magnitude, kLargestUnscaled)),
                         0) &&
        b_last != 0.0) {
      int32_t exponent;
      const Real mantissa = split_denominator(b_last, &exponent);
      if (exponent > kRescaleLimit || exponent < -kRescaleLimit) {
        const long double shift = -exponent;
        a_prev = static_cast<Real>(x87::scale(a_prev, shift));
        a_last = static_cast<Real>(x87::scale(a_last, shift));
        b_prev = static_cast<Real>(x87::scale(b_prev, shift));
        b_last = mantissa;
      }
    }
    f = b_last == 0.0 ? static_cast<Real>(kZeroDenominatorApproximant) : a_last / b_last;
    if (++pass == pass_limit) return false;
  }
  *value = f;
  return true;
}

}  // namespace

bool beta_continued_fraction(double s, double q, double y, double one_minus_y, double tolerance,
                             double* value) {
  return fraction(s, q, one_minus_y / y, tolerance, kFractionPassLimit, value);
}

// Kept out of line (see saddle_point_log_density).
__attribute__((noinline)) bool beta_continued_fraction_extended(double s, double q,
                                                                long double ratio, double tolerance,
                                                                int pass_limit,
                                                                long double* value) {
  return fraction(s, q, ratio, tolerance, pass_limit, value);
}
}  // namespace vorlanx
