#include "tools/accuracy/fixtures.hpp"

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "beta/beta_log_tails.hpp"

namespace accuracy {

const char* method_name(BetaMethod method) {
  switch (method) {
    case BetaMethod::kContinuedFraction:
      return "continued fraction";
    case BetaMethod::kIntegration:
      return "integration";
    case BetaMethod::kNormalApproximation:
      return "normal approximation";
    case BetaMethod::kOtherTailFraction:
      return "other tail's fraction";
    case BetaMethod::kFailed:
      return "failed";
  }
  return "?";
}

BetaTails beta_tails_at(double x, double a, double b) {
  vorlanx::BetaDistribution r{};
  r.x = x;
  r.a = a;
  r.b = b;
  r.cf_value = NAN;
  BetaTails t;
  t.status = vorlanx::beta_log_tails(&r);
  t.log_lower = r.log_lower;
  t.log_upper = r.log_upper;
  t.log_density = r.log_density;
  if (t.status != 0) {
    t.method = BetaMethod::kFailed;
  } else if (!std::isnan(r.cf_value)) {
    t.method = r.integrand_shape_sum == 0 ? BetaMethod::kContinuedFraction
                                          : BetaMethod::kOtherTailFraction;
  } else {
    double density;
    vorlanx::beta_log_density(x, a, b, &density);
    t.method =
        density == r.log_density ? BetaMethod::kIntegration : BetaMethod::kNormalApproximation;
  }
  return t;
}

bool quantile_inside_interval(const reference::Row& r) {
  const long double log_p = std::log(static_cast<long double>(r.number("p")));
  return r.extended("log_cdf_x_low") <= log_p && log_p <= r.extended("log_cdf_x_high");
}

namespace {

double gauss(double x) {
  const double d = x - 0.3;
  return std::exp(-d * d / (2 * 1.7 * 1.7));
}
int32_t gauss_integrand(double x, void*, double* v) {
  *v = gauss(x);
  return 0;
}
int32_t decay_integrand(double x, void*, double* v) {
  *v = std::exp(-x);
  return 0;
}
int32_t polynomial_integrand(double x, void*, double* v) {
  *v = (3 * x - 1) * x + 2;
  return 0;
}
int32_t bump_integrand(double x, void*, double* v) {
  *v = std::exp(-x) / (1 + x * x);
  return 0;
}
// e^-x / sqrt(x - 1) on [1, inf): the terms at the end of the range are
// still significant when x reaches 1 in double.
int32_t root_singularity_integrand(double x, void*, double* v) {
  *v = std::exp(-x) / std::sqrt(x - 1);
  return 0;
}

// A scaled value: f / beta^k from log_beta f, with k raised to the integer
// part of log_beta f when that is larger (as the beta-prime integrand does).
int32_t scaled_value(void* user, long double log_f, long double log_base, double* v) {
  auto* w = static_cast<vorlanx::QuadratureWork*>(user);
  const int32_t k = static_cast<int32_t>(std::trunc(log_f));
  if (w->exponent < k) w->exponent = k;
  *v = static_cast<double>(std::exp((log_f - w->exponent) * log_base));
  return 0;
}
// x^2000 e^-x on [0, inf) in base e: Gamma(2001), about e^13206.5.
int32_t scaled_gamma_integrand(double x, void* user, double* v) {
  return scaled_value(user, 2000 * std::log(static_cast<long double>(x)) - x, 1.0L, v);
}
// e^-x on [1e4, inf) in base 2: e^-10000, about 2^-14427.
int32_t scaled_exp_tail_integrand(double x, void* user, double* v) {
  const long double ln2 = std::log(2.0L);
  return scaled_value(user, -x / ln2, ln2, v);
}
// The standard normal density on the whole line in base e: 1, whose log 0
// only the absolute test accepts.
int32_t scaled_normal_integrand(double x, void* user, double* v) {
  return scaled_value(user, -0.5L * x * x - 0.91893853320467274178L, 1.0L, v);
}

// In scaled mode the convergence test applies to log_beta of the integral:
// for the integrals far beyond the double range (|log| ~ 1e4) the tight
// threshold keeps the accepted change of the integral small.
struct Setup {
  const char* name;
  vorlanx::Integrand integrand;
  int32_t range_kind;
  double lower, upper, centre, initial_step;
  int32_t max_halvings;
  double scale_base;  // 0: not scaled
  int32_t absolute_test;
  int32_t tight_mode;
};

constexpr double kQuadratureTolerance = 1e-13;
constexpr int32_t kInitialExponent = -2147483647;

const Setup kSetups[] = {
    {"gauss_whole_line", gauss_integrand, vorlanx::kRangeWholeLine, 0, 0, 0.3, 1.0, 12, 0, 0, 0},
    {"exp_half_line_0.5", decay_integrand, vorlanx::kRangeHalfLine, 0.5, 0, 1.5, 1.0, 12, 0, 0, 0},
    // The centre lies below the lower end: the initial step is the offset.
    {"exp_half_line_3", decay_integrand, vorlanx::kRangeHalfLine, 3.0, 0, 2.0, 1.0, 12, 0, 0, 0},
    {"poly_interval", polynomial_integrand, vorlanx::kRangeInterval, -1.0, 2.0, 0.5, 1.0, 12, 0, 0,
     0},
    {"bump_interval", bump_integrand, vorlanx::kRangeInterval, 0.0, 1.0, 0.4, 1.0, 12, 0, 0, 0},
    {"endpoint_root_singularity", root_singularity_integrand, vorlanx::kRangeHalfLine, 1.0, 0, 2.0,
     1.0, 12, 0, 0, 0},
    {"scaled_gamma_2001", scaled_gamma_integrand, vorlanx::kRangeHalfLine, 0.0, 0, 2000.0, 1.0, 15,
     M_E, 0, vorlanx::kTightMode},
    {"scaled_exp_tail_1e4", scaled_exp_tail_integrand, vorlanx::kRangeHalfLine, 1e4, 0, 1e4 + 1,
     1.0, 12, 2.0, 0, vorlanx::kTightMode},
    {"scaled_normal_density", scaled_normal_integrand, vorlanx::kRangeWholeLine, 0, 0, 0.0, 1.0, 12,
     M_E, 1, 0},
};

}  // namespace

void set_up_quadrature_case(const std::string& name, QuadratureCase* c) {
  for (const auto& s : kSetups) {
    if (name != s.name) continue;
    c->work = vorlanx::QuadratureWork{};
    vorlanx::QuadratureWork& w = c->work;
    w.integrand = s.integrand;
    w.user = &w;
    w.range_kind = s.range_kind;
    w.lower = s.lower;
    w.upper = s.upper;
    w.centre = s.centre;
    w.initial_step = s.initial_step;
    w.max_halvings = s.max_halvings;
    w.tolerance = kQuadratureTolerance;
    w.test_kind = vorlanx::kTestRelative;
    c->log_base = 0;
    if (s.scale_base != 0) {
      w.log_scaled = 1;
      w.scale_base = s.scale_base;
      w.exponent = w.sum_exponent = kInitialExponent;
      w.absolute_test = s.absolute_test;
      w.tight_mode = s.tight_mode;
      c->log_base = std::log(s.scale_base);
    }
    return;
  }
  throw std::runtime_error("no quadrature case " + name);
}

long double integrate_case(QuadratureCase* c) {
  double result;
  if (vorlanx::trapezoid_integrate(&c->work, &result) != 0) return NAN;
  long double log_result = std::log(static_cast<long double>(result));
  if (c->work.log_scaled) log_result += c->work.exponent * static_cast<long double>(c->log_base);
  return log_result;
}

std::map<std::string, Components> load_components(const reference::Table& mixtures) {
  std::map<std::string, Components> all;
  for (const auto& r : mixtures.rows) {
    Components& c = all[r.text("mixture")];
    c.weights.push_back(r.number("weight"));
    c.means.push_back(r.number("mean"));
    c.sds.push_back(r.number("sd"));
  }
  return all;
}

vorlanx::NormalMixture mixture_record(Components& c, int32_t options) {
  vorlanx::NormalMixture m{};
  m.options = options;
  m.component_count = static_cast<int32_t>(c.weights.size());
  m.weights = c.weights.data();
  m.means = c.means.data();
  m.sds = c.sds.data();
  return m;
}

}  // namespace accuracy
