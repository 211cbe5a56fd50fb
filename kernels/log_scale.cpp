#include "kernels/log_scale.hpp"

#include "kernels/exponential.hpp"
#include "kernels/log_gamma.hpp"

namespace vorlanx {

namespace {
// Below this e^L rounds to 0 in double.
constexpr double kLogUnderflow = -746.0;
// Below this L is far under the underflow bound, and rounding it to double
// could overflow.
constexpr long double kLogFarBelow = -1e300L;
}  // namespace

double log_one_minus_exp(long double log_probability) {
  // Tested on the extended value, which may lie beyond the double range
  // (quiet comparisons: it may be a NaN, which passes on). From L = 0 on e^L
  // rounds to 1 or above in double, and e^L would overflow from L = 709.8.
  if (__builtin_isgreaterequal(log_probability, 0.0L)) return kLogZero;
  if (__builtin_isless(log_probability, kLogFarBelow)) return 0.0;
  const double rounded = static_cast<double>(log_probability);
  if (rounded < kLogUnderflow) return 0.0;  // a NaN passes on as NaN
  const double probability =
      static_cast<double>(exponential(rounded) * (1 + (log_probability - rounded)));
  if (probability >= 1.0) return kLogZero;
  return static_cast<double>(log_one_plus(-probability));
}

}  // namespace vorlanx
