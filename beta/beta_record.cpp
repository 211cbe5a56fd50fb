// The moments of the beta distribution and its log density.
#include "beta/beta_record.hpp"

#include "kernels/constants.hpp"
#include "kernels/double_bits.hpp"
#include "kernels/log_gamma.hpp"
#include "kernels/x87.hpp"
#include "module/host_services.hpp"

namespace vorlanx {

void fill_beta_moments(BetaDistribution* r) {
  if (r->moments_cached != 0) return;
  const double a = r->a, b = r->b;
  r->mean = a / (a + b);
  const double variance = a * b / (a + b) / (a + b) / (a + b + 1.0);
  // Shapes not yet validated may make the variance negative or NaN.
  r->sd = variance >= 0.0 ? static_cast<double>(x87::square_root(variance)) : __builtin_nan("");
  r->moments_cached = 1;
}

int32_t beta_log_density(double x, double a, double b, double* out) {
  if (!(x >= 0.0) || !(x <= 1.0) || !(a > 0.0) || !(b > 0.0)) return 1;
  long double value;
  if (x == 0.0 || x == 1.0) {
    // The density is finite and nonzero at 0 only for a = 1 (it is b), at 1
    // only for b = 1 (it is a).
    const double shape_one = x == 0.0 ? a : b;
    const double other = x == 0.0 ? b : a;
    if (shape_one != 1.0) {
      copy_missing_value(out);
      return 0;
    }
    value = x87::natural_log(other);
  } else {
    // An infinite shape leaves ln B(a, b) undefined. Where ln B comes from
    // log_beta's extended form (a + b beyond DBL_MAX, the smaller shape
    // above about 2.5e305), the terms, each that large, cancel to a log
    // density that keeps none of their digits (355 at x = 1/2 for
    // a = b = 1e308, from terms of -1.4e308).
    if (!is_finite(a + b) || log_beta_in_extended_form(a, b)) return 1;
    value = (a - 1.0) * x87::natural_log(x) + (b - 1.0) * log_one_plus(-x) - log_beta(a, b);
  }
  // No finite double: ln b for b = inf at x = 0, or a logarithm beyond the
  // double range (shapes near it), tested before the store would overflow.
  if (!__builtin_isless(__builtin_fabsl(value), kDoubleOverflowThreshold)) return 1;
  *out = static_cast<double>(value);
  return 0;
}
}  // namespace vorlanx
