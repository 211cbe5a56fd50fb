// design_bench: the design search (host/plan_design.hpp) for the three
// problems of the README's worked examples in lots of N = 10^3 to 10^6
// (risks with the lot given, so that its space grows with N): the
// evaluations of the measures it takes against those of an exhaustive
// evaluation of the same space, and its time on one thread and on all the
// search uses (the median of five runs each).
//
// The exhaustive count: every plan of the space evaluated once for the
// constraint and once for the objective, two evaluations of the measures
// (LTPD: Pa at PT and the ATI; risks: the measures at P1 and at P2), or
// for the AOQL one for the ATI and the evaluations of the plan's AOQL
// solve: summed over every plan up to N = 10^4, and above it the plans
// times the mean over a sample of one plan in kSampleStride.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

#include "host/parallel.hpp"
#include "host/plan_design.hpp"
#include "host/plan_solvers.hpp"

namespace {

using qexhost::DesignProblem;
using qexhost::DesignProblemKind;

constexpr int kRuns = 5;
constexpr double kLargestCountedLot = 1e4;
constexpr int64_t kSampleStride = 1009;

DesignProblem problem_of(DesignProblemKind kind, double lot) {
  DesignProblem problem;
  problem.kind = kind;
  problem.lot_given = true;
  problem.lot_size = lot;
  switch (kind) {
    case DesignProblemKind::kAoql:
      problem.process_average = 0.01;
      problem.aoql = 0.02;
      break;
    case DesignProblemKind::kLtpd:
      problem.process_average = 0.005;
      problem.ltpd = 0.05;
      problem.consumer_risk = 0.10;
      break;
    case DesignProblemKind::kRisks:
      problem.p1 = 0.01;
      problem.alpha = 0.05;
      problem.p2 = 0.05;
      problem.beta = 0.10;
      break;
  }
  return problem;
}

const char* name_of(DesignProblemKind kind) {
  return kind == DesignProblemKind::kAoql   ? "aoql"
         : kind == DesignProblemKind::kLtpd ? "ltpd"
                                            : "risks";
}

struct Exhaustive {
  double plans = 0;
  double evaluations = 0;
  bool counted = false;  // every plan's, not a sample's
};

Exhaustive exhaustive(const DesignProblem& problem, const qexhost::DesignSpace& space) {
  const std::vector<qexhost::DesignFamily> families = qexhost::design_families(problem, space);
  Exhaustive count;
  for (const qexhost::DesignFamily& family : families) count.plans += double(family.last);
  if (problem.kind != DesignProblemKind::kAoql) {
    count.evaluations = 2 * count.plans;
    count.counted = true;
    return count;
  }
  count.counted = problem.lot_size <= kLargestCountedLot;
  const int64_t stride = count.counted ? 1 : kSampleStride;
  std::vector<double> solves(families.size()), sampled(families.size());
  qexhost::run_in_parallel(
      static_cast<int>(families.size()), qexhost::available_threads(), [&](int f) {
        const qexhost::DesignFamily& family = families[size_t(f)];
        for (int64_t n = 1 + f % stride; n <= family.last; n += stride) {
          const qexhost::Solution limit = qexhost::average_outgoing_quality_limit(
              qexhost::family_plan(problem, family, n), problem.option);
          solves[size_t(f)] += limit.evaluations;
          sampled[size_t(f)] += 1;
        }
      });
  double total_solves = 0, total_sampled = 0;
  for (size_t f = 0; f < families.size(); ++f) {
    total_solves += solves[f];
    total_sampled += sampled[f];
  }
  count.evaluations = count.plans * (1 + total_solves / total_sampled);
  return count;
}

// The median time of kRuns searches on `threads`, and the evaluations.
double median_seconds(const DesignProblem& problem, const qexhost::DesignSpace& space, int threads,
                      int64_t* evaluations) {
  std::vector<double> seconds;
  for (int run = 0; run < kRuns; ++run) {
    qexhost::DesignControl control;
    control.threads = threads;
    const auto start = std::chrono::steady_clock::now();
    const qexhost::DesignResult result = qexhost::design_plans(problem, space, 5, control);
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    *evaluations = result.evaluations;
  }
  std::sort(seconds.begin(), seconds.end());
  return seconds[kRuns / 2];
}

}  // namespace

int main() {
  const qexhost::DesignSpace space;  // the defaults
  const int threads = qexhost::available_threads();
  std::printf(
      "| problem | N | plans in the space | search: evaluations | exhaustive: evaluations | "
      "exhaustive / search | time, 1 thread (s) | time, %d threads (s) |\n",
      threads);
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (const DesignProblemKind kind :
       {DesignProblemKind::kAoql, DesignProblemKind::kLtpd, DesignProblemKind::kRisks}) {
    for (const double lot : {1e3, 1e4, 1e5, 1e6}) {
      const DesignProblem problem = problem_of(kind, lot);
      int64_t evaluations = 0;
      const double one = median_seconds(problem, space, 1, &evaluations);
      const double all = median_seconds(problem, space, threads, &evaluations);
      const Exhaustive count = exhaustive(problem, space);
      char exhaustive_text[32];
      std::snprintf(exhaustive_text, sizeof exhaustive_text, count.counted ? "%.0f" : "~%.3e",
                    count.evaluations);
      std::printf("| %s | %.0f | %.0f | %lld | %s | %.0f | %.4f | %.4f |\n", name_of(kind), lot,
                  count.plans, static_cast<long long>(evaluations), exhaustive_text,
                  count.evaluations / double(evaluations), one, all);
    }
  }
  std::printf(
      "\n~: the plans times the mean evaluations of the AOQL solve over one plan in %lld, plus one "
      "for the ATI\n",
      static_cast<long long>(kSampleStride));
  return 0;
}
