#include "kernels/log_scale.hpp"

#include "kernels/constants.hpp"
#include "kernels/double_range.hpp"
#include "kernels/exponential.hpp"
#include "kernels/log_gamma.hpp"

namespace vorlanx {

namespace {
// Below this L is far under the underflow bound, and rounding it to double
// could overflow.
constexpr long double kLogFarBelow = -1e300L;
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
  // (quiet comparisons: it may be a NaN, which passes on). From L = 0 on e^L
  // rounds to 1 or above in double, and e^L would overflow from L = 709.8.
  if (__builtin_isgreaterequal(log_probability, 0.0L)) return kLogZero;
  if (__builtin_isless(log_probability, kLogFarBelow)) return 0.0;
  const double rounded = static_cast<double>(log_probability);
  // Below the double range e^L rounds to 0 (a NaN passes on as NaN).
  if (rounded < kExponentBelowDouble) return 0.0;
  const double probability =
      static_cast<double>(exponential(rounded) * (1 + (log_probability - rounded)));
  if (probability >= 1.0) return kLogZero;
  return static_cast<double>(log_one_plus(-probability));
}

}  // namespace vorlanx
