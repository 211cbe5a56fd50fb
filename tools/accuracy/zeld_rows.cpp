// Accuracy of ZELD against the sums of its definitions in
// tests/data/zeld_plans.csv (tools/make_zeld_references.py), through the
// caller's evaluation: the accuracy table evaluates the module's objects
// directly, the function tests through the loaded vorlanx.so.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "tools/accuracy/accuracy.hpp"
#include "tools/zeld_reference.hpp"

namespace accuracy {

namespace {

// The acceptance probabilities are formed as 1 - I in double, so where
// they are small their error is absolute rather than relative: the error
// in ulps where the AOQ is at least kSmallAoq, absolute below it.
constexpr long double kSmallAoq = 1e-9L;
// From about this sample size on, the binomial tails near their means are
// beyond the continued fraction's 399 passes.
constexpr double kPaulsonSample = 7e5;

Row measure_zeld(const reference::Table& plans, const ZeldEvaluation& zeld) {
  const std::vector<std::string> arguments(std::begin(qexhost::kZeldArgumentNames),
                                           std::end(qexhost::kZeldArgumentNames));
  return measure("ZELD", plans, arguments, "aoq",
                 [&](const reference::Row& r) { return zeld(reference::zeld_arguments_of(r)); });
}

const Registration function(4, "function", [](Context& c) {
  const auto plans = c.table("zeld_plans.csv");
  const auto large = reference::select(
      plans, [](const reference::Row& r) { return r.extended("aoq") >= kSmallAoq; },
      " (AOQ >= 1e-9)");
  const auto small = reference::select(
      plans, [](const reference::Row& r) { return r.extended("aoq") < kSmallAoq; },
      " (AOQ < 1e-9)");
  c.add(measure_zeld(large, c.zeld));
  c.add(measure_zeld(small, c.zeld));
  // Plans with samples from 1e4 to 2e6 (tools/make_beta_region_references.py):
  // up to 7e5 items the binomial tails come from the continued fraction,
  // beyond it near their means from Paulson's approximation.
  const auto huge = c.table("zeld_large_plans.csv");
  const auto by_sample = [&](bool paulson) {
    return reference::select(
        huge,
        [paulson](const reference::Row& r) {
          return (std::max(r.number("n1"), r.number("n2")) > kPaulsonSample) == paulson;
        },
        paulson ? " (n1 or n2 > 7e5)" : " (n1, n2 <= 7e5)");
  };
  c.add(measure_zeld(by_sample(false), c.zeld));
  c.add(measure_zeld(by_sample(true), c.zeld));
});

}  // namespace

}  // namespace accuracy
