// ZELD's arguments from a row of a reference table whose columns carry the
// arguments' names (zeld_plans.csv; aoql.csv has the option and the plan).
#pragma once

#include "host/zeld_arguments.hpp"
#include "tools/reference_table.hpp"

namespace reference {

inline qexhost::Plan plan_of(const Row& row) {
  qexhost::Plan plan;
  for (int j = qexhost::kLotSize; j <= qexhost::kN2; ++j) {
    qexhost::number(plan, j) = row.number(qexhost::kZeldArgumentNames[j]);
  }
  return plan;
}

inline qexhost::ZeldArguments zeld_arguments_of(const Row& row) {
  return {row.text(qexhost::kZeldArgumentNames[qexhost::kOption]), plan_of(row),
          row.number(qexhost::kZeldArgumentNames[qexhost::kFraction])};
}

}  // namespace reference
