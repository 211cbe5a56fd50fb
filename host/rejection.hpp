// Why an evaluation of ZELD gave no result, in words, for people: the first
// argument that fails the evaluation routine's checks, in the order the
// routine makes them (function/outgoing_quality.cpp, outgoing_quality_eval:
// the option, then each number missing or negative, then the plan's
// consistency), or the plan that the binomial sums cannot take.
#pragma once

#include <string>

#include "host/host.hpp"
#include "host/zeld_arguments.hpp"

namespace qexhost {

// The first of the routine's checks that the arguments fail.
struct Rejection {
  int argument = -1;     // kOption to kFraction; -1 for none, or for the plan as a whole
  bool flagged = false;  // the routine flags the argument (STATUS_BAD_ARGUMENT);
                         // otherwise the result is missing with no flag
  std::string reason;    // empty when the arguments pass every check
  bool rounded = false;  // the check took the counts rounded down
};
Rejection first_failure(const ZeldArguments& arguments);

// The first of the plan's consistency checks, in the routine's order, that
// a plan in whole numbers fails: n1 + n2 <= N, r1 > c1 + 1, c2 >= c1,
// n1 >= 1, n2 >= 1 (flagged; not rounded).
Rejection plan_inconsistency(const Plan& plan);

// For a double plan in whole numbers whose binomial sums ZELD does not take
// at 0 < p < 1 (vorlanx::zeld_sums_domain), why, the first reason in the
// domain's order: "c1 = 5 is not below n1 = 5", "r1 - 1 = 5 is above c2 =
// 3", "c2 - c1 - 1 = 6 is not below n2 = 5" or "a second-sample shape
// exceeds 2147483647". Empty where the sums apply, and for a single plan
// (n2 = 0), which ZELD does not take at all.
std::string zeld_refusal(const vorlanx::SamplingPlan& plan);

// The line that call prints for a missing result: "missing: " and the
// explanation, then the status and the flagged argument's index, e.g.
// "missing: argument 8 (p = 1.5) is above 1 (status 120836, flag 7)".
std::string missing_line(const Evaluation& evaluation, const ZeldArguments& arguments);

}  // namespace qexhost
