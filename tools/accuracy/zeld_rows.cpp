// Accuracy of ZELD against the sums of its definitions in
// tests/data/zeld_plans.csv (tools/make_zeld_references.py), through the
// caller's evaluation: the accuracy table evaluates the module's objects
// directly, the function tests through the loaded vorlanx.so.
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
});

}  // namespace

}  // namespace accuracy
