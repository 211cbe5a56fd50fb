// Accuracy of the plan report's measures and solutions against exact
// binomial sums and high-precision roots in tests/data/plan_measures.csv,
// plan_risk_points.csv and plan_maxima.csv (tools/make_plan_references.py).
#include <string>

#include "host/plan_solvers.hpp"
#include "tools/accuracy/accuracy.hpp"
#include "tools/plan_reference.hpp"

namespace accuracy {

namespace {

// The acceptance probabilities are formed as 1 - I in double, so where a
// probability (or an AOQ, a fraction of them) is small its error is
// absolute: in ulps at and above kSmallProbability, absolute below.
constexpr long double kSmallProbability = 1e-3L;

// A failed evaluation is marked by p = -1, which column_of tests before it reads a field. This
// relies on p never being negative after a success.
qexhost::PlanMeasures measures_of(const reference::Row& r) {
  qexhost::PlanMeasures m;
  if (qexhost::plan_measures(reference::sampling_plan_of(r), r.number("p"), &m) != 0) m.p = -1;
  return m;
}

double column_of(const qexhost::PlanMeasures& m, const std::string& column) {
  if (m.p < 0) return __builtin_nan("");
  if (column == "pa1") return m.pa1;
  if (column == "pa2") return m.pa2;
  if (column == "pa") return m.pa;
  if (column == "asn") return m.asn;
  if (column == "asn_curtailed") return m.asn_curtailed;
  if (column == "ati") return m.ati;
  if (column == "aoq_rep") return m.aoq[qexhost::kReplaced];
  // Reached by "aoq_norep", but also by any name without a test above, so a new column needs its
  // own test before this line.
  return m.aoq[qexhost::kNotReplaced];
}

// The name serves three times: in the row's label, as the reference column and as the key for
// column_of. The measures are all recomputed for each column and row.
Row measure_column(const reference::Table& table, const std::string& column) {
  std::vector<std::string> inputs = reference::plan_columns();
  inputs.push_back("p");
  return measure("plan " + column, table, inputs, column,
                 [&](const reference::Row& r) { return column_of(measures_of(r), column); });
}

// The p of a risk point.
Row measure_risk_point(const reference::Table& table) {
  // The inverse direction of measure_column: the plan and pa are the inputs, and p is the result
  // to compare.
  std::vector<std::string> inputs = reference::plan_columns();
  inputs.push_back("pa");
  return measure("quality_at_acceptance p", table, inputs, "p", [&](const reference::Row& r) {
    const qexhost::Solution s =
        qexhost::quality_at_acceptance(reference::sampling_plan_of(r), r.number("pa"));
    // Any outcome but kSolved gives NaN, so a p left in an unsolved result is not compared.
    return s.outcome == qexhost::Solution::kSolved ? s.p : __builtin_nan("");
  });
}

// The p or the value of a maximum.
Row measure_maximum(const std::string& routine, const reference::Table& table,
                    const std::string& column) {
  std::vector<std::string> inputs = reference::plan_columns();
  inputs.push_back("quantity");
  return measure(routine, table, inputs, column, [&](const reference::Row& r) {
    const vorlanx::SamplingPlan plan = reference::sampling_plan_of(r);
    const std::string quantity = r.text("quantity");
    qexhost::Solution s;
    double value;
    // The row's quantity picks the solver, so one table can hold maxima of different kinds. The
    // value is read from the measures at the solution, and the outcome is checked below before it
    // is returned.
    if (quantity == "asn_max") {
      s = qexhost::largest_average_sample_number(plan);
      value = s.at.asn;
    } else {
      // "aoql_rep" means replaced; every other quantity that gets here is treated as not replaced.
      const int option = quantity == "aoql_rep" ? qexhost::kReplaced : qexhost::kNotReplaced;
      s = qexhost::average_outgoing_quality_limit(plan, option);
      value = s.at.aoq[option];
    }
    if (s.outcome != qexhost::Solution::kSolved) return __builtin_nan("");
    return column == "p" ? s.p : value;
  });
}

const Registration plan_family(5, "plan", [](Context& c) {
  const auto table = c.table("plan_measures.csv");
  // Each column is split by its own reference value, so a row with pa1 = 0.95 and pa2 = 4e-4
  // counts as large for pa1 and small for pa2. The labels spell out 1e-3 as text and must change
  // together with kSmallProbability.
  for (const std::string column : {"pa1", "pa2", "pa", "aoq_rep", "aoq_norep"}) {
    c.add(measure_column(
        reference::select(
            table, [&](const reference::Row& r) { return r.extended(column) >= kSmallProbability; },
            " (" + column + " >= 1e-3)"),
        column));
    c.add(measure_column(
        reference::select(
            table, [&](const reference::Row& r) { return r.extended(column) < kSmallProbability; },
            " (" + column + " < 1e-3)"),
        column));
  }
  // These are not probabilities or fractions of them, so they are measured over the whole table
  // without the split.
  for (const std::string column : {"asn", "asn_curtailed", "ati"})
    c.add(measure_column(table, column));

  c.add(measure_risk_point(c.table("plan_risk_points.csv")));
  const auto maxima = c.table("plan_maxima.csv");
  // Both AOQ limits, replaced and not replaced, share these rows; only the "asn_max" rows are held
  // back for the selection below.
  const auto limits = reference::select(
      maxima, [](const reference::Row& r) { return r.text("quantity") != "asn_max"; }, " (aoql)");
  c.add(measure_maximum("average_outgoing_quality_limit p", limits, "p"));
  c.add(measure_maximum("average_outgoing_quality_limit value", limits, "value"));
  const auto asn = reference::select(
      maxima, [](const reference::Row& r) { return r.text("quantity") == "asn_max"; },
      " (asn_max)");
  c.add(measure_maximum("largest_average_sample_number p", asn, "p"));
  c.add(measure_maximum("largest_average_sample_number value", asn, "value"));
});

}  // namespace

}  // namespace accuracy
