#include "kernels/log_scale.hpp"

#include "kernels/exponential.hpp"
#include "kernels/log_gamma.hpp"

namespace vorlanx {

namespace {
// Below this e^L rounds to 0 in double.
constexpr double kLogUnderflow = -746.0;
}  // namespace

double log_one_minus_exp(long double log_probability) {
  const double rounded = static_cast<double>(log_probability);
  if (rounded < kLogUnderflow) return 0.0;  // a NaN passes on as NaN
  const double probability =
      static_cast<double>(exponential(rounded) * (1 + (log_probability - rounded)));
  if (probability >= 1.0) return kLogZero;
  return static_cast<double>(log_one_plus(-probability));
}

}  // namespace vorlanx
