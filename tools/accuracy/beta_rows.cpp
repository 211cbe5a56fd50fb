/*
 * Measures how far the beta-distribution routines and the trapezoidal integrator stray from
 * tabulated reference values. Selection functions narrow a reference table and record the choice
 * in its subset text; measuring functions then run a routine over the remaining rows and collect
 * result, exact value and arguments in a Row. The Row's set name is the file name plus that subset
 * text, and bound_of matches it and the routine name exactly, so the strings here and in kBounds
 * must change together. The registration at the end loads the tables and fixes which combinations
 * are measured.
 */
#include "tools/accuracy/beta_rows.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "beta/beta_distribution.hpp"

namespace accuracy {

namespace {

// A path without a slash is kept whole: find_last_of then gives npos, and npos + 1 wraps to 0.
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
    // A subnormal reference such as 1e-310 has too few bits for a relative error to mean much. An
    // exact 0 passes the test and is still measured.
    if (exact != 0 && std::fabs(exact) < DBL_MIN) continue;
    row.add(evaluate(r), exact, arguments_of(r, {"x", "a", "b"}));
  }
  return row;
}

BetaTails tails_of(const reference::Row& r) {
  return beta_tails_at(r.number("x"), r.number("a"), r.number("b"));
}

}  // namespace

Row measure_beta_log_lower(const reference::Table& t) {
  return measure("beta_log_tails log_lower", t, "log_lower", [](const reference::Row& r) {
    const BetaTails tails = tails_of(r);
    // A failed status turns into NaN instead of being skipped, so the failure still reaches the
    // row as a point.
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
    // `out` is read only when the status is 0. The difference is taken in long double and expm1
    // keeps its small digits: out - exact = 1e-13 gives 1 + 1e-13, about 450 ulps of 1.
    const double ratio =
        status != 0 ? NAN : static_cast<double>(1.0L + std::expm1(out - r.extended("log_density")));
    row.add(ratio, 1.0L, arguments_of(r, {"x", "a", "b"}));
  }
  return row;
}

// The three shape sets do not overlap: a = b = 1000 is moderate, a = 1000 with b = 1001 is large,
// and a maximum of exactly 1e7 is still large. Each appends to the subset text it receives, so
// filters can be chained and their order shows in the name.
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
    // The limit is ln(DBL_MIN). Taking the minimum of the two logs catches a deep tail on either
    // side.
    return std::min(r.extended("log_lower"), r.extended("log_upper")) < -708.3964185L;
  });
  s.subset = t.subset + " (smaller tail below e^-708.4)";
  return s;
}

// The method is found by running the routine on the row, not read from a column, so a change in
// how the routine picks its method moves rows from one set to another.
reference::Table beta_by_method(const reference::Table& t, BetaMethod method) {
  auto s = reference::select(
      t, [method](const reference::Row& r) { return tails_of(r).method == method; });
  s.subset = t.subset + " (" + method_name(method) + ")";
  return s;
}

reference::Table design_region(const reference::Table& t, const std::string& region) {
  return reference::select(
      t, [region](const reference::Row& r) { return r.text("region") == region; },
      " (" + region + ")");
}

namespace {

// The magnitude of a logarithm up to which the bound max(1e-12, 4 ulps) is
// the absolute 1e-12 (4 ulps of 1024 are 9.1e-13).
constexpr long double kSmallLogarithm = 1024.0L;

// Comparing the test with `small` puts each reference in exactly one class; a magnitude of exactly
// 1024 is small.
bool in_size_class(long double exact, bool small) {
  return (std::fabs(exact) <= kSmallLogarithm) == small;
}

std::string size_class(bool small) { return small ? " (|log| <= 1024)" : " (|log| > 1024)"; }

}  // namespace

Row measure_beta_log_tails_by_size(const reference::Table& t, bool small) {
  Row row("beta_log_tails logs", file_of(t) + size_class(small));
  for (const auto& r : t.rows) {
    const BetaTails tails = tails_of(r);
    const std::string at = arguments_of(r, {"x", "a", "b"});
    for (const char* column : {"log_lower", "log_upper"}) {
      const long double exact = r.extended(column);
      // The two logs of a row are classed separately: with log_lower = -2000 the upper log is
      // practically 0, so the first counts as large and the second as small.
      if (!in_size_class(exact, small)) continue;
      // Index 4 is the first letter after "log_", 'l' or 'u', which tells the two columns apart.
      const double got = tails.status != 0  ? NAN
                         : column[4] == 'l' ? tails.log_lower
                                            : tails.log_upper;
      row.add(got, exact, at + " " + column);
    }
  }
  return row;
}

Row measure_beta_log_density_by_size(const reference::Table& t, bool small) {
  // The routine name changes with the class because the measured quantity does: a density ratio
  // for small logs, the log itself for large ones.
  Row row(small ? "beta_log_density (density)" : "beta_log_density",
          file_of(t) + size_class(small));
  for (const auto& r : t.rows) {
    const long double exact = r.extended("log_density");
    if (!in_size_class(exact, small)) continue;
    double out;
    const int32_t status =
        vorlanx::beta_log_density(r.number("x"), r.number("a"), r.number("b"), &out);
    if (small) {
      const double ratio = status != 0 ? NAN : static_cast<double>(1.0L + std::expm1(out - exact));
      row.add(ratio, 1.0L, arguments_of(r, {"x", "a", "b"}));
    } else {
      // As a density ratio, one ulp of a log near 1e6 (1.2e-10) would already show as about 5e5
      // ulps of 1, so large logs are compared directly.
      row.add(status != 0 ? NAN : out, exact, arguments_of(r, {"x", "a", "b"}));
    }
  }
  return row;
}

namespace {

// The quantile request for a row's a, b and p: x, or NaN where the status
// is not 0.
double quantile_of_row(const reference::Row& r) {
  // Value initialization zeroes the fields not set below. The same struct carries the request in
  // and the quantile out.
  vorlanx::BetaDistribution d{};
  d.flags = vorlanx::BETA_QUANTILE;
  d.a = r.number("a");
  d.b = r.number("b");
  d.p = r.number("p");
  return vorlanx::beta_distribution(&d) == 0 ? d.x : NAN;
}

}  // namespace

Row measure_beta_design_quantile(const reference::Table& t) {
  Row row("beta_distribution quantile (root)", file_of(t));
  for (const auto& r : t.rows) {
    const long double exact = r.extended("x");
    // Written as a negation so that a NaN reference is dropped too; unlike in measure(), 0 is also
    // left out.
    if (!(exact >= DBL_MIN)) continue;
    const long double scale = std::max(exact, r.extended("scale"));
    // With exact = 1e-20, a result of 3e-20 and a scale of 1e-6, the error is 2e-14, about 90 ulps
    // of 1, although x itself is off by a factor of 3.
    const double ratio = static_cast<double>(1.0L + (quantile_of_row(r) - exact) / scale);
    row.add(ratio, 1.0L, arguments_of(r, {"a", "b", "p"}));
  }
  return row;
}

reference::Table quantile_lower_half(const reference::Table& t) {
  auto s = reference::select(t, [](const reference::Row& r) {
    return quantile_inside_interval(r) && r.number("p") <= 0.5;
  });
  // Assigned, not appended: a subset text already on the table would be lost from the name.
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
    const double x = quantile_of_row(r);
    // The split has to agree with quantile_lower_half and quantile_upper_half, where p = 0.5
    // belongs to the lower half; otherwise a set would mix x with 1 - x.
    const bool upper = r.number("p") > 0.5;
    // For x in [1/2, 1] the subtraction is exact, but it exposes the rounding of x: at 1 - x =
    // 1e-8, half a spacing of x (5.5e-17) is already 5.5e-9 relative, about 2.5e7 ulps.
    const double got = upper ? 1.0 - x : x;
    row.add(got, r.extended(upper ? "one_minus_x" : "x"), arguments_of(r, {"a", "b", "p"}));
  }
  return row;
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
    // The case starts uninitialized, so the set-up by name has to come before the integration.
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

// Constructing this namespace-scope object hands over the callback, so no other code here has to
// call it. "beta" is also the family under which kBounds lists these rows.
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
    // bound_failures reports a row without points, so a method that no reference row takes adds
    // none. If a set that has a bound becomes empty, it still fails there as a bound without a
    // measured row.
    if (set.rows.empty()) continue;
    c.add(measure_beta_log_lower(set));
    c.add(measure_beta_log_upper(set));
  }
  // The random designs by region (tools/make_beta_region_references.py).
  const auto designs = c.table("beta_designs.csv");
  const auto densities = c.table("beta_density_designs.csv");
  const auto quantiles = c.table("beta_design_quantiles.csv");
  for (const char* region : {"tiny", "moderate", "large", "huge"}) {
    for (bool small : {true, false}) {
      const Row logs = measure_beta_log_tails_by_size(design_region(designs, region), small);
      // The size split happens inside the measurement, so an empty class shows only afterwards.
      if (logs.points() > 0) c.add(logs);
    }
  }
  for (const auto& set :
       {design_region(designs, "tiny"), design_region(designs, "moderate"),
        design_region(designs, "large"), design_region(designs, "huge"), densities}) {
    for (bool small : {true, false}) {
      const Row density = measure_beta_log_density_by_size(set, small);
      if (density.points() > 0) c.add(density);
    }
  }
  // (No tiny shapes: their quantiles lie beyond the doubles almost
  // everywhere; the census's quantile region from 1e-3 covers small ones.)
  for (const char* region : {"moderate", "large", "huge"})
    c.add(measure_beta_design_quantile(design_region(quantiles, region)));
  // Takes whatever is outside the four named regions; "tiny" is listed to keep it out. A new
  // random region would land among the cases unless its name is added here.
  c.add(measure_beta_design_quantile(reference::select(
      quantiles,
      [](const reference::Row& r) {
        const std::string region = r.text("region");
        return region != "tiny" && region != "moderate" && region != "large" && region != "huge";
      },
      " (cases)")));
  const auto quantile = c.table("beta_quantile.csv");
  c.add(measure_beta_quantile(quantile_lower_half(quantile)));
  c.add(measure_beta_quantile(quantile_upper_half(quantile)));
  const auto quadrature = c.table("beta_quadrature.csv");
  c.add(measure_quadrature(known_integrals(quadrature)));
});

}  // namespace

}  // namespace accuracy
