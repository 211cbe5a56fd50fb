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
constexpr int kPassLimit = 400;  // value of the pass counter that abandons the fraction

}  // namespace

bool beta_continued_fraction(double s, double q, double y, double one_minus_y, double tolerance,
                             double* value) {
  const double r = one_minus_y / y;
  const double two_r = 2.0 * r;
  // Running values of the partial numerators (additions only).
  double g_alpha = s - q;
  double n_alpha = (q - 1.0) * -s;
  double d_alpha = (s + 1.0) * s * r;
  double e = two_r * s;
  double g_beta = s + q;
  double n_beta = s + q;
  // Convergents A/B: A(-1) = 0, A(0) = 1, B(-1) = 1, B(0) = 1.
  double a_prev = 0.0, a_last = 1.0, b_prev = 1.0, b_last = 1.0;
  double f = 1.0, f_prev = 0.0;
  for (int pass = 1;;) {
    if (!(__builtin_fabs(f - f_prev) >= f * tolerance)) break;
    const double alpha = n_alpha / d_alpha;
    g_alpha += 2.0;
    n_alpha += g_alpha;
    const double d_beta = e + two_r + d_alpha;
    e = (e + two_r) + two_r;
    d_alpha = d_beta + e;
    const double beta = n_beta / d_beta;
    g_beta += 2.0;
    n_beta += g_beta;

    const double a_odd = a_last + alpha * a_prev;
    const double b_odd = b_last + alpha * b_prev;
    const double a_even = a_odd + beta * a_last;
    const double b_even = b_odd + beta * b_last;
    a_prev = a_odd;
    b_prev = b_odd;
    a_last = a_even;
    b_last = b_even;

    f_prev = f;
    // The exponent e of B = m 2^e (0.5 <= |m| < 1) lies within +-354 exactly
    // where 2^-355 <= |B| < 2^354: a comparison on most passes, the split
    // only outside (where a NaN or an infinity gives e = 0).
    const double magnitude = __builtin_fabs(b_last);
    if (__builtin_expect(!(magnitude >= kSmallestUnscaled && magnitude < kLargestUnscaled), 0) &&
        b_last != 0.0) {
      int32_t exponent;
      const double mantissa = static_cast<double>(split_exponent(b_last, &exponent));
      if (exponent > kRescaleLimit || exponent < -kRescaleLimit) {
        const long double shift = -exponent;
        a_prev = static_cast<double>(x87::scale(a_prev, shift));
        a_last = static_cast<double>(x87::scale(a_last, shift));
        b_prev = static_cast<double>(x87::scale(b_prev, shift));
        b_last = mantissa;
      }
    }
    f = b_last == 0.0 ? kZeroDenominatorApproximant : a_last / b_last;
    if (++pass == kPassLimit) return false;
  }
  *value = f;
  return true;
}
}  // namespace vorlanx
