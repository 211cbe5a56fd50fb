#include "kernels/log_scale.hpp"

#include "kernels/constants.hpp"
#include "kernels/double_range.hpp"
#include "kernels/exponential.hpp"
#include "kernels/log_gamma.hpp"
#include "kernels/x87.hpp"

namespace vorlanx {

namespace {
// Below this L is far under the underflow bound, and rounding it to double
// could overflow.
constexpr long double kLogFarBelow = -1e300L;
// Above this L, e^L lies within 2^-14 of 1 (1 - e^L < 6.1e-5), where the
// rounding of e^L to double, up to 2^-54, would cost more than 9.1e-13 of
// ln(1 - e^L) (2^-54 / (1 - e^L)); there ln(-(e^L - 1)) holds every digit,
// and below it the form in double keeps its results.
constexpr long double kNearZeroAbove = -0x1p-14L;
}  // namespace

long double log_add_exp(double a, double b) {
  if (a > b) return a + log_one_plus(static_cast<double>(exponential(b - a)));
  if (a < b) return b + log_one_plus(static_cast<double>(exponential(a - b)));
  return a + kLn2;
}

double log_add_exp_clamped(double a, double b, int32_t clamp) {
  const double r = log_add_exp(a, b);
  return clamp == 1 && r > 0 ? 0.0 : r;
}

double log_one_minus_exp(long double log_probability) {
  // Tested on the extended value, which may lie beyond the double range
  // (quiet comparisons: it may be a NaN, which passes on). From L = 0 on
  // 1 - e^L is 0 or below, and e^L would overflow from L = 709.8.
  if (__builtin_isgreaterequal(log_probability, 0.0L)) return kLogZero;
  if (__builtin_isgreater(log_probability, kNearZeroAbove)) {
    // e^L - 1 = 2^t - 1 with t = L log2(e) in (-2^-13.5, 0), where the unit's
    // 2^t - 1 keeps its relative accuracy however small t is.
    const long double t = log_probability * x87::log2_e();
    return static_cast<double>(x87::natural_log(-x87::two_to_minus_one(t)));
  }
  if (__builtin_isless(log_probability, kLogFarBelow)) return 0.0;
  const double rounded = static_cast<double>(log_probability);
  // Below the double range e^L rounds to 0 (a NaN passes on as NaN).
  if (rounded < kExponentBelowDouble) return 0.0;
  const double probability =
      static_cast<double>(exponential(rounded) * (1 + (log_probability - rounded)));
  return static_cast<double>(log_one_plus(-probability));
}

}  // namespace vorlanx
