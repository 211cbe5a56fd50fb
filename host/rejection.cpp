// Explaining a missing result (host/rejection.hpp).
#include "host/rejection.hpp"

#include <cmath>

#include "function/outgoing_quality.hpp"
#include "host/number_text.hpp"

namespace qexhost {

namespace {

constexpr const char* kArgumentNames[8] = {"option", "N", "c1", "r1", "c2", "n1", "n2", "p"};
enum Argument { kOption, kLotSize, kC1, kR1, kC2, kN1, kN2, kFraction };
constexpr size_t kShownOptionBytes = 40;

// The first failure the checks find: the argument (-1 for none or for the
// plan as a whole), whether the routine flags it, the reason, and whether
// the check took the counts rounded down.
struct Finding {
  int argument = -1;
  bool flagged = false;
  std::string reason;
  bool rounded = false;
};

std::string upper_case(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

Finding first_failure(std::string_view option, const double numbers[7]) {
  const std::string keyword = upper_case(option);
  if (keyword != "NOREP" && keyword != "REP" && keyword != "N" && keyword != "R") {
    return {kOption, true, "is not REP, NOREP, R or N"};
  }
  for (int j = kLotSize; j <= kFraction; ++j) {
    const double value = numbers[j - 1];
    if (std::isnan(value) || std::isinf(value)) return {j, false, "is not a finite number"};
    if (value < 0) return {j, true, "is negative"};
  }
  // The counts are taken rounded down.
  double n[7];
  for (int j = 0; j < 6; ++j) n[j] = std::floor(numbers[j]);
  n[6] = numbers[6];
  const double lot = n[0], c1 = n[1], r1 = n[2], c2 = n[3], n1 = n[4], n2 = n[5], p = n[6];
  if (n1 + n2 > lot) return {kLotSize, true, "is below n1 + n2 = " + shortest(n1 + n2), true};
  if (r1 <= c1 + 1) return {kR1, true, "is not above c1 + 1 = " + shortest(c1 + 1), true};
  if (c2 < c1) return {kC2, true, "is below c1 = " + shortest(c1), true};
  if (n1 < 1) return {kN1, true, "is below 1", true};
  if (n2 < 1) return {kN2, true, "is below 1", true};
  if (p > 1) return {kFraction, true, "is above 1"};
  // Where the binomial sums have no value (0 < p < 1 only).
  if (p > 0 && p < 1) {
    if (c1 >= n1) return {-1, false, "c1 = " + shortest(c1) + " is not below n1 = " + shortest(n1)};
    if (r1 - 1 > c2) {
      return {-1, false, "r1 - 1 = " + shortest(r1 - 1) + " is above c2 = " + shortest(c2)};
    }
    if (c2 - c1 - 1 >= n2) {
      return {-1, false,
              "c2 - c1 - 1 = " + shortest(c2 - c1 - 1) + " is not below n2 = " + shortest(n2)};
    }
  }
  return {};
}

// "argument 2 (N = 149.5, taken as 149)".
std::string argument_text(int argument, std::string_view option, const double numbers[7],
                          bool rounded) {
  std::string text =
      "argument " + std::to_string(argument + 1) + " (" + kArgumentNames[argument] + " = ";
  if (argument == kOption) {
    const bool cut = option.size() > kShownOptionBytes;
    text += "\"" + std::string(option.substr(0, kShownOptionBytes)) + (cut ? "...\"" : "\"");
  } else {
    const double value = numbers[argument - 1];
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
std::string explain_missing(const Evaluation& evaluation, std::string_view option,
                            const double numbers[7]) {
  const Finding finding = first_failure(option, numbers);
  const bool explained = evaluation.status == vorlanx::STATUS_BAD_ARGUMENT
                             ? finding.flagged && finding.argument == evaluation.flagged
                             : evaluation.status == vorlanx::STATUS_MISSING_RESULT &&
                                   evaluation.flagged < 0 && !finding.flagged &&
                                   !finding.reason.empty();
  if (explained && finding.argument < 0) return finding.reason;
  if (explained) {
    return argument_text(finding.argument, option, numbers, finding.rounded) + " " + finding.reason;
  }
  if (evaluation.flagged >= 0 && evaluation.flagged < 8) {
    return argument_text(evaluation.flagged, option, numbers, false) + " is rejected";
  }
  return "no result for these arguments";
}

}  // namespace

std::string missing_line(const Evaluation& evaluation, std::string_view option,
                         const double numbers[7]) {
  return "missing: " + explain_missing(evaluation, option, numbers) + " (status " +
         std::to_string(evaluation.status) + ", flag " + std::to_string(evaluation.flagged) + ")";
}

}  // namespace qexhost
