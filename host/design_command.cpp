// qexhost design: request, summary, CSV and report request
// (host/design_command.hpp).
#include "host/design_command.hpp"

#include <cmath>
#include <cstdio>
#include <vector>

#include "host/number_text.hpp"

namespace qexhost {

namespace {

// One bit per design problem, so that a rule can name several problems at once: kEveryBit = 7 is 1
// | 2 | 4. design_request turns the problem word into one of these bits and tests it against a
// rule's masks.
enum ProblemBit : unsigned { kAoqlBit = 1, kLtpdBit = 2, kRisksBit = 4, kEveryBit = 7 };

// Selects both how assign checks and stores a value and what takes_text says of it in messages, so
// a change to one of those two switches needs the matching change in the other.
enum class Takes {
  kLot,
  kProbability,
  kPositive,
  kOption,
  kRatios,
  kAcceptanceBound,
  kTop,
  kFile,
  kNothing
};

// A design option: its name, the problems that take it and need it, and
// what its value must be.
struct OptionRule {
  // assign compares this spelling again to pick the field that a file name or a fraction goes to,
  // so an option renamed in the table must be renamed there too.
  const char* name;
  unsigned problems;  // the problems that take it
  unsigned required;  // the problems that need it
  Takes takes;
};

// In the order of the usage and of the messages that list them.
constexpr OptionRule kOptions[] = {
    {"--lot", kEveryBit, kAoqlBit | kLtpdBit, Takes::kLot},
    {"--process-average", kAoqlBit | kLtpdBit, kAoqlBit | kLtpdBit, Takes::kProbability},
    {"--aoql", kAoqlBit, kAoqlBit, Takes::kPositive},
    {"--option", kAoqlBit, 0, Takes::kOption},
    {"--ltpd", kLtpdBit, kLtpdBit, Takes::kProbability},
    {"--consumer-risk", kLtpdBit, 0, Takes::kProbability},
    {"--p1", kRisksBit, kRisksBit, Takes::kProbability},
    {"--alpha", kRisksBit, kRisksBit, Takes::kProbability},
    {"--p2", kRisksBit, kRisksBit, Takes::kProbability},
    {"--beta", kRisksBit, kRisksBit, Takes::kProbability},
    {"--n2-ratio", kEveryBit, 0, Takes::kRatios},
    {"--max-c2", kEveryBit, 0, Takes::kAcceptanceBound},
    {"--free-r1", kEveryBit, 0, Takes::kNothing},
    {"--top", kEveryBit, 0, Takes::kTop},
    {"--csv", kEveryBit, 0, Takes::kFile},
    {"--report-csv", kEveryBit, 0, Takes::kFile},
    {"--report-svg", kEveryBit, 0, Takes::kFile},
};
// Derived from the table, so that the search loop and the `given` array of design_request grow
// with it when a rule is added.
constexpr int kOptionCount = sizeof kOptions / sizeof kOptions[0];

// Completes both "needs a value: ..." and "takes ..., not ...", so each text has to read as a noun
// phrase. The limits come from the same constants that assign checks against.
std::string takes_text(Takes takes) {
  switch (takes) {
    case Takes::kLot:
      return "a whole number from 2 to " + shortest(kLargestLot);
    case Takes::kProbability:
      return "a number strictly between 0 and 1";
    case Takes::kPositive:
      return "a number above 0";
    case Takes::kOption:
      return "REP or NOREP";
    case Takes::kRatios:
      return "distinct whole numbers from 1 to " + std::to_string(kLargestRatio) +
             ", comma-separated";
    case Takes::kAcceptanceBound:
      return "a whole number from 1 to " + std::to_string(kLargestAcceptanceBound);
    case Takes::kTop:
      return "a whole number from 1 to " + std::to_string(kLargestTop);
    case Takes::kFile:
      return "a file name";
    case Takes::kNothing:
      break;
  }
  // Reached for kNothing, which design_request never asks about because it handles such an option
  // before looking for a value.
  return "";
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    // The test for the first item comes before the test for the last, so a single item gets no
    // separator. With three items, i = 0 adds nothing, i = 1 adds ", " and i = 2 adds " and ";
    // with two, i = 1 is already the last.
    text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  }
  return text;
}

// Both bounds are inclusive. The value is looked at only once parse_number has succeeded, and a
// NaN or an infinity fails the range comparisons, so a caller may cast an accepted value to int
// when its bounds fit one.
bool whole_in(const std::string& text, double low, double high, double* value) {
  return parse_number(text, value) && *value >= low && *value <= high &&
         *value == std::floor(*value);
}

// Splits at commas and stops at the first piece that is not a whole number in range or that
// repeats an earlier one. On false the vector may hold the ratios read so far; on true it holds
// them in the order given.
bool parse_ratios(const std::string& text, std::vector<int>* ratios) {
  ratios->clear();
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    double ratio = 0;
    // Without a further comma the count passed to substr is npos, which takes the rest of the
    // text. For "2,10" the first pass takes 1 character from 0, \"2\", and the second starts at 2
    // and takes \"10\".
    if (!whole_in(text.substr(start, comma == std::string::npos ? comma : comma - start), 1,
                  kLargestRatio, &ratio)) {
      return false;
    }
    for (const int given : *ratios) {
      // The ratio is known to be whole here, so comparing the int with the double is exact.
      if (given == ratio) return false;
    }
    ratios->push_back(static_cast<int>(ratio));
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// The value of the option that `rule` describes, into the request; false
// where it is not what the option takes.
bool assign(const OptionRule& rule, const std::string& value, DesignRequest* request) {
  DesignProblem& problem = request->problem;
  const std::string name = rule.name;
  double number = 0;
  // Whole numbers, REP or NOREP, ratios and files are stored and returned from inside the switch.
  // Only kProbability and kPositive break out of it, with their number checked, to be stored by
  // name below it.
  switch (rule.takes) {
    case Takes::kLot:
      if (!whole_in(value, 2, kLargestLot, &number)) return false;
      problem.lot_given = true;
      problem.lot_size = number;
      return true;
    case Takes::kProbability:
    case Takes::kPositive:
      // Written as !(number > 0) so that a NaN is refused as well; zero is refused too. Both kinds
      // share this test, and a probability must then also lie below 1.
      if (!parse_number(value, &number) || !std::isfinite(number) || !(number > 0)) return false;
      if (rule.takes == Takes::kProbability && !(number < 1)) return false;
      break;
    case Takes::kOption:
      if (value != "REP" && value != "NOREP") return false;
      problem.option = value == "REP" ? kReplaced : kNotReplaced;
      return true;
    case Takes::kRatios:
      return parse_ratios(value, &request->space.n2_ratios);
    case Takes::kAcceptanceBound:
      if (!whole_in(value, 1, kLargestAcceptanceBound, &number)) return false;
      request->space.max_c2 = static_cast<int>(number);
      return true;
    case Takes::kTop:
      if (!whole_in(value, 1, kLargestTop, &number)) return false;
      request->top = static_cast<int>(number);
      return true;
    case Takes::kFile:
      (name == "--csv"          ? request->csv_path
       : name == "--report-csv" ? request->report_csv_path
                                : request->report_svg_path) = value;
      return true;
    case Takes::kNothing:
      return true;
  }
  // The last branch takes whatever name is left, which with the present table is --beta alone. A
  // new option of kind kProbability or kPositive needs its own branch here, or its value would
  // land in beta.
  double* const target = name == "--process-average" ? &problem.process_average
                         : name == "--aoql"          ? &problem.aoql
                         : name == "--ltpd"          ? &problem.ltpd
                         : name == "--consumer-risk" ? &problem.consumer_risk
                         : name == "--p1"            ? &problem.p1
                         : name == "--alpha"         ? &problem.alpha
                         : name == "--p2"            ? &problem.p2
                                                     : &problem.beta;
  *target = number;
  return true;
}

// Gives back the words that design_request accepts for the problems, so the two must agree.
const char* problem_name(DesignProblemKind kind) {
  return kind == DesignProblemKind::kAoql   ? "aoql"
         : kind == DesignProblemKind::kLtpd ? "ltpd"
                                            : "risks";
}

std::string n(double value) { return summary_number(value); }

// The plan's numbers as call and report take them: N c1 r1 c2 n1 n2, or
// N n c; without a lot, N left out.
std::string plan_numbers(const vorlanx::SamplingPlan& plan, bool lot_given) {
  const std::string lot = lot_given ? shortest(plan.lot_size) + " " : "";
  if (is_single(plan)) return lot + shortest(plan.n1) + " " + shortest(plan.c1);
  return lot + shortest(plan.c1) + " " + shortest(plan.r1) + " " + shortest(plan.c2) + " " +
         shortest(plan.n1) + " " + shortest(plan.n2);
}

std::string plan_legend(int stages, bool lot_given) {
  const std::string lot = lot_given ? "N " : "";
  return stages == kDouble ? lot + "c1 r1 c2 n1 n2" : lot + "n c";
}

// The objective's name: "ATI at p = 0.01", "ASN at p1 = 0.01".
std::string objective_name(const DesignProblem& problem) {
  return problem.kind == DesignProblemKind::kRisks
             ? "ASN at p1 = " + shortest(problem.p1)
             : "ATI at p = " + shortest(problem.process_average);
}

// The constraint's name: "AOQL REP", "Pa at PT = 0.05", "Pa at p2 = 0.05".
std::string constraint_name(const DesignProblem& problem) {
  switch (problem.kind) {
    case DesignProblemKind::kAoql:
      return std::string("AOQL ") + option_name(problem.option);
    case DesignProblemKind::kLtpd:
      return "Pa at PT = " + shortest(problem.ltpd);
    case DesignProblemKind::kRisks:
      return "Pa at p2 = " + shortest(problem.p2);
  }
  return "";
}

std::string problem_line(const DesignProblem& problem) {
  // Empty without a lot, so that each sentence below can end with it unconditionally.
  const std::string lot = problem.lot_given ? ", in lots of N = " + shortest(problem.lot_size) : "";
  switch (problem.kind) {
    case DesignProblemKind::kAoql:
      return "design aoql: least ATI at the process average p = " +
             shortest(problem.process_average) + " with an AOQL (" + option_name(problem.option) +
             ") of at most " + shortest(problem.aoql) + lot;
    case DesignProblemKind::kLtpd:
      return "design ltpd: least ATI at the process average p = " +
             shortest(problem.process_average) + " with Pa at most " +
             shortest(problem.consumer_risk) + " at the LTPD p = " + shortest(problem.ltpd) + lot;
    case DesignProblemKind::kRisks:
      // The producer's condition is given as alpha but stated as an acceptance probability: alpha
      // = 0.05 reads "Pa at least 0.95".
      return "design risks: least ASN at p1 = " + shortest(problem.p1) + " with Pa at least " +
             shortest(1 - problem.alpha) + " there and at most " + shortest(problem.beta) +
             " at p2 = " + shortest(problem.p2) + lot;
  }
  return "";
}

std::string space_line(const DesignRequest& request) {
  const DesignSpace& space = request.space;
  std::vector<std::string> ratios;
  for (const int k : space.n2_ratios) ratios.push_back(std::to_string(k));
  const std::string bound = std::to_string(space.max_c2);
  // The total sample is bounded by the lot when there is one, written as the letter N because the
  // problem line above already gives its value; otherwise the bound is the number kSampleLimit.
  const std::string samples = request.problem.lot_given ? "N" : shortest(kSampleLimit);
  return "space: double plans with n2 = k n1 for k = " + listed(ratios) +
         ", 0 <= c1 < c2 <= " + bound +
         (space.free_r1 ? ", r1 from c1 + 2 to c2 + 1" : ", r1 = c2 + 1") +
         ", n1 + n2 <= " + samples + "; single plans with c <= " + bound + ", n <= " + samples;
}

// One row of the side-by-side table.
std::string row(const std::string& label, const std::string& left, const std::string& right) {
  char text[256];
  // The widths are minimums: a longer label or left cell pushes the rest to the right instead of
  // being cut. The buffer bounds the whole row to 255 characters, beyond which snprintf truncates.
  std::snprintf(text, sizeof text, "%-22s%-36s%s", label.c_str(), left.c_str(), right.c_str());
  std::string line = text;
  // Drops the padding left by an empty right-hand cell. For a row of spaces only, find_last_not_of
  // returns npos, npos + 1 wraps to 0 and the line becomes empty.
  line.erase(line.find_last_not_of(' ') + 1);
  return line + "\n";
}

// What the summary says of a stage count without a plan.
std::string without_plan(const DesignRequest& request, int stages, const StageResult& stage) {
  const DesignProblem& problem = request.problem;
  const std::string kind = stages == kDouble ? "double" : "single";
  std::string meets;
  switch (problem.kind) {
    case DesignProblemKind::kAoql:
      meets = "an AOQL (" + std::string(option_name(problem.option)) + ") of at most " +
              shortest(problem.aoql);
      break;
    case DesignProblemKind::kLtpd:
      meets = "Pa at most " + shortest(problem.consumer_risk) + " at p = " + shortest(problem.ltpd);
      break;
    case DesignProblemKind::kRisks:
      // The risks problem sets two conditions. When no plan meets even the one at p1 there is no
      // nearest plan to quote, so the message ends here; otherwise the nearest plan is judged by
      // its Pa at p2, the figure printed as \"the least is\".
      if (!stage.nearest_found) {
        return "no " + kind + " plan in the space has Pa at least " + shortest(1 - problem.alpha) +
               " at p1 = " + shortest(problem.p1) + "\n";
      }
      meets = "Pa at most " + shortest(problem.beta) + " at p2 = " + shortest(problem.p2) +
              " with Pa at least " + shortest(1 - problem.alpha) +
              " at p1 = " + shortest(problem.p1);
      break;
  }
  const DesignedPlan& nearest = stage.nearest;
  return "no " + kind + " plan in the space has " + meets + ": the least is " +
         n(nearest.constraint) + " (" + plan_legend(stages, problem.lot_given) + " = " +
         plan_numbers(nearest.plan, problem.lot_given) + ")\n";
}

// The best plan at the edge of the space, and how to widen it.
std::string at_the_edge(const DesignRequest& request, int stages, const DesignedPlan& best) {
  const vorlanx::SamplingPlan& plan = best.plan;
  const std::string bound = std::to_string(request.space.max_c2);
  std::string text;
  // This test and the next serve single plans too, so they count on c2 of a single plan being its
  // acceptance number and on n2 adding nothing to n1. Both may hold, giving two lines; when
  // neither does, the text is empty and the summary gains nothing.
  if (plan.c2 == request.space.max_c2) {
    text += stages == kDouble ? "the double plan's c2 = " : "the single plan's c = ";
    text += bound + " is the space's bound: a larger --max-c2 may give a better plan\n";
  }
  // Without a lot this must not be asked, because lot_size then carries no value from the request.
  // Sample and lot sizes are whole numbers within the exact range of a double, so equality is a
  // sound test.
  if (request.problem.lot_given && plan.n1 + plan.n2 == plan.lot_size) {
    text += stages == kDouble
                ? "the double plan's samples n1 + n2 = " + shortest(plan.n1 + plan.n2) +
                      " take the whole lot: other ratios (--n2-ratio) or --free-r1 may give a "
                      "better plan\n"
                : "the single plan inspects the whole lot (n = N)\n";
  }
  return text;
}

// Takes the first double plan whenever there is one, even if the single plan has the smaller
// objective. The pointer leads into `result` and is valid only while that lives unchanged; null
// means that neither list has a plan.
const DesignedPlan* chosen(const DesignResult& result) {
  for (const int stages : {kDouble, kSingle}) {
    if (!result.stages[stages].best.empty()) return &result.stages[stages].best.front();
  }
  return nullptr;
}

}  // namespace

// Starts from a fresh request, so nothing survives from an earlier use of the object. It returns
// at the first problem found, and the request may then be partly filled; its contents count only
// when the returned text is empty.
std::string design_request(char** arguments, int count, DesignRequest* request) {
  *request = DesignRequest();
  DesignProblem& problem = request->problem;
  // Set before the options are read, so that --consumer-risk overrides it and can stay optional in
  // the table.
  problem.consumer_risk = kDefaultConsumerRisk;
  const std::string kind = count > 0 ? arguments[0] : "";
  unsigned bit = 0;
  if (kind == "aoql") {
    problem.kind = DesignProblemKind::kAoql;
    bit = kAoqlBit;
  } else if (kind == "ltpd") {
    problem.kind = DesignProblemKind::kLtpd;
    bit = kLtpdBit;
  } else if (kind == "risks") {
    problem.kind = DesignProblemKind::kRisks;
    bit = kRisksBit;
  } else {
    return "design takes aoql, ltpd or risks, then options";
  }
  bool given[kOptionCount] = {};
  for (int j = 1; j < count; ++j) {
    const std::string name = arguments[j];
    int option = 0;
    // An option counts as found only if the chosen problem takes it. For \"design aoql --p1 0.01\"
    // the name matches but its mask 4 has no bit in common with 1, so the loop runs to the end and
    // the message lists what aoql does take.
    while (option < kOptionCount &&
           (name != kOptions[option].name || (kOptions[option].problems & bit) == 0)) {
      ++option;
    }
    if (option == kOptionCount) {
      std::vector<std::string> taken;
      for (const OptionRule& rule : kOptions) {
        if ((rule.problems & bit) != 0) taken.push_back(rule.name);
      }
      return "design " + kind + " has no option \"" + name + "\" (it takes " + listed(taken) + ")";
    }
    const OptionRule& rule = kOptions[option];
    // Only presence is noted, so a repeated option is no error: the later value replaces the
    // earlier one.
    given[option] = true;
    // --free-r1 is the only rule of this kind, which is why the field is set without looking at
    // the name. A second option without a value would have to be told apart here.
    if (rule.takes == Takes::kNothing) {
      request->space.free_r1 = true;
      continue;
    }
    // The count is tested first, so that arguments[j + 1] is read only when it exists. An empty
    // argument is treated like a missing one.
    if (j + 1 >= count || arguments[j + 1][0] == '\0') {
      return name + " needs a value: " + takes_text(rule.takes);
    }
    // Advancing j consumes the value, so the loop goes on at the next option name.
    const std::string value = arguments[++j];
    if (!assign(rule, value, request)) {
      return name + " takes " + takes_text(rule.takes) + ", not \"" + value + "\"";
    }
  }
  // Gathers all that is missing before answering, so one message names every option still needed,
  // in table order.
  std::vector<std::string> missing;
  for (int option = 0; option < kOptionCount; ++option) {
    if ((kOptions[option].required & bit) != 0 && !given[option]) {
      missing.push_back(kOptions[option].name);
    }
  }
  if (!missing.empty()) return "design " + kind + " needs " + listed(missing);
  // Comes after the check for missing options, so both fractions have been given by now. Equal
  // values are refused as well.
  if (problem.kind == DesignProblemKind::kRisks && !(problem.p1 < problem.p2)) {
    return "--p1 (" + shortest(problem.p1) + ") must be below --p2 (" + shortest(problem.p2) + ")";
  }
  if (!problem.lot_given &&
      (!request->report_csv_path.empty() || !request->report_svg_path.empty())) {
    return "--report-csv and --report-svg need --lot: the report's ATI and AOQ are a lot's";
  }
  return "";
}

bool design_answered(const DesignResult& result) { return chosen(result) != nullptr; }

std::string design_summary(const DesignRequest& request, const DesignResult& result) {
  const DesignProblem& problem = request.problem;
  const bool lot = problem.lot_given;
  std::string text = problem_line(problem) + "\n" + space_line(request) + "\n";
  // Indexed by stage count like result.stages, so kDouble and kSingle must both be 0 or 1. A null
  // entry means no plan of that kind and steers everything below.
  const DesignedPlan* best[2] = {};
  for (const int stages : {kDouble, kSingle}) {
    if (!result.stages[stages].best.empty()) best[stages] = &result.stages[stages].best.front();
  }
  // With no plan of either kind the table is left out, and the two explanations from without_plan
  // take its place.
  if (best[kDouble] != nullptr || best[kSingle] != nullptr) {
    text += row("", "double plan (" + plan_legend(kDouble, lot) + ")",
                "single plan (" + plan_legend(kSingle, lot) + ")");
    text += row("plan", best[kDouble] ? plan_numbers(best[kDouble]->plan, lot) : "none",
                best[kSingle] ? plan_numbers(best[kSingle]->plan, lot) : "none");
    // Takes a pointer to member so that one call prints the same field of both plans. A missing
    // plan leaves its cell blank, its \"none\" standing in the plan row alone.
    auto figure = [&](const std::string& label, double DesignedPlan::*field) {
      const std::string two = best[kDouble] ? n(best[kDouble]->*field) : "";
      const std::string one = best[kSingle] ? n(best[kSingle]->*field) : "";
      text += row(label, two, one);
    };
    if (problem.kind == DesignProblemKind::kRisks) {
      figure("Pa at p1 = " + shortest(problem.p1), &DesignedPlan::producer_pa);
    }
    figure(constraint_name(problem), &DesignedPlan::constraint);
    if (problem.kind == DesignProblemKind::kAoql) figure("  at p", &DesignedPlan::constraint_p);
    figure(objective_name(problem), &DesignedPlan::objective);
  }
  // The saving is relative to the single plan: objectives of 200 single and 150 double give 50 and
  // 25.0 %. It is negative when the double plan has the larger objective.
  if (best[kDouble] != nullptr && best[kSingle] != nullptr) {
    const double saved = best[kSingle]->objective - best[kDouble]->objective;
    text += std::string("saving of the double plan: ") +
            (problem.kind == DesignProblemKind::kRisks ? "ASN " : "ATI ") + n(saved) + " (" +
            formatted("%.1f", 100 * saved / best[kSingle]->objective) +
            " % of the single plan's)\n";
  }
  for (const int stages : {kDouble, kSingle}) {
    // Each kind gets one or the other: the reason it has no plan, or the hints on widening the
    // space, which may be empty.
    text += best[stages] == nullptr ? without_plan(request, stages, result.stages[stages])
                                    : at_the_edge(request, stages, *best[stages]);
  }
  return text + "search: " + std::to_string(result.evaluations) + " evaluations of the measures\n";
}

std::string design_csv(const DesignRequest& request, const DesignResult& result) {
  std::string csv = "stages,N,n1,c1,r1,n2,c2,objective,constraint\n";
  const std::string lot =
      request.problem.lot_given ? shortest(request.problem.lot_size) : std::string();
  for (const int stages : {kDouble, kSingle}) {
    for (const DesignedPlan& best : result.stages[stages].best) {
      const vorlanx::SamplingPlan& plan = best.plan;
      csv += stages == kDouble ? "2," : "1,";
      csv += lot + "," + shortest(plan.n1) + "," + shortest(plan.c1) + ",";
      if (stages == kDouble) {
        csv += shortest(plan.r1) + "," + shortest(plan.n2) + "," + shortest(plan.c2);
      } else {
        // Together with the comma after c1 and the one before the objective, this leaves r1, n2
        // and c2 empty and keeps the nine columns aligned: a row begins \"1,1000,50,1,,,,\" for N
        // = 1000, n = 50, c = 1.
        csv += ",,";
      }
      csv += "," + format_double(best.objective) + "," + format_double(best.constraint) + "\n";
    }
  }
  return csv;
}

ReportRequest design_report_request(const DesignRequest& request, const DesignResult& result) {
  const DesignProblem& problem = request.problem;
  ReportRequest report;
  // chosen is dereferenced unchecked, so the caller must have seen design_answered return true for
  // this result.
  report.plan = chosen(result)->plan;
  // A risks design has no process average, so the report is left without one.
  if (problem.kind != DesignProblemKind::kRisks) {
    report.process_average_given = true;
    report.process_average = problem.process_average;
  }
  std::vector<double> levels;
  if (problem.kind == DesignProblemKind::kLtpd) levels = {problem.consumer_risk};
  // The producer's risk enters as the acceptance probability 1 - alpha, the consumer's as beta
  // itself.
  if (problem.kind == DesignProblemKind::kRisks) levels = {1 - problem.alpha, problem.beta};
  for (const double pa : levels) {
    bool own = false;
    // The comparison is exact, so a level that differs from a standard point only by rounding is
    // still added under its own value.
    for (const double standard : kStandardRiskPoints) own = own || pa == standard;
    if (!own) report.named_pa.push_back(pa);
  }
  return report;
}

}  // namespace qexhost
