/*
 * Recomputes the outputs of the normal-distribution routines on rows of reference tables and turns
 * the comparison into accuracy rows. A selector picks the rows of one range and gives them a
 * suffix that names it; a measure function passes measure a lambda that recomputes one column from
 * the row's inputs. Where a routine returns a status, a nonzero one becomes NaN, so a failure
 * cannot pass for a result. The registration at the end loads the tables, pairs selectors with
 * measure functions and adds the rows to the context.
 */
#include "tools/accuracy/normal_rows.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <sstream>

#include "normal/inverse_gaussian.hpp"
#include "normal/log_normal_tails.hpp"
#include "normal/normal_quantile.hpp"
#include "tools/accuracy/fixtures.hpp"

namespace accuracy {

namespace {

// The logs of both tails and of the density at one point, the common result for the plain normal
// and the mixtures.
struct Tails {
  double lower, upper, density;
};

Tails log_tails_at(double x) {
  Tails t;
  // A nonzero status overwrites all three fields, so the failure shows in the lower, upper and
  // density rows alike, whatever the routine stored before it returned.
  if (vorlanx::log_normal_tails(x, &t.lower, &t.upper, &t.density) != 0) t = {NAN, NAN, NAN};
  return t;
}

// Each caller keeps one of the three values, but all are computed, so the three mixture
// measurements share one path. The lookup throws std::out_of_range if a row names a mixture that
// the map lacks.
Tails mixture_tails_at(const std::map<std::string, Components>& all, const reference::Row& r) {
  Components c = all.at(r.text("mixture"));
  // Option 0 is the distribution mode: point goes in, the three logs come out. The record is made
  // from the local copy c, which lives until normal_mixture has returned.
  vorlanx::NormalMixture m = mixture_record(c, 0);
  m.point = r.number("x");
  if (vorlanx::normal_mixture(&m) != 0) return {NAN, NAN, NAN};
  return {m.log_lower, m.log_upper, m.log_density};
}

}  // namespace

reference::Table below_five(const reference::Table& t) {
  return reference::select(
      t, [](const reference::Row& r) { return std::fabs(r.number("x")) < 5; }, " (|x| < 5)");
}

// Complement of below_five: x = 5 and x = -5 both belong here, so the two selections share no row.
reference::Table from_five_on(const reference::Table& t) {
  return reference::select(
      t, [](const reference::Row& r) { return std::fabs(r.number("x")) >= 5; }, " (|x| >= 5)");
}

Row measure_log_lower_tail(const reference::Table& t) {
  return measure(
      "log_normal_tails lower", t, {"x"}, "log_lower",
      [](const reference::Row& r) { return log_tails_at(r.number("x")).lower; },
      BelowDoubleRange::kSkip);
}

Row measure_log_upper_tail(const reference::Table& t) {
  return measure(
      "log_normal_tails upper", t, {"x"}, "log_upper",
      [](const reference::Row& r) { return log_tails_at(r.number("x")).upper; },
      BelowDoubleRange::kSkip);
}

Row measure_log_normal_density(const reference::Table& t) {
  return measure(
      "log_normal_tails density", t, {"x"}, "log_density",
      [](const reference::Row& r) { return log_tails_at(r.number("x")).density; },
      BelowDoubleRange::kSkip);
}

reference::Table mills_below_minus_ten(const reference::Table& t) {
  return reference::select(
      t, [](const reference::Row& r) { return r.number("x") < -10; }, " (x < -10)");
}

// Closed at -10 and open at 5 to meet its neighbours without gap or overlap: x = -10 lands here, x
// = 5 in mills_from_five_on.
reference::Table mills_below_five(const reference::Table& t) {
  return reference::select(
      t, [](const reference::Row& r) { return r.number("x") >= -10 && r.number("x") < 5; },
      " (-10 <= x < 5)");
}

reference::Table mills_from_five_on(const reference::Table& t) {
  return reference::select(
      t, [](const reference::Row& r) { return r.number("x") >= 5; }, " (x >= 5)");
}

Row measure_mills_ratio(const reference::Table& t) {
  return measure(
      "mills_ratio", t, {"x"}, "ratio",
      [](const reference::Row& r) {
        // ratio has no starting value, so it is read only after a zero status.
        double ratio;
        return vorlanx::mills_ratio(r.number("x"), &ratio) == 0 ? ratio : NAN;
      },
      BelowDoubleRange::kSkip);
}

// The whole text must match, so "tail" does not also pull in the rows of "tail above the search".
reference::Table quantile_set(const reference::Table& t, const std::string& set) {
  return reference::select(
      t, [&](const reference::Row& r) { return r.text("set") == set; }, " (" + set + ")");
}

Row measure_normal_quantile(const reference::Table& t) {
  return measure(
      "normal_quantile", t, {"p"}, "z",
      [](const reference::Row& r) { return vorlanx::normal_quantile(r.number("p")); },
      BelowDoubleRange::kSkip);
}

// For p from 0.25 to 1 the subtraction of 0.5 is exact in double, so no rounding blurs the limit.
// p = 0.50001 is 1e-5 away from 1/2 and is kept here; p = 0.5001 is 1e-4 away and goes to
// quantile_by_rational_forms.
reference::Table quantile_by_series(const reference::Table& t) {
  return reference::select(
      t, [](const reference::Row& r) { return std::fabs(r.number("p") - 0.5) < 1.62e-5; },
      " (|p - 1/2| < 1.62e-5)");
}

reference::Table quantile_by_rational_forms(const reference::Table& t) {
  return reference::select(
      t, [](const reference::Row& r) { return std::fabs(r.number("p") - 0.5) >= 1.62e-5; },
      " (|p - 1/2| >= 1.62e-5)");
}

reference::Table large_shapes_only(const reference::Table& t) {
  return reference::select(
      t, [](const reference::Row& r) { return r.number("lambda") >= 100; }, " (lambda >= 100)");
}

Row measure_inverse_gaussian(const reference::Table& t) {
  return measure(
      "inverse_gaussian_cdf", t, {"x", "lambda"}, "cdf",
      [](const reference::Row& r) {
        return vorlanx::inverse_gaussian_cdf(r.number("x"), r.number("lambda"));
      },
      BelowDoubleRange::kSkip);
}

Row measure_mixture_log_lower(const reference::Table& mixtures, const reference::Table& t) {
  // Loaded once per measurement and looked up by name for each row. The lambda holds the map by
  // reference, so it must outlive the measure call.
  const auto all = load_components(mixtures);
  return measure(
      "normal_mixture log lower", t, {"mixture", "x"}, "log_lower",
      [&](const reference::Row& r) { return mixture_tails_at(all, r).lower; },
      BelowDoubleRange::kSkip);
}

Row measure_mixture_log_upper(const reference::Table& mixtures, const reference::Table& t) {
  const auto all = load_components(mixtures);
  return measure(
      "normal_mixture log upper", t, {"mixture", "x"}, "log_upper",
      [&](const reference::Row& r) { return mixture_tails_at(all, r).upper; },
      BelowDoubleRange::kSkip);
}

Row measure_mixture_log_density(const reference::Table& mixtures, const reference::Table& t) {
  const auto all = load_components(mixtures);
  return measure(
      "normal_mixture log density", t, {"mixture", "x"}, "log_density",
      [&](const reference::Row& r) { return mixture_tails_at(all, r).density; },
      BelowDoubleRange::kSkip);
}

// The split follows the column to be measured, so one table divides differently for log_lower and
// log_upper. A tail of 0.1 has a log of about -2.3 and stays here; a tail of 0.99999 has a log of
// about -1e-5 and goes to log_near_zero.
reference::Table log_away_from_zero(const reference::Table& t, const std::string& column) {
  return reference::select(
      t, [&](const reference::Row& r) { return std::fabs(r.extended(column)) >= 1e-3; },
      " (|" + column + "| >= 1e-3)");
}

reference::Table log_near_zero(const reference::Table& t, const std::string& column) {
  return reference::select(
      t, [&](const reference::Row& r) { return std::fabs(r.extended(column)) < 1e-3; },
      " (|" + column + "| < 1e-3)");
}

namespace {

// How far a relative change of 1e-16 in the smaller tail moves the root,
// against max(|x|, 1e-3).
bool fixed_by_p(const reference::Row& r) {
  const long double p = r.extended("p");
  // The smaller of the two tails: p = 0.98 gives 0.02.
  const long double tail = p < 0.5L ? p : 1 - p;
  // First-order estimate, dx = dp / f(x): the lower the density at the root, the further the same
  // change of p moves it.
  const long double shift = 1e-16L * tail / r.extended("density");
  // With p = 0.5 and x = 0 the limit is 1e-12 * 1e-3 = 1e-15. A density of 0.4 gives a shift of
  // 1.25e-16, so p fixes the root; a density of 0.01 gives 5e-15, so the root counts as flat.
  // Without the floor of 1e-3 the limit would shrink to 0 along with x.
  return shift <= 1e-12L * std::max(std::fabs(r.extended("x")), 1e-3L);
}

}  // namespace

reference::Table roots_away_from_zero(const reference::Table& t) {
  return reference::select(
      t, [](const reference::Row& r) { return fixed_by_p(r) && std::fabs(r.number("x")) >= 1e-3; },
      " (|x| >= 1e-3)");
}

reference::Table roots_near_zero(const reference::Table& t) {
  return reference::select(
      t, [](const reference::Row& r) { return fixed_by_p(r) && std::fabs(r.number("x")) < 1e-3; },
      " (|x| < 1e-3)");
}

// Takes the rows that fixed_by_p rejects, whatever their x, and so completes the split made by
// roots_away_from_zero and roots_near_zero.
reference::Table flat_roots(const reference::Table& t) {
  return reference::select(
      t, [](const reference::Row& r) { return !fixed_by_p(r); }, " (flat F)");
}

Row measure_mixture_quantile(const reference::Table& mixtures, const reference::Table& t) {
  const auto all = load_components(mixtures);
  return measure(
      "normal_mixture quantile", t, {"mixture", "p"}, "x",
      [&](const reference::Row& r) {
        Components c = all.at(r.text("mixture"));
        // The reverse of mixture_tails_at: probability goes in and point comes out.
        vorlanx::NormalMixture m = mixture_record(c, vorlanx::MIXTURE_QUANTILE);
        m.probability = r.number("p");
        return vorlanx::normal_mixture(&m) == 0 ? m.point : NAN;
      },
      BelowDoubleRange::kSkip);
}

// Reads components separated by semicolons, each a weight, a mean and a standard deviation
// separated by blanks: "0.5 0 1;0.5 3 2" gives weights {0.5, 0.5}, means {0, 3} and sds {1, 2}.
// The vectors grow in step, so one index means the same component in all three.
Components components_of(const std::string& text) {
  Components c;
  std::istringstream components(text);
  std::string component;
  while (std::getline(components, component, ';')) {
    std::istringstream values(component);
    double w, mu, sd;
    values >> w >> mu >> sd;
    c.weights.push_back(w);
    c.means.push_back(mu);
    c.sds.push_back(sd);
  }
  return c;
}

// Fills its Row directly instead of through measure, because the reference value is derived from
// two columns, x and scale.
Row measure_random_mixture_quantile(const reference::Table& t) {
  Row row("normal_mixture quantile", set_name(t) + " (scaled by max(|x|, s))");
  for (const auto& r : t.rows) {
    Components c = components_of(r.text("mixture"));
    vorlanx::NormalMixture m = mixture_record(c, vorlanx::MIXTURE_QUANTILE);
    m.probability = r.number("p");
    const double got = vorlanx::normal_mixture(&m) == 0 ? m.point : NAN;
    const long double x = r.extended("x");
    // Near x = 0 the scale column takes over: x = 0.002 with a scale of 0.01 is compared as 0.2,
    // and an error of 1e-15 in the root counts as 1e-13.
    const long double scale = std::max(std::fabs(x), r.extended("scale"));
    row.add(static_cast<double>(got / scale), x / scale,
            where(r, "mixture=" + r.text("mixture") + " p=" + r.text("p")));
  }
  return row;
}

namespace {

const Registration normal(3, "normal", [](Context& c) {
  const auto tails = c.table("normal_log_tails.csv");
  for (const auto& range : {below_five(tails), from_five_on(tails)}) {
    c.add(measure_log_lower_tail(range));
    c.add(measure_log_upper_tail(range));
  }
  // The density is measured over the whole table, without the split at |x| = 5 that the tails get.
  c.add(measure_log_normal_density(tails));
  const auto mills = c.table("normal_mills.csv");
  c.add(measure_mills_ratio(mills_below_minus_ten(mills)));
  c.add(measure_mills_ratio(mills_below_five(mills)));
  c.add(measure_mills_ratio(mills_from_five_on(mills)));
  c.add(measure_mills_ratio(c.table("normal_mills_far_left.csv")));
  const auto quantile = c.table("normal_quantile.csv");
  for (const char* set : {"central", "tail", "near half", "search", "tail above the search"})
    c.add(measure_normal_quantile(quantile_set(quantile, set)));
  const auto near_half = c.table("normal_quantile_near_half.csv");
  c.add(measure_normal_quantile(quantile_by_series(near_half)));
  c.add(measure_normal_quantile(quantile_by_rational_forms(near_half)));
  const auto inverse_gaussian = c.table("normal_inverse_gaussian.csv");
  c.add(measure_inverse_gaussian(inverse_gaussian));
  // These rows are also part of the measurement above; the separate row keeps the large shapes
  // visible on their own.
  c.add(measure_inverse_gaussian(large_shapes_only(inverse_gaussian)));
  c.add(measure_inverse_gaussian(c.table("normal_inverse_gaussian_large_shapes.csv")));
  const auto mixtures = c.table("normal_mixtures.csv");
  const auto mixture_tails = c.table("normal_mixture_tails.csv");
  c.add(measure_mixture_log_lower(mixtures, log_away_from_zero(mixture_tails, "log_lower")));
  c.add(measure_mixture_log_lower(mixtures, log_near_zero(mixture_tails, "log_lower")));
  c.add(measure_mixture_log_upper(mixtures, log_away_from_zero(mixture_tails, "log_upper")));
  c.add(measure_mixture_log_upper(mixtures, log_near_zero(mixture_tails, "log_upper")));
  c.add(measure_mixture_log_density(mixtures, mixture_tails));
  // Rows that flat_roots would select fall in neither selection below, so they get no accuracy row
  // here.
  const auto roots = c.table("normal_mixture_quantile.csv");
  c.add(measure_mixture_quantile(mixtures, roots_away_from_zero(roots)));
  c.add(measure_mixture_quantile(mixtures, roots_near_zero(roots)));
  c.add(measure_random_mixture_quantile(c.table("normal_mixture_quantile_random.csv")));
});

}  // namespace

}  // namespace accuracy
