// The plan report's checks, computation, summary and table
// (host/plan_report.hpp); the plots are host/plan_plots.cpp.
#include "host/plan_report.hpp"

#include <cmath>
#include <initializer_list>

#include "host/curve.hpp"
#include "host/number_text.hpp"
#include "host/rejection.hpp"

namespace qexhost {

namespace {

// In the order in which plan_problem reads the three numbers of a single plan.
constexpr const char* kSingleNames[3] = {"N", "n", "c"};

// The index counts from 0 and the message from 1: index 1, name n and value 0 give "argument 2 (n
// = 0)".
std::string argument_text(int index, const char* name, double value) {
  return "argument " + std::to_string(index + 1) + " (" + name + " = " + shortest(value) + ")";
}

// What a solution's line says beyond its numbers.
std::string unsettled(const Solution& solution) {
  return solution.outcome == Solution::kCapped
             ? " (not settled after " + std::to_string(kSolveCap) + " evaluations)"
             : "";
}

}  // namespace

std::string summary_number(double value) { return formatted("%.12g", value); }

// The names of a double plan are the tail of ZELD's argument names from the lot size on, so index
// i here is ZELD's argument i + kLotSize. Any other count gets the three names of a single plan.
const char* const* plan_number_names(int count) {
  return count == kPlanNumberCount ? kZeldArgumentNames + kLotSize : kSingleNames;
}

// Returns the first problem found, or an empty string once *plan is filled; on a problem *plan is
// left as it was. count must be 3 or kPlanNumberCount, since anything but 3 is read as the six
// numbers of a double plan.
std::string plan_problem(const double* numbers, int count, vorlanx::SamplingPlan* plan) {
  const char* const* names = plan_number_names(count);
  for (int i = 0; i < count; ++i) {
    const double value = numbers[i];
    // This test has to stand apart from the whole-number test, which infinity would pass, being
    // equal to its own floor.
    if (!std::isfinite(value)) return argument_text(i, names[i], value) + " is not a finite number";
    if (value < 0) return argument_text(i, names[i], value) + " is negative";
    if (value != std::floor(value)) {
      return argument_text(i, names[i], value) + " is not a whole number";
    }
  }
  if (count == 3) {
    const double lot = numbers[0], n = numbers[1], c = numbers[2];
    // n = N is allowed and inspects the whole lot. c is not compared with n: with c >= n every lot
    // is accepted, and that is a valid plan.
    if (n > lot) return argument_text(0, "N", lot) + " is below n = " + shortest(n);
    if (n < 1) return argument_text(1, "n", n) + " is below 1";
    *plan = single_sampling_plan(lot, n, c);
    return "";
  }
  // ZELD's checks of the plan's consistency, the plan's numbers being
  // arguments 1 to 6 here.
  const Plan given{numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], numbers[5]};
  const Rejection inconsistency = plan_inconsistency(given);
  if (!inconsistency.reason.empty()) {
    // The check numbers its argument as ZELD does, so the offset is taken off again to index names
    // and numbers.
    const int i = inconsistency.argument - kLotSize;
    return argument_text(i, names[i], numbers[i]) + " " + inconsistency.reason;
  }
  *plan = sampling_plan(given);
  return "";
}

// The order matters in one place: the AOQLs come before the grid, whose default end is found from
// the AOQL with replacement.
Report compute_report(const ReportRequest& request) {
  const vorlanx::SamplingPlan& plan = request.plan;
  Report report;
  auto failed = [&](const Solution& solution) {
    if (solution.outcome != Solution::kFailed) return false;
    report = Report();
    report.failure_status = solution.status;
    report.failure_p = solution.p;
    return true;
  };
  // The standard points go first because report_summary recognises their roles by position; the
  // requested ones follow in the order given.
  for (const double pa : kStandardRiskPoints) report.risk_pa.push_back(pa);
  for (const double pa : request.named_pa) report.risk_pa.push_back(pa);
  for (const double pa : report.risk_pa) {
    report.risk_points.push_back(quality_at_acceptance(plan, pa));
    if (failed(report.risk_points.back())) return report;
  }
  for (const int option : {kReplaced, kNotReplaced}) {
    report.aoql[option] = average_outgoing_quality_limit(plan, option);
    if (failed(report.aoql[option])) return report;
  }
  report.largest_asn = largest_average_sample_number(plan);
  if (failed(report.largest_asn)) return report;

  std::vector<double> grid = request.ps;
  // A grid given by the caller is used as it stands, and from, to and points then have no effect.
  if (grid.empty()) {
    double to = 1;
    const Solution& limit = report.aoql[kReplaced];
    // Without a given end, the curve stops where the AOQ with replacement has fallen below
    // kCurveEndFraction of its maximum, which spares the plots a long flat tail. If no scan point
    // gets that low, or the maximum is at p = 1, the end stays 1.
    if (!request.to_given && limit.p < 1) {
      PlanMeasures at;
      for (const double p : aoql_scan_points()) {
        // The AOQ is also small near p = 0, before its maximum; without this test the search would
        // stop there at once.
        if (!(p > limit.p)) continue;
        ++report.grid_end_evaluations;
        const int32_t status = plan_measures(plan, p, &at);
        if (status != 0) {
          Solution failure;
          failure.outcome = Solution::kFailed;
          failure.status = status;
          failure.p = p;
          failed(failure);
          return report;
        }
        if (at.aoq[kReplaced] < kCurveEndFraction * limit.at.aoq[kReplaced]) {
          to = p;
          break;
        }
      }
    }
    if (request.to_given) to = request.to;
    grid = curve_grid(request.from_given ? request.from : 0, to,
                      request.points > 0 ? request.points : kDefaultCurvePoints);
  }
  // The process average rides at the end of the grid, so that the same run evaluates it under the
  // one load of the control word.
  if (request.process_average_given) grid.push_back(request.process_average);
  std::vector<PlanMeasures> table(grid.size());
  int failed_at = 0;
  const int32_t status =
      plan_measures_run(plan, grid.data(), static_cast<int>(grid.size()), table.data(), &failed_at);
  if (status != 0) {
    report = Report();
    report.failure_status = status;
    // failed_at indexes the grid, so this also names the process average when that is the p that
    // failed.
    report.failure_p = grid[failed_at];
    return report;
  }
  if (request.process_average_given) {
    // Takes the extra last row off again: left in the table, it would send the curves back to that
    // p and add a row to the CSV.
    report.at_process_average = table.back();
    table.pop_back();
  }
  report.table = std::move(table);
  report.ok = true;
  return report;
}

std::string plan_in_words(const vorlanx::SamplingPlan& plan) {
  const std::string lot = "lots of N = " + shortest(plan.lot_size);
  if (is_single(plan)) {
    return "single sampling in " + lot + ": inspect n = " + shortest(plan.n1) +
           " items; accept the lot with at most c = " + shortest(plan.c1) +
           " defectives, otherwise reject it";
  }
  return "double sampling in " + lot + ": inspect n1 = " + shortest(plan.n1) +
         " items; accept with at most c1 = " + shortest(plan.c1) +
         " defectives, reject with r1 = " + shortest(plan.r1) +
         " or more; otherwise inspect n2 = " + shortest(plan.n2) +
         " more and accept with at most c2 = " + shortest(plan.c2) + " defectives in both";
}

// Reads a completed report and evaluates no measure itself. Numbers of the plan and the request
// are printed in their shortest form, computed ones to 12 significant digits.
std::string report_summary(const ReportRequest& request, const Report& report) {
  const vorlanx::SamplingPlan& plan = request.plan;
  std::string text = "plan: " + plan_in_words(plan) + "\n";
  const std::string refusal = zeld_refusal(plan);
  if (!refusal.empty()) {
    text += "ZELD gives no value for this plan: " + refusal +
            ", where its incomplete beta leaves its domain; the report evaluates the definitions\n";
  }
  text += "risk points, the p at which Pa is:\n";
  for (size_t i = 0; i < report.risk_pa.size(); ++i) {
    const double pa = report.risk_pa[i];
    const Solution& point = report.risk_points[i];
    // Both value and position must match: a requested Pa of 0.95 comes after the standard points
    // and gets no role.
    const char* role = pa == 0.95 && i == 0   ? " (producer's quality level)"
                       : pa == 0.50 && i == 1 ? " (indifference quality)"
                       : pa == 0.10 && i == 2 ? " (consumer's quality, LTPD)"
                                              : "";
    text += "  Pa " + shortest(pa) + role + ": ";
    text += point.outcome == Solution::kNone ? "none, every lot is accepted"
                                             : "p = " + summary_number(point.p) + unsettled(point);
    text += "\n";
  }
  for (const int option : {kReplaced, kNotReplaced}) {
    const Solution& limit = report.aoql[option];
    // The padding lines up the values: "AOQL REP:   " and "AOQL NOREP: " are both 12 characters
    // long.
    text += std::string("AOQL ") + option_name(option) + (option == kReplaced ? ":   " : ": ") +
            summary_number(limit.at.aoq[option]) + " at p = " + summary_number(limit.p) +
            unsettled(limit) + "\n";
  }
  // kNone stands for an ASN that does not vary with p, as in a single plan, where it is n1
  // throughout.
  if (report.largest_asn.outcome == Solution::kNone) {
    text += "ASN: " + shortest(plan.n1) + " at every p\n";
  } else {
    text += "largest ASN: " + summary_number(report.largest_asn.at.asn) +
            " at p = " + summary_number(report.largest_asn.p) + "\n";
  }
  if (request.process_average_given) {
    const PlanMeasures& m = report.at_process_average;
    text += "at the process average p = " + shortest(m.p) + ": Pa " + summary_number(m.pa) +
            ", ASN " + summary_number(m.asn) + " (curtailed " + summary_number(m.asn_curtailed) +
            "), ATI " + summary_number(m.ati) + ", AOQ REP " + summary_number(m.aoq[kReplaced]) +
            ", NOREP " + summary_number(m.aoq[kNotReplaced]) + "\n";
  }
  return text;
}

std::string report_csv(const Report& report) {
  // The names must keep the order of row below. An empty table gives this line alone.
  std::string csv = "p,pa1,pa2,pa,asn,asn_curtailed,ati,aoq_rep,aoq_norep\n";
  for (const PlanMeasures& m : report.table) {
    const double row[] = {m.p,
                          m.pa1,
                          m.pa2,
                          m.pa,
                          m.asn,
                          m.asn_curtailed,
                          m.ati,
                          m.aoq[kReplaced],
                          m.aoq[kNotReplaced]};
    // Iterating by reference lets the address tell the first value, which takes no comma before
    // it; a copy would never compare equal to row.
    for (const double& value : row) csv += (&value == row ? "" : ",") + format_double(value);
    csv += "\n";
  }
  return csv;
}

}  // namespace qexhost
