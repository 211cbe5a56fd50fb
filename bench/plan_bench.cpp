// The plan report's costs: the 201-point table of measures (one pass of the
// sums per p gives every measure) against 201 evaluations of ZELD at the
// same p, and the whole report (risk points, AOQLs, largest ASN, the grid's
// end and the table); the evaluations each solve takes are noted.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/comparison.hpp"
#include "function/outgoing_quality.hpp"
#include "host/plan_report.hpp"
#include "kernels/x87.hpp"

namespace {

struct Case {
  const char* name;
  vorlanx::SamplingPlan plan;
  double goal;  // table / 201 ZELD evaluations; 0: none
};

const Case kCases[] = {
    {"plan_table_first_example", {1000, 1, 4, 4, 50, 100}, 0},
    {"plan_table_large_plan", {100000, 20, 60, 80, 2000, 4000}, 1.5},
};

// ZELD (REP) at every p of the grid, as a strict host calls it.
class ZeldRun {
 public:
  ZeldRun(const vorlanx::SamplingPlan& plan, const std::vector<double>& ps) : ps_(ps) {
    values_[0] = plan.lot_size;
    values_[1] = plan.c1;
    values_[2] = plan.r1;
    values_[3] = plan.c2;
    values_[4] = plan.n1;
    values_[5] = plan.n2;
    option_.length = 3;
    std::memcpy(text_, "REP", 3);
    option_.characters = text_;
    block_.arguments[0].value = &option_;
    for (int i = 0; i < 7; ++i) block_.arguments[i + 1].value = &values_[i];
  }
  double operator()() {
    double sum = 0, result;
    for (const double p : ps_) {
      values_[6] = p;
      vorlanx::outgoing_quality_eval(&block_, &result);
      sum += result;
    }
    return sum;
  }

 private:
  std::vector<double> ps_;
  double values_[7];
  char text_[3];
  vorlanx::CountedText option_{};
  vorlanx::ArgumentBlock block_{};
};

const bool registered = [] {
  for (const Case& c : kCases) {
    qexhost::ReportRequest request;
    request.plan = c.plan;
    const qexhost::Report report = qexhost::compute_report(request);
    std::vector<double> ps;
    for (const auto& m : report.table) ps.push_back(m.p);
    auto table = std::make_shared<std::vector<qexhost::PlanMeasures>>(ps.size());
    bench::add(c.name, "ours", [plan = c.plan, ps, table] {
      int failed_at;
      qexhost::plan_measures_run(plan, ps.data(), static_cast<int>(ps.size()), table->data(),
                                 &failed_at);
      return (*table)[ps.size() / 2].aoq[qexhost::kReplaced];
    });
    auto zeld = std::make_shared<ZeldRun>(c.plan, ps);  // the block points into it
    bench::add(
        c.name, "zeld_201", [zeld] { return (*zeld)(); }, vorlanx::x87::kStrictNearest);
    bench::add(c.name, "whole_report",
               [request] { return qexhost::compute_report(request).aoql[qexhost::kReplaced].p; });
    if (c.goal > 0) bench::add_goal(c.name, "zeld_201", c.goal);
    std::string counts = std::string(c.name) + ": evaluations per solve: risk points";
    for (const auto& s : report.risk_points) counts += " " + std::to_string(s.evaluations);
    counts += ", AOQL REP " + std::to_string(report.aoql[qexhost::kReplaced].evaluations) +
              ", NOREP " + std::to_string(report.aoql[qexhost::kNotReplaced].evaluations) +
              ", largest ASN " + std::to_string(report.largest_asn.evaluations) +
              "; the default grid's end " + std::to_string(report.grid_end_evaluations);
    bench::notes().push_back(counts);
  }
  return true;
}();

}  // namespace
