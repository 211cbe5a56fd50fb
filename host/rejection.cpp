// Explaining a missing result (host/rejection.hpp).
#include "host/rejection.hpp"

#include <cmath>

#include "function/outgoing_quality.hpp"
#include "host/number_text.hpp"
#include "host/plan_measures.hpp"

namespace qexhost {

namespace {

// Works out afresh, from the arguments alone, why an evaluation gave no result, and words it for
// people. missing_line wraps explain_missing, which calls first_failure and uses its finding only
// where it agrees with the reported status and flag. first_failure stops at the first failing
// check, so each later check can rely on the earlier ones having passed. No state is kept between
// calls.
constexpr size_t kShownOptionBytes = 40;

// Maps ASCII a to z only, whatever the locale; other bytes pass through unchanged.
std::string upper_case(const std::string& text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// "argument 2 (N = 149.5, taken as 149)".
std::string argument_text(int argument, const ZeldArguments& arguments, bool rounded) {
  std::string text =
      "argument " + std::to_string(argument + 1) + " (" + kZeldArgumentNames[argument] + " = ";
  if (argument == kOption) {
    const std::string& option = arguments.option;
    // An option of exactly 40 bytes is shown whole; at 41 the first 40 are followed by dots inside
    // the quotes.
    const bool cut = option.size() > kShownOptionBytes;
    text += "\"" + option.substr(0, kShownOptionBytes) + (cut ? "...\"" : "\"");
  } else {
    const double value = number(arguments, argument);
    text += shortest(value);
    if (rounded && std::floor(value) != value) {
      text += ", taken as " + shortest(std::floor(value));
    }
  }
  return text + ")";
}

// E.g. "argument 8 (p = 1.5) is above 1" for a status and flag that the
// checks explain; a plainer text when they do not ("argument 3 (c1 = 2) is
// rejected"). Arguments are numbered from 1, the option first.
std::string explain_missing(const Evaluation& evaluation, const ZeldArguments& arguments) {
  const Rejection finding = first_failure(arguments);
  // The finding must match what the evaluation reported: the same flagged argument, or no flag on
  // either side and a reason. Otherwise the text falls back to a plainer one instead of giving a
  // reason that contradicts the flag.
  const bool explained = evaluation.status == vorlanx::STATUS_BAD_ARGUMENT
                             ? finding.flagged && finding.argument == evaluation.flagged
                             : evaluation.status == vorlanx::STATUS_MISSING_RESULT &&
                                   evaluation.flagged < 0 && !finding.flagged &&
                                   !finding.reason.empty();
  // An index of -1 means the plan as a whole, and must not reach argument_text, which would index
  // the names with it.
  if (explained && finding.argument < 0) return finding.reason;
  if (explained) {
    return argument_text(finding.argument, arguments, finding.rounded) + " " + finding.reason;
  }
  if (evaluation.flagged >= kOption && evaluation.flagged <= kFraction) {
    return argument_text(evaluation.flagged, arguments, false) + " is rejected";
  }
  return "no result for these arguments";
}

}  // namespace

// The checks in the order in which outgoing_quality_eval makes them
// (function/outgoing_quality.cpp), which they restate.
Rejection first_failure(const ZeldArguments& arguments) {
  const std::string keyword = upper_case(arguments.option);
  if (keyword != "NOREP" && keyword != "REP" && keyword != "N" && keyword != "R") {
    return {kOption, true, "is not REP, NOREP, R or N"};
  }
  for (int j = kLotSize; j <= kFraction; ++j) {
    const double value = number(arguments, j);
    // Tested before the sign, so minus infinity counts as not finite and goes unflagged. NaN would
    // slip past the comparison below.
    if (std::isnan(value) || std::isinf(value)) return {j, false, "is not a finite number"};
    if (value < 0) return {j, true, "is negative"};
  }
  // The counts are taken rounded down.
  Plan n = arguments.plan;
  // Only the copy is rounded, so messages can still show the value as given. With c1 = 2 and r1 =
  // 3.9, r1 becomes 3, which is not above 3, and the plan fails.
  for (int j = kLotSize; j <= kN2; ++j) number(n, j) = std::floor(number(n, j));
  Rejection inconsistency = plan_inconsistency(n);
  if (!inconsistency.reason.empty()) {
    inconsistency.rounded = true;
    return inconsistency;
  }
  const double p = arguments.p;
  if (p > 1) return {kFraction, true, "is above 1"};
  // Where the binomial sums have no value (0 < p < 1 only).
  if (p > 0 && p < 1) {
    const std::string refusal = zeld_refusal(sampling_plan(n));
    if (!refusal.empty()) return {-1, false, refusal};
  }
  return {};
}

Rejection plan_inconsistency(const Plan& n) {
  if (n.n1 + n.n2 > n.N) return {kLotSize, true, "is below n1 + n2 = " + shortest(n.n1 + n.n2)};
  if (n.r1 <= n.c1 + 1) return {kR1, true, "is not above c1 + 1 = " + shortest(n.c1 + 1)};
  if (n.c2 < n.c1) return {kC2, true, "is below c1 = " + shortest(n.c1)};
  if (n.n1 < 1) return {kN1, true, "is below 1"};
  // A plan with n2 = 0 stops here at the latest, before first_failure gets to zeld_refusal.
  if (n.n2 < 1) return {kN2, true, "is below 1"};
  return {};
}

std::string zeld_refusal(const vorlanx::SamplingPlan& plan) {
  // Empty here does not mean that the sums apply; callers must tell single plans apart themselves.
  if (is_single(plan)) return "";
  switch (vorlanx::zeld_sums_domain(plan)) {
    case vorlanx::SumsDomain::kApply:
      return "";
    case vorlanx::SumsDomain::kC1NotBelowN1:
      return "c1 = " + shortest(plan.c1) + " is not below n1 = " + shortest(plan.n1);
    case vorlanx::SumsDomain::kR1AboveC2:
      return "r1 - 1 = " + shortest(plan.r1 - 1) + " is above c2 = " + shortest(plan.c2);
    case vorlanx::SumsDomain::kC2BeyondSecondSample:
      return "c2 - c1 - 1 = " + shortest(plan.c2 - plan.c1 - 1) +
             " is not below n2 = " + shortest(plan.n2);
    case vorlanx::SumsDomain::kShapeAboveLimit:
      return "a second-sample shape exceeds 2147483647";
  }
  return "";
}

std::string missing_line(const Evaluation& evaluation, const ZeldArguments& arguments) {
  // The flag is printed counting from 0, the argument in the explanation from 1.
  return "missing: " + explain_missing(evaluation, arguments) + " (status " +
         std::to_string(evaluation.status) + ", flag " + std::to_string(evaluation.flagged) + ")";
}

}  // namespace qexhost
