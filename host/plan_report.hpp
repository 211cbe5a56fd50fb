// qexhost report: a sampling plan's whole picture, on the module's code
// (host/plan_measures.hpp, host/plan_solvers.hpp): the risk points, the
// AOQL of both options, the largest ASN and the measures at the process
// average in a short summary; the measures on a grid of p as CSV; the OC,
// ASN, AOQ and ATI curves as one SVG page.
#pragma once

#include <string>
#include <vector>

#include "host/plan_solvers.hpp"

namespace qexhost {

// The acceptance probabilities whose p the summary gives, in this order
// (the producer's quality level, the indifference quality, the consumer's
// quality or LTPD), before those the user names.
constexpr double kStandardRiskPoints[] = {0.95, 0.50, 0.10};

struct ReportRequest {
  vorlanx::SamplingPlan plan{};
  bool process_average_given = false;
  double process_average = 0;
  std::vector<double> named_pa;  // --pa
  std::vector<double> ps;        // --p: exactly these, in this order
  bool from_given = false, to_given = false;
  double from = 0, to = 0;
  int points = 0;  // 0: the default count
};

// Why a plan given as numbers is not a plan, naming the argument (numbered
// from 1 after `report`) and the rule, e.g. "argument 3 (r1 = 2) is not
// above c1 + 1 = 2"; empty for a plan, which is then in *plan. Six numbers
// N c1 r1 c2 n1 n2 make a double plan, three N n c a single one; each must
// be a finite whole number, not negative, with n1 + n2 <= N, r1 >= c1 + 2,
// c2 >= c1, n1 >= 1 and n2 >= 1 (n <= N, n >= 1 for a single plan).
std::string plan_problem(const double* numbers, int count, vorlanx::SamplingPlan* plan);
// The names of those numbers, `count` of them: ZELD's (kZeldArgumentNames)
// for a double plan, N n c for a single one.
const char* const* plan_number_names(int count);

struct Report {
  // false: an evaluation failed, with the module's status at p; nothing
  // else below is set.
  bool ok = false;
  int32_t failure_status = 0;
  double failure_p = 0;

  std::vector<double> risk_pa;        // kStandardRiskPoints, then --pa
  std::vector<Solution> risk_points;  // one per risk_pa
  Solution aoql[2];                   // kReplaced, kNotReplaced
  Solution largest_asn;
  PlanMeasures at_process_average;  // when given
  std::vector<PlanMeasures> table;  // the grid, in order
  int grid_end_evaluations = 0;     // the default grid's end
};

// The default grid is curve's for REP: kDefaultCurvePoints values of p from
// 0 to the first of curve's scan points (aoql_scan_points) beyond the AOQL
// (replaced) whose AOQ is below kCurveEndFraction of it, or 1.
Report compute_report(const ReportRequest& request);

// A computed number of the summary: 12 significant digits (%.12g), every
// p being solved to 1e-12. The request's own numbers (a Pa of the risk
// points, the process average) are named as given, shortest() reading
// back as the same double.
std::string summary_number(double value);

// The plan in words, e.g. "double sampling in lots of N = 1000: ...".
std::string plan_in_words(const vorlanx::SamplingPlan& plan);

// The summary that report prints.
std::string report_summary(const ReportRequest& request, const Report& report);

// The table: p,pa1,pa2,pa,asn,asn_curtailed,ati,aoq_rep,aoq_norep, one line
// per p, each number %.17g.
std::string report_csv(const Report& report);

// The four plots on one page: OC with the risk points marked, ASN full and
// curtailed, AOQ of both options with the AOQLs marked, ATI with N marked.
std::string report_svg(const ReportRequest& request, const Report& report);

}  // namespace qexhost
