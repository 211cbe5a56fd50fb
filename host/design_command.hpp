// qexhost design: the request from the command's arguments, the summary it
// prints, the CSV of the best plans and the report request of the chosen
// plan (host/plan_design.hpp is the search).
#pragma once

#include <string>

#include "host/plan_design.hpp"
#include "host/plan_report.hpp"

namespace qexhost {

struct DesignRequest {
  DesignProblem problem;
  DesignSpace space;
  int top = 5;
  std::string csv_path, report_csv_path, report_svg_path;
};

// The options' ranges, as the messages state them.
constexpr double kDefaultConsumerRisk = 0.10;
constexpr double kLargestLot = kSampleLimit;
constexpr int kLargestRatio = 1000;
constexpr int kLargestAcceptanceBound = 100;
constexpr int kLargestTop = 1000;

// The request from the arguments after "design" (PROBLEM, then options);
// empty when they make one, else why not, naming the option and what it
// takes, e.g. "--lot takes a whole number from 2 to 2147483647, not
// \"1.5\"".
std::string design_request(char** arguments, int count, DesignRequest* request);

// Whether some plan of the space, single or double, meets the constraint.
bool design_answered(const DesignResult& result);

// The summary: the problem and the space, the best double and the best
// single plan side by side with the constraint's value and the objective,
// the saving of the double plan, the plans at the edge of the space with
// how to widen it, for a stage count without a plan the nearest the space
// gets, and the evaluations taken. Computed numbers as report prints them
// (summary_number), the request's own as given (shortest, reading back as
// the same double).
std::string design_summary(const DesignRequest& request, const DesignResult& result);

// stages,N,n1,c1,r1,n2,c2,objective,constraint: the best double plans, best
// first, then the best single plans (n and c in n1 and c1; r1, n2 and c2
// empty); N empty without a lot; objective and constraint %.17g.
std::string design_csv(const DesignRequest& request, const DesignResult& result);

// The report of the chosen plan, the best double plan or else the best
// single one, for an answered design with a lot: at the process average
// (aoql, ltpd), with the design's acceptance probabilities among the risk
// points where they are not the report's own.
ReportRequest design_report_request(const DesignRequest& request, const DesignResult& result);

}  // namespace qexhost
