// The plan report's solvers: each solution of plan_risk_points.csv and
// plan_maxima.csv settles
// within the evaluation cap (its accuracy is in the plan accuracy rows),
// the risk points solve Pa, the AOQL is the largest AOQ where the curve has
// two maxima, a plan that accepts every lot has no risk point and its
// AOQL at p = 1, and one that inspects the whole lot has the AOQL 0.
#include "host/plan_solvers.hpp"

#include <gtest/gtest.h>

#include "tools/plan_reference.hpp"

namespace {

using qexhost::Solution;
using vorlanx::SamplingPlan;

TEST(PlanSolvers, EveryReferenceSolutionSettlesWithinTheCap) {
  for (const auto& r : reference::load(VORLANX_TEST_DATA, "plan_risk_points.csv").rows) {
    const Solution s =
        qexhost::quality_at_acceptance(reference::sampling_plan_of(r), r.number("pa"));
    EXPECT_EQ(s.outcome, Solution::kSolved) << "plan_risk_points.csv line " << r.line;
    EXPECT_LE(s.evaluations, qexhost::kSolveCap) << "plan_risk_points.csv line " << r.line;
    EXPECT_NEAR(s.at.pa, r.number("pa"), 1e-12) << "plan_risk_points.csv line " << r.line;
  }
  for (const auto& r : reference::load(VORLANX_TEST_DATA, "plan_maxima.csv").rows) {
    const SamplingPlan plan = reference::sampling_plan_of(r);
    const std::string quantity = r.text("quantity");
    const Solution s =
        quantity == "asn_max"
            ? qexhost::largest_average_sample_number(plan)
            : qexhost::average_outgoing_quality_limit(
                  plan, quantity == "aoql_rep" ? qexhost::kReplaced : qexhost::kNotReplaced);
    EXPECT_EQ(s.outcome, Solution::kSolved) << "plan_maxima.csv line " << r.line;
    EXPECT_LE(s.evaluations, qexhost::kSolveCap) << "plan_maxima.csv line " << r.line;
  }
}

// d1 = 0 accepts, d1 = 1 is accepted when the second sample of 10000 has at
// most 1000 defectives: Pa is near 1 up to p = 0.1, then 1 - p, so the AOQ
// has a maximum near p = 0.1 and a larger one at p = 0.5.
TEST(PlanSolvers, AoqlIsTheLargerOfTwoMaxima) {
  const SamplingPlan plan{20000, 0, 2, 1001, 1, 10000};
  const Solution s = qexhost::average_outgoing_quality_limit(plan, qexhost::kReplaced);
  ASSERT_EQ(s.outcome, Solution::kSolved);
  EXPECT_NEAR(s.p, 0.5, 1e-9);
  qexhost::PlanMeasures near_first;
  ASSERT_EQ(qexhost::plan_measures(plan, 0.1, &near_first), 0);
  EXPECT_GT(s.at.aoq[qexhost::kReplaced], 2 * near_first.aoq[qexhost::kReplaced]);
}

TEST(PlanSolvers, PlanAcceptingEveryLot) {
  for (const SamplingPlan& plan :
       {SamplingPlan{100, 5, 8, 6, 5, 10}, qexhost::single_sampling_plan(500, 20, 20)}) {
    EXPECT_EQ(qexhost::quality_at_acceptance(plan, 0.5).outcome, Solution::kNone);
    const Solution limit = qexhost::average_outgoing_quality_limit(plan, qexhost::kNotReplaced);
    EXPECT_EQ(limit.outcome, Solution::kSolved);
    EXPECT_EQ(limit.p, 1.0);
    EXPECT_EQ(limit.at.aoq[qexhost::kNotReplaced], 1.0);
  }
  EXPECT_EQ(
      qexhost::largest_average_sample_number(qexhost::single_sampling_plan(1000, 50, 1)).outcome,
      Solution::kNone);
}

// n = N: every lot is inspected in full, whether accepted or not.
TEST(PlanSolvers, PlanInspectingTheWholeLot) {
  for (const int option : {qexhost::kReplaced, qexhost::kNotReplaced}) {
    const Solution limit =
        qexhost::average_outgoing_quality_limit(qexhost::single_sampling_plan(300, 300, 2), option);
    EXPECT_EQ(limit.outcome, Solution::kSolved);
    EXPECT_EQ(limit.p, 0.0);
    EXPECT_EQ(limit.at.aoq[option], 0.0);
    EXPECT_LE(limit.evaluations, 2);
  }
}

}  // namespace
