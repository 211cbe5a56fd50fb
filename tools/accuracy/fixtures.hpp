// The fixtures that the accuracy tool's rows and the tests share: the beta
// tails at a point with the method that produced them, the test integrals
// of the trapezoidal integrator by name, the quantile search's interval on
// beta_quantile.csv, and the test mixtures of normal_mixtures.csv.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "beta/beta_distribution.hpp"
#include "beta/trapezoid.hpp"
#include "normal/normal_mixture.hpp"
#include "tools/reference_table.hpp"

namespace accuracy {

// ---- beta tails -------------------------------------------------------------

// Which method of beta_log_tails produced the result. Read from the record
// after the call, not from inside the routine: the continued fraction
// stores its log tail in cf_value (a NaN before the call), the integration
// fills integrand_shape_sum (which a cleared record holds as 0), both where
// the fraction on the other tail follows the integration, and the normal
// approximation replaces log_density by a standard normal log density.
enum class BetaMethod {
  kContinuedFraction,
  kIntegration,
  kNormalApproximation,
  kOtherTailFraction,
  kFailed
};
const char* method_name(BetaMethod method);

struct BetaTails {
  int32_t status;
  double log_lower, log_upper, log_density;
  BetaMethod method;
};
// beta_log_tails on a cleared record.
BetaTails beta_tails_at(double x, double a, double b);

// ---- beta quantile ----------------------------------------------------------

// A row of beta_quantile.csv whose quantile lies inside the search interval
// [x_low, x_high]: ln P(X <= x_low) <= ln p <= ln P(X <= x_high).
bool quantile_inside_interval(const reference::Row& row);

// ---- the integrator's test integrals ----------------------------------------

// A case of beta_quadrature.csv, integrated as set up by
// set_up_quadrature_case.
struct QuadratureCase {
  vorlanx::QuadratureWork work;
  double log_base;  // ln of the scale base when scaled, else 0
};
// A cleared work record set up for the named case; throws for an unknown
// name. The caller must keep the record where it is while integrating:
// the scaled integrands reach it through `user`.
void set_up_quadrature_case(const std::string& name, QuadratureCase* c);
// ln of the integral (ln result + exponent ln beta when scaled); NaN on a
// nonzero status.
long double integrate_case(QuadratureCase* c);

// ---- normal mixtures --------------------------------------------------------

// The test mixtures of normal_mixtures.csv, by name.
struct Components {
  std::vector<double> weights, means, sds;
};
std::map<std::string, Components> load_components(const reference::Table& mixtures);
// A record for c (which it points into, and in quantile mode sorts).
vorlanx::NormalMixture mixture_record(Components& c, int32_t options);

}  // namespace accuracy
