// A plan from a row of the plan report's reference tables (plan_measures.csv,
// plan_risk_points.csv, plan_maxima.csv): a column `kind`, "double" or
// "single", then ZELD's plan columns N c1 r1 c2 n1 n2, a single plan (sample
// n, acceptance number c) written in them as n1 = n, c1 = c.
#pragma once

#include <string>
#include <vector>

#include "host/plan_measures.hpp"
#include "tools/zeld_reference.hpp"

namespace reference {

// The columns that hold the plan, in the tables' order.
inline std::vector<std::string> plan_columns() {
  std::vector<std::string> columns = {"kind"};
  for (int j = qexhost::kLotSize; j <= qexhost::kN2; ++j) {
    columns.push_back(qexhost::kZeldArgumentNames[j]);
  }
  return columns;
}

inline vorlanx::SamplingPlan sampling_plan_of(const Row& row) {
  if (row.text("kind") == "single") {
    return qexhost::single_sampling_plan(row.number("N"), row.number("n1"), row.number("c1"));
  }
  return qexhost::sampling_plan(plan_of(row));
}

}  // namespace reference
