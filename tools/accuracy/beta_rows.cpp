#include "tools/accuracy/beta_rows.hpp"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "beta/beta_log_tails.hpp"

namespace accuracy {

namespace {

std::string file_of(const reference::Table& t) {
  return t.path.substr(t.path.find_last_of('/') + 1) + t.subset;
}

std::string arguments_of(const reference::Row& r, const std::vector<std::string>& inputs) {
  std::string arguments;
  for (const auto& column : inputs)
    arguments += (arguments.empty() ? "" : " ") + column + "=" + r.text(column);
  return where(r, arguments);
}

// One row: evaluate(row) against the reference column, over the rows whose
// reference lies in the normal double range (or is 0).
template <typename Evaluate>
Row measure(const std::string& routine, const reference::Table& table,
            const std::string& reference_column, Evaluate evaluate) {
  Row row(routine, file_of(table));
  for (const auto& r : table.rows) {
    const long double exact = r.extended(reference_column);
    if (exact != 0 && std::fabs(exact) < DBL_MIN) continue;
    row.add(evaluate(r), exact, arguments_of(r, {"x", "a", "b"}));
  }
  return row;
}

BetaTails tails_of(const reference::Row& r) {
  return beta_tails_at(r.number("x"), r.number("a"), r.number("b"));
}

// ---- the integrator's test integrals ----------------------------------------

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

Row measure_beta_log_lower(const reference::Table& t) {
  return measure("beta_log_tails log_lower", t, "log_lower", [](const reference::Row& r) {
    const BetaTails tails = tails_of(r);
    return tails.status == 0 ? tails.log_lower : NAN;
  });
}

Row measure_beta_log_upper(const reference::Table& t) {
  return measure("beta_log_tails log_upper", t, "log_upper", [](const reference::Row& r) {
    const BetaTails tails = tails_of(r);
    return tails.status == 0 ? tails.log_upper : NAN;
  });
}

Row measure_beta_log_density(const reference::Table& t) {
  // The error of a log density is the relative error of the density: the
  // row holds e^(got - exact) as a double next to 1 (a log density near 0
  // has no useful relative error of its own).
  Row row("beta_log_density (density)", file_of(t));
  for (const auto& r : t.rows) {
    double out;
    const int32_t status =
        vorlanx::beta_log_density(r.number("x"), r.number("a"), r.number("b"), &out);
    const double ratio =
        status != 0 ? NAN : static_cast<double>(1.0L + std::expm1(out - r.extended("log_density")));
    row.add(ratio, 1.0L, arguments_of(r, {"x", "a", "b"}));
  }
  return row;
}

reference::Table beta_moderate_shapes(const reference::Table& t) {
  auto s = reference::select(
      t, [](const reference::Row& r) { return r.number("a") <= 1000 && r.number("b") <= 1000; });
  s.subset = t.subset + " (a, b <= 1e3)";
  return s;
}

reference::Table beta_large_shapes(const reference::Table& t) {
  auto s = reference::select(t, [](const reference::Row& r) {
    const double m = std::max(r.number("a"), r.number("b"));
    return m > 1000 && m <= 1e7;
  });
  s.subset = t.subset + " (max(a, b) in (1e3, 1e7])";
  return s;
}

reference::Table beta_huge_shapes(const reference::Table& t) {
  auto s = reference::select(
      t, [](const reference::Row& r) { return std::max(r.number("a"), r.number("b")) > 1e7; });
  s.subset = t.subset + " (max(a, b) > 1e7)";
  return s;
}

reference::Table beta_deep_tails(const reference::Table& t) {
  auto s = reference::select(t, [](const reference::Row& r) {
    return std::min(r.extended("log_lower"), r.extended("log_upper")) < -708.3964185L;
  });
  s.subset = t.subset + " (smaller tail below e^-708.4)";
  return s;
}

reference::Table beta_computed(const reference::Table& t) {
  auto s = reference::select(t, [](const reference::Row& r) { return tails_of(r).status == 0; });
  s.subset = t.subset + " (status 0)";
  return s;
}

reference::Table beta_by_method(const reference::Table& t, BetaMethod method) {
  auto s = reference::select(
      t, [method](const reference::Row& r) { return tails_of(r).method == method; });
  s.subset = t.subset + " (" + method_name(method) + ")";
  return s;
}

bool quantile_inside_interval(const reference::Row& r) {
  const long double log_p = std::log(static_cast<long double>(r.number("p")));
  return r.extended("log_cdf_x_low") <= log_p && log_p <= r.extended("log_cdf_x_high");
}

reference::Table quantile_lower_half(const reference::Table& t) {
  auto s = reference::select(t, [](const reference::Row& r) {
    return quantile_inside_interval(r) && r.number("p") <= 0.5;
  });
  s.subset = " (p <= 1/2: x)";
  return s;
}

reference::Table quantile_upper_half(const reference::Table& t) {
  auto s = reference::select(t, [](const reference::Row& r) {
    return quantile_inside_interval(r) && r.number("p") > 0.5;
  });
  s.subset = " (p > 1/2: 1 - x)";
  return s;
}

Row measure_beta_quantile(const reference::Table& t) {
  Row row("beta_distribution quantile", file_of(t));
  for (const auto& r : t.rows) {
    vorlanx::BetaDistribution d{};
    d.flags = vorlanx::BETA_QUANTILE;
    d.a = r.number("a");
    d.b = r.number("b");
    d.p = r.number("p");
    const bool ok = vorlanx::beta_distribution(&d) == 0;
    const bool upper = d.p > 0.5;
    const double got = !ok ? NAN : upper ? 1.0 - d.x : d.x;
    row.add(got, r.extended(upper ? "one_minus_x" : "x"), arguments_of(r, {"a", "b", "p"}));
  }
  return row;
}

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

reference::Table known_integrals(const reference::Table& t) {
  auto s = reference::select(
      t, [](const reference::Row& r) { return r.text("case") != "endpoint_root_singularity"; });
  s.subset = " (smooth integrands)";
  return s;
}

Row measure_quadrature(const reference::Table& t) {
  Row row("trapezoid_integrate", file_of(t));
  for (const auto& r : t.rows) {
    QuadratureCase c;
    set_up_quadrature_case(r.text("case"), &c);
    const long double log_got = integrate_case(&c);
    // got / exact as a double next to 1: its relative error is that of the
    // integral, also where the integral itself is no double.
    const double ratio = static_cast<double>(1.0L + std::expm1(log_got - r.extended("log_value")));
    row.add(ratio, 1.0L, where(r, r.text("case")));
  }
  return row;
}

namespace {

const Registration beta(2, "beta", [](Context& c) {
  const auto tails = c.table("beta_tails.csv");
  for (const auto& shapes :
       {beta_moderate_shapes(tails), beta_large_shapes(tails), beta_huge_shapes(tails)})
    c.add(measure_beta_log_density(shapes));
  // By the method taken (the points column counts how often each is), the
  // continued fraction's also by size and for the deep tails.
  const auto fraction = beta_by_method(tails, BetaMethod::kContinuedFraction);
  for (const auto& set : {fraction, beta_moderate_shapes(fraction), beta_large_shapes(fraction),
                          beta_huge_shapes(fraction), beta_deep_tails(fraction),
                          beta_by_method(tails, BetaMethod::kIntegration),
                          beta_by_method(tails, BetaMethod::kNormalApproximation),
                          beta_by_method(tails, BetaMethod::kOtherTailFraction)}) {
    if (set.rows.empty()) continue;
    c.add(measure_beta_log_lower(set));
    c.add(measure_beta_log_upper(set));
  }
  const auto quantile = c.table("beta_quantile.csv");
  c.add(measure_beta_quantile(quantile_lower_half(quantile)));
  c.add(measure_beta_quantile(quantile_upper_half(quantile)));
  const auto quadrature = c.table("beta_quadrature.csv");
  c.add(measure_quadrature(known_integrals(quadrature)));
});

}  // namespace

}  // namespace accuracy
