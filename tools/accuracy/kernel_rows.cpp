/*
 * Turns reference tables into the kernels' rows of the accuracy table. Each measuring function
 * calls one kernel at the arguments of a table row and has the result compared with the
 * high-precision value in a named column. The selecting functions cut a table into subsets by
 * regime, so that large errors in one regime do not hide the figures of another. The beta designs
 * are also split by the method that incomplete_beta ends up using, which is found by running the
 * same continued fractions again. The registration at the end joins these parts: it fetches the
 * tables, cuts them and adds the rows.
 */
#include "tools/accuracy/kernel_rows.hpp"

#include <cfloat>
#include <cmath>

#include "kernels/beta_fraction.hpp"
#include "kernels/constants.hpp"
#include "kernels/error_function.hpp"
#include "kernels/exponential.hpp"
#include "kernels/incomplete_beta.hpp"
#include "kernels/log_gamma.hpp"
#include "kernels/log_scale.hpp"

namespace accuracy {

// Exact negation of the test in near_zeros, so the two sets share no row: ln Gamma(5) = 3.18 falls
// here, ln Gamma(1.5) = -0.12 there, and a magnitude of exactly 1 here. The text in parentheses
// tells the two sets apart in the table.
reference::Table away_from_zeros(const reference::Table& t) {
  return reference::select(
      t, [](const reference::Row& r) { return std::fabs(r.extended("lgamma")) >= 1; },
      " (|ln Gamma| >= 1)");
}

reference::Table near_zeros(const reference::Table& t) {
  return reference::select(
      t, [](const reference::Row& r) { return std::fabs(r.extended("lgamma")) < 1; },
      " (|ln Gamma| < 1)");
}

reference::Table moderate_shapes(const reference::Table& t) {
  return reference::select(
      t, [](const reference::Row& r) { return r.number("a") <= 1e4 && r.number("b") <= 1e4; },
      " (a, b <= 1e4)");
}

reference::Table large_shapes(const reference::Table& t) {
  return reference::select(
      t, [](const reference::Row& r) { return r.number("a") > 1e4 || r.number("b") > 1e4; },
      " (a or b > 1e4)");
}

// Overlaps moderate_shapes, whose test has no lower limit: a row with a = b = 1e-305 is measured
// in both sets.
reference::Table tiny_shapes(const reference::Table& t) {
  return reference::select(
      t, [](const reference::Row& r) { return r.number("a") < 1e-300 && r.number("b") < 1e-300; },
      " (a, b < 1e-300)");
}

reference::Table up_to_1000_trials(const reference::Table& t) {
  return reference::select(
      t, [](const reference::Row& r) { return r.number("n") <= 1000; }, " (n <= 1000)");
}

reference::Table more_than_1000_trials(const reference::Table& t) {
  return reference::select(
      t, [](const reference::Row& r) { return r.number("n") > 1000; }, " (n > 1000)");
}

Row measure_exponential(const reference::Table& t) {
  return measure("exponential", t, {"x"}, "exp", [](const reference::Row& r) {
    // The cast rounds to double before the comparison, so the error is that of the stored double
    // and not of a wider intermediate.
    return static_cast<double>(vorlanx::exponential(r.number("x")));
  });
}

Row measure_power(const reference::Table& t) {
  return measure("power", t, {"x", "y"}, "pow", [](const reference::Row& r) {
    return static_cast<double>(vorlanx::power(r.number("x"), r.number("y")));
  });
}

Row measure_log_gamma(const reference::Table& t) {
  return measure("log_gamma", t, {"x"}, "lgamma", [](const reference::Row& r) {
    return static_cast<double>(vorlanx::log_gamma(r.number("x")));
  });
}

Row measure_log_beta(const reference::Table& t) {
  return measure("log_beta", t, {"a", "b"}, "lbeta", [](const reference::Row& r) {
    return static_cast<double>(vorlanx::log_beta(r.number("a"), r.number("b")));
  });
}

Row measure_log_one_plus(const reference::Table& t) {
  return measure("log_one_plus", t, {"x"}, "log1p", [](const reference::Row& r) {
    return static_cast<double>(vorlanx::log_one_plus(r.number("x")));
  });
}

reference::Table near_zero_log(const reference::Table& t) {
  return reference::select(
      t, [](const reference::Row& r) { return r.number("L") > -0x1p-14; }, " (L > -2^-14)");
}

reference::Table below_near_zero_log(const reference::Table& t) {
  return reference::select(
      t, [](const reference::Row& r) { return r.number("L") <= -0x1p-14; }, " (L <= -2^-14)");
}

// For very negative L the exact value is close to -e^L and can leave the double range: L = -800
// gives about -1e-347. The last argument is there for such points.
Row measure_log_one_minus_exp(const reference::Table& t) {
  return measure(
      "log_one_minus_exp", t, {"L"}, "log1mexp",
      [](const reference::Row& r) { return vorlanx::log_one_minus_exp(r.number("L")); },
      BelowDoubleRange::kSkip);
}

Row measure_erf(const reference::Table& t) {
  return measure("error_function", t, {"x"}, "erf",
                 [](const reference::Row& r) { return vorlanx::error_function(r.number("x")); });
}

// The rows whose erfc argument x * scale lies inside the computed range:
// erfc is computed (not set to 0) while -x^2 stays above ln DBL_MIN.
reference::Table inside_erfc_range(const reference::Table& t, double scale) {
  // The test is on the square, so it drops large arguments of either sign. With scale 1 it keeps
  // |x| up to about 26.6; with 1/sqrt(2), the factor by which the normal CDF reduces to erfc, up
  // to about 37.6. Thus x = 30 is dropped for erfc (-900) and kept for the CDF (-450).
  return reference::select(t, [scale](const reference::Row& r) {
    const double x = r.number("x") * scale;
    return -(x * x) >= vorlanx::kLogSmallestNormal;
  });
}

Row measure_erfc(const reference::Table& t) {
  return measure(
      "error_function_complement", inside_erfc_range(t, 1.0), {"x"}, "erfc",
      [](const reference::Row& r) { return vorlanx::error_function_complement(r.number("x")); });
}

Row measure_normal_cdf(const reference::Table& t) {
  return measure("normal_cdf", inside_erfc_range(t, vorlanx::kOneOverSqrtTwo), {"x"}, "lower",
                 [](const reference::Row& r) { return vorlanx::normal_cdf(r.number("x")); });
}

Row measure_incomplete_beta(const reference::Table& t) {
  return measure("incomplete_beta", t, {"x", "a", "b"}, "ibeta", [](const reference::Row& r) {
    // Neither a probability nor a density can be -2, so an output that the call leaves unwritten
    // shows up as a gross error.
    double result = -2, density = -2;
    vorlanx::incomplete_beta(r.number("x"), r.number("a"), r.number("b"), &result, &density);
    return result;
  });
}

Row measure_beta_density(const reference::Table& t) {
  return measure(
      "incomplete_beta density", t, {"x", "a", "b"}, "density", [](const reference::Row& r) {
        double result = -2, density = -2;
        vorlanx::incomplete_beta(r.number("x"), r.number("a"), r.number("b"), &result, &density);
        return density;
      });
}

// Repeats the choices of incomplete_beta without computing its result; the fraction's value is
// discarded and only whether it settled counts. Tolerance, thresholds and pass limits must agree
// with that routine, or rows land in the wrong set of the designs.
bool normal_approximation_taken(double x, double a, double b) {
  constexpr double kTolerance = 0x1.0000000000002p-50;  // incomplete_beta's
  if (!vorlanx::paulson_applies(a, b)) return false;
  // When x is so small that 1 - x rounds to 1, as at x = 1e-17, the lower tail is kept and
  // upper_tail_first is not asked.
  const bool upper = 1.0 - x < 1.0 && vorlanx::upper_tail_first(x, a, b);
  // The upper tail at x is the lower tail at 1 - x with the shapes exchanged.
  const double p = upper ? b : a, q = upper ? a : b, y = upper ? 1.0 - x : x;
  // Takes x itself for the upper tail, since 1 - (1 - x) would lose digits: for x = 1e-10 it gives
  // 1.00000008e-10.
  const double one_minus_y = upper ? x : 1.0 - x;
  // A first shape below 1 is raised by one, 0.25 to 1.25, and the fractions and thresholds below
  // use the raised shape.
  const double s = p < 1.0 ? p + 1.0 : p;
  const bool both_large = a >= vorlanx::kLongFractionShape && b >= vorlanx::kLongFractionShape;
  long double f;
  // Not settling here decides nothing yet: control goes on to the attempt with the ordinary pass
  // limit.
  if (both_large &&
      vorlanx::beta_continued_fraction_extended(s, q, vorlanx::fraction_ratio(x, upper), kTolerance,
                                                vorlanx::kLongFractionPassLimit, &f))
    return false;
  if (s >= vorlanx::kExtendedFractionShape || q >= vorlanx::kExtendedFractionShape) {
    return !vorlanx::beta_continued_fraction_extended(s, q, vorlanx::fraction_ratio(x, upper),
                                                      kTolerance, vorlanx::kFractionPassLimit, &f);
  }
  double value;
  return !vorlanx::beta_continued_fraction(s, q, y, one_minus_y, kTolerance, &value);
}

namespace {

// One row over a design: the routine's value against e^column, where that
// is a normal double.
template <typename Evaluate>
Row measure_design(const std::string& routine, const reference::Table& t, const char* column,
                   Evaluate evaluate) {
  Row row(routine, set_name(t));
  for (const auto& r : t.rows) {
    const long double exact = std::exp(r.extended(column));
    // Written as a negated range so that a NaN is skipped too. A log of -710 gives about 4.5e-309,
    // a subnormal, and 720 exceeds DBL_MAX; both are left out.
    if (!(exact >= DBL_MIN && exact <= DBL_MAX)) continue;
    row.add(evaluate(r), exact,
            where(r, "x=" + r.text("x") + " a=" + r.text("a") + " b=" + r.text("b")));
  }
  return row;
}

}  // namespace

reference::Table incomplete_beta_design(const reference::Table& t, const std::string& region,
                                        bool normal) {
  return reference::select(
      t,
      [region, normal](const reference::Row& r) {
        // The region is compared first, so the fractions run only for rows of that region.
        return r.text("region") == region &&
               normal_approximation_taken(r.number("x"), r.number("a"), r.number("b")) == normal;
      },
      " (" + region + (normal ? ", normal approximation)" : ")"));
}

Row measure_incomplete_beta_design(const reference::Table& t) {
  return measure_design("incomplete_beta", t, "log_lower", [](const reference::Row& r) {
    double result = -2, density = -2;
    vorlanx::incomplete_beta(r.number("x"), r.number("a"), r.number("b"), &result, &density);
    return result;
  });
}

Row measure_beta_density_design(const reference::Table& t) {
  return measure_design("incomplete_beta density", t, "log_density", [](const reference::Row& r) {
    double result = -2, density = -2;
    vorlanx::incomplete_beta(r.number("x"), r.number("a"), r.number("b"), &result, &density);
    return density;
  });
}

Row measure_binomial_upper_tail(const reference::Table& t) {
  return measure("incomplete_beta binomial P(D>=k)", t, {"n", "k", "p"}, "upper",
                 [](const reference::Row& r) {
                   const double n = r.number("n"), k = r.number("k");
                   double result = -2, density = -2;
                   // P(D >= k) for n trials equals I_p(k, n - k + 1): n = 3, k = 2, p = 0.5 gives
                   // I_0.5(2, 2) = 0.5, which is (3 + 1) / 8. With k = 0 the first shape would be
                   // 0.
                   vorlanx::incomplete_beta(r.number("p"), k, n - k + 1, &result, &density);
                   return result;
                 });
}

namespace {
const Registration kernels(1, "kernels", [](Context& c) {
  c.add(measure_exponential(c.table("exponential.csv")));
  c.add(measure_power(c.table("power.csv")));
  const auto log_gamma = c.table("log_gamma.csv");
  c.add(measure_log_gamma(away_from_zeros(log_gamma)));
  c.add(measure_log_gamma(near_zeros(log_gamma)));
  c.add(measure_log_beta(c.table("log_beta.csv")));
  c.add(measure_log_one_plus(c.table("log_one_plus.csv")));
  const auto log_one_minus_exp = c.table("log_one_minus_exp.csv");
  c.add(measure_log_one_minus_exp(near_zero_log(log_one_minus_exp)));
  c.add(measure_log_one_minus_exp(below_near_zero_log(log_one_minus_exp)));
  c.add(measure_erf(c.table("erf.csv")));
  c.add(measure_erfc(c.table("erf.csv")));
  c.add(measure_normal_cdf(c.table("normal_cdf.csv")));
  const auto beta = c.table("incomplete_beta.csv");
  for (const auto& shapes : {moderate_shapes(beta), large_shapes(beta), tiny_shapes(beta),
                             c.table("incomplete_beta_fallback.csv")}) {
    c.add(measure_incomplete_beta(shapes));
    c.add(measure_beta_density(shapes));
  }
  const auto designs = c.table("beta_designs.csv");
  for (const char* region : {"tiny", "moderate", "large", "huge"}) {
    const auto fraction = incomplete_beta_design(designs, region, false);
    c.add(measure_incomplete_beta_design(fraction));
    c.add(measure_beta_density_design(fraction));
    const auto normal = incomplete_beta_design(designs, region, true);
    // A row without points counts as a failure, so this set is added only when the region has such
    // rows. Only the probability is measured on it, not the density.
    if (!normal.rows.empty()) c.add(measure_incomplete_beta_design(normal));
  }
  const auto binomial = c.table("binomial_tails.csv");
  c.add(measure_binomial_upper_tail(up_to_1000_trials(binomial)));
  c.add(measure_binomial_upper_tail(more_than_1000_trials(binomial)));
});
}  // namespace

}  // namespace accuracy
