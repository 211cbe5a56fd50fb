// Why an evaluation of ZELD gave no result, in words, for people: the first
// argument that fails the evaluation routine's checks, in the order the
// routine makes them (the option, then each number missing or negative,
// then the plan's consistency), or the plan that the binomial sums cannot
// take.
#pragma once

#include <string>
#include <string_view>

#include "host/host.hpp"

namespace qexhost {

// The line that call prints for a missing result: "missing: " and the
// explanation, then the status and the flagged argument's index, e.g.
// "missing: argument 8 (p = 1.5) is above 1 (status 120836, flag 7)".
std::string missing_line(const Evaluation& evaluation, std::string_view option,
                         const double numbers[7]);

}  // namespace qexhost
