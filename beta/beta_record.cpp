// The moments of the beta distribution and its log density.
#include "beta/beta_record.hpp"

#include "kernels/beta_density.hpp"
#include "kernels/constants.hpp"
#include "kernels/double_bits.hpp"
#include "kernels/double_range.hpp"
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

BetaLogDensity beta_log_density_inside(const BetaPoint& point, double a, double b) {
  const long double log_x_term = (a - 1.0) * point.log_x;
  const long double log_y_term = (b - 1.0) * point.log_one_minus_x;
  const long double point_terms = __builtin_fabsl(log_x_term) + __builtin_fabsl(log_y_term);
  if (direct_log_density_holds(direct_log_density_error(a, b, point_terms))) {
    const long double log_b = log_beta(a, b);
    const long double direct = log_x_term + log_y_term - log_b;
    const long double error = direct_log_density_error(a, b, point_terms + __builtin_fabsl(log_b));
    if (direct_log_density_holds(error)) return {direct, error};
  }
  const long double saddle = saddle_point_log_density(point, a, b);
  return {saddle, saddle_point_error(saddle)};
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
    // An infinite shape leaves ln B(a, b) undefined.
    if (!is_finite(a) || !is_finite(b)) return 1;
    value = beta_log_density_inside(beta_point(x), a, b).value;
  }
  // No finite double: ln b for b = inf at x = 0, or a logarithm beyond the
  // double range (shapes near it), tested before the store would overflow.
  if (!__builtin_isless(__builtin_fabsl(value), kDoubleOverflowThreshold)) return 1;
  *out = static_cast<double>(value);
  return 0;
}
}  // namespace vorlanx
