// Accuracy of the beta-distribution routines and the trapezoidal integrator
// against the reference tables of tools/make_beta_references.py: one
// measurement per routine and table (the rows of the accuracy table whose
// bounds the tests assert), and the helpers the tests share with them.
#pragma once

#include <string>

#include "beta/beta_distribution.hpp"
#include "beta/trapezoid.hpp"
#include "tools/accuracy/accuracy.hpp"

namespace accuracy {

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

// beta_tails.csv. A larger tail whose log lies below the normal double
// range (0 in double) is left out of the rows; the tests check it
// separately.
Row measure_beta_log_lower(const reference::Table& table);
Row measure_beta_log_upper(const reference::Table& table);
// beta_log_density, as the relative error of the density.
Row measure_beta_log_density(const reference::Table& table);
reference::Table beta_moderate_shapes(const reference::Table& table);  // a, b <= 1e3
reference::Table beta_large_shapes(const reference::Table& table);     // max(a, b) in (1e3, 1e7]
reference::Table beta_huge_shapes(const reference::Table& table);      // max(a, b) > 1e7
reference::Table beta_by_method(const reference::Table& table, BetaMethod method);
reference::Table beta_computed(const reference::Table& table);  // status 0
// The smaller tail below e^-708.4: the probability underflows in double.
reference::Table beta_deep_tails(const reference::Table& table);

// beta_quantile.csv, the rows whose quantile lies inside the search
// interval: x relative for p <= 1/2, 1 - x relative above.
Row measure_beta_quantile(const reference::Table& table);
reference::Table quantile_lower_half(const reference::Table& table);  // p <= 1/2
reference::Table quantile_upper_half(const reference::Table& table);  // p > 1/2
// The row's quantile lies inside [x_low, x_high]: ln P(X <= x_low) <= ln p
// <= ln P(X <= x_high).
bool quantile_inside_interval(const reference::Row& row);

// beta_quadrature.csv: each case integrated as set up by quadrature_case;
// the row holds the relative error of the integral (got / exact - 1).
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
Row measure_quadrature(const reference::Table& table);
// All cases but the end-point singularity, whose truncated end costs ~1e-8.
reference::Table known_integrals(const reference::Table& table);

}  // namespace accuracy
