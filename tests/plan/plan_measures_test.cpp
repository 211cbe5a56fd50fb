// The plan report's measures at p: the accuracy rows against exact binomial
// sums, the AOQ bit for bit ZELD's through the loaded vorlanx.so, the plans
// that ZELD refuses evaluated by the definitions, the exact values at p = 0
// and p = 1, and the slopes against the values' differences.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "host/plan_report.hpp"
#include "host/rejection.hpp"
#include "kernels/x87.hpp"
#include "plan/acceptance.hpp"
#include "tests/support/accuracy_bounds.hpp"
#include "tests/support/loaded_zeld.hpp"
#include "tests/support/strict_control_word.hpp"

namespace {

using qexhost::kNotReplaced;
using qexhost::kReplaced;
using qexhost::PlanMeasures;
using vorlanx::SamplingPlan;

uint64_t bits(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

PlanMeasures measures(const SamplingPlan& plan, double p) {
  PlanMeasures m;
  EXPECT_EQ(qexhost::plan_measures(plan, p, &m), 0) << "p = " << p;
  return m;
}

TEST(PlanAccuracy, EveryReferenceSetWithinItsBound) {
  testing_support::expect_within_bounds("plan");
}

class PlanAgainstZeld : public testing_support::LoadedZeld {
 protected:
  static qexhost::Evaluation zeld(const char* option, const SamplingPlan& plan, double p) {
    return LoadedZeld::zeld({option, qexhost::zeld_plan(plan), p});
  }
};

// Plans of every shape ZELD's sums take, over p from the ends through
// tiny, moderate and large values.
const SamplingPlan kZeldPlans[] = {
    {1000, 1, 4, 4, 50, 100},
    {500, 2, 5, 6, 32, 64},
    {100000, 20, 60, 80, 2000, 4000},
    {2000, 0, 2, 1, 80, 160},
    {300, 3, 12, 11, 8, 20},
    {150, 1, 4, 4, 50, 100},
    {10, 0, 2, 1, 1, 2},
    {10000, 0, 901, 900, 1000, 1000},
    {1000000, 50, 120, 150, 50000, 100000},
};
const double kPs[] = {0,    1e-300, 1e-12, 1e-6, 0.001, 0.0123,    0.02,          0.05,
                      0.11, 0.3,    0.5,   0.9,  0.999, 0.9999999, 0.99999999999, 1};

TEST_F(PlanAgainstZeld, AoqOfBothOptionsIsZeldsBitForBit) {
  for (const SamplingPlan& plan : kZeldPlans) {
    for (const double p : kPs) {
      const PlanMeasures m = measures(plan, p);
      for (const int option : {kReplaced, kNotReplaced}) {
        const char* name = qexhost::option_name(option);
        const qexhost::Evaluation e = zeld(name, plan, p);
        ASSERT_EQ(e.status, vorlanx::STATUS_OK) << name << " N = " << plan.lot_size << " p = " << p;
        EXPECT_EQ(bits(m.aoq[option]), e.result_bits)
            << name << " N = " << plan.lot_size << " n1 = " << plan.n1 << " p = " << p;
      }
    }
  }
}

// Where ZELD's incomplete beta leaves its domain the plan is still a plan:
// ZELD keeps its status, the report evaluates the definitions and names
// the rule.
TEST_F(PlanAgainstZeld, PlansZeldRefusesFollowTheDefinitions) {
  const struct {
    SamplingPlan plan;
    const char* refusal;
  } cases[] = {
      {{100, 5, 8, 6, 5, 10}, "c1 = 5 is not below n1 = 5"},
      {{1000, 1, 6, 3, 50, 100}, "r1 - 1 = 5 is above c2 = 3"},
      {{1000, 1, 4, 8, 50, 5}, "c2 - c1 - 1 = 6 is not below n2 = 5"},
      {{1e10, 0, 2, 2147483648, 1, 2147483648}, "a second-sample shape exceeds 2147483647"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qexhost::zeld_refusal(c.plan), c.refusal);
    EXPECT_EQ(zeld("REP", c.plan, 0.02).status, vorlanx::STATUS_MISSING_RESULT) << c.refusal;
  }
  EXPECT_EQ(qexhost::zeld_refusal(kZeldPlans[0]), "");
  EXPECT_EQ(qexhost::zeld_refusal(qexhost::single_sampling_plan(1000, 50, 1)), "");
  // c1 >= n1: every lot accepted on the first sample.
  for (const double p : {0.001, 0.3, 0.99}) {
    const PlanMeasures m = measures(cases[0].plan, p);
    EXPECT_EQ(m.pa1, 1.0);
    EXPECT_EQ(m.pa2, 0.0);
    EXPECT_EQ(m.asn, 5.0);
    EXPECT_EQ(m.ati, 5.0);
  }
  // r1 - 1 > c2: counts j = 4, 5 go to the second sample and are rejected;
  // c2 - c1 - 1 >= n2: count j = 2 is accepted whatever the second sample.
  const double p = 0.05, q = 1 - p;
  const double b4 = 230300 * std::pow(p, 4) * std::pow(q, 46);
  const double b5 = 2118760 * std::pow(p, 5) * std::pow(q, 45);
  const PlanMeasures r = measures(cases[1].plan, p);
  const PlanMeasures z = measures({1000, 1, 4, 3, 50, 100}, p);  // the same plan but r1 = 4
  EXPECT_NEAR(r.second_sample, z.second_sample + b4 + b5, 1e-15);
  EXPECT_EQ(r.pa2, z.pa2);
  EXPECT_NEAR(r.asn_curtailed, z.asn_curtailed, 1e-13);
  const PlanMeasures s = measures(cases[2].plan, p);
  const double b2 = 1225 * p * p * std::pow(q, 48), b3 = 19600 * std::pow(p, 3) * std::pow(q, 47);
  EXPECT_NEAR(s.pa2, b2 + b3, 1e-14);
  EXPECT_NEAR(s.asn_curtailed, 50 + 5 * (b2 + b3), 1e-13);
}

// The plan's pass changes no bit of the caller's x87 control word (its
// floors and truncations restore what they change), called directly under
// the strict word and under round-up with every exception masked, in both
// ZELD's form and the report's.
TEST(PlanProbabilities, LeaveTheCallersControlWord) {
  const uint16_t own = vorlanx::x87::store_control_word();
  for (const uint16_t word : {uint16_t{0x1372}, uint16_t{0x0B7F}}) {
    for (const SamplingPlan& plan :
         {SamplingPlan{1000, 1, 4, 4, 50, 100}, SamplingPlan{100000, 20, 60, 80, 2000, 4000}}) {
      for (const double p : {0.0, 0.02, 0.5, 1.0}) {
        uint16_t after_zeld = 0, after_report = 0;
        EXPECT_TRUE(testing_support::runs_without_trap([&] {
          vorlanx::x87::load_control_word(word);
          double pa1, pa2;
          vorlanx::zeld_acceptance(plan, p, &pa1, &pa2);
          after_zeld = vorlanx::x87::store_control_word();
          vorlanx::PlanProbabilities probabilities;
          vorlanx::plan_probabilities(plan, p, &probabilities);
          after_report = vorlanx::x87::store_control_word();
        }));
        EXPECT_EQ(after_zeld, word) << "zeld_acceptance, p = " << p;
        EXPECT_EQ(after_report, word) << "plan_probabilities, p = " << p;
      }
    }
  }
  EXPECT_EQ(vorlanx::x87::store_control_word(), own);
}

// p = 0: no defective; p = 1: every item defective, D1 = n1 and D2 = n2.
TEST(PlanMeasures, ExactAtTheEnds) {
  const SamplingPlan plan{1000, 1, 4, 4, 50, 100};
  const PlanMeasures none = measures(plan, 0);
  EXPECT_EQ(none.pa, 1.0);
  EXPECT_EQ(none.asn, 50.0);
  EXPECT_EQ(none.asn_curtailed, 50.0);
  EXPECT_EQ(none.ati, 50.0);
  EXPECT_EQ(none.aoq[kReplaced], 0.0);
  const PlanMeasures all = measures(plan, 1);
  EXPECT_EQ(all.pa, 0.0);
  EXPECT_EQ(all.asn, 50.0);  // d1 = 50 >= r1: rejected at once
  EXPECT_EQ(all.ati, 1000.0);
  // r1 > n1: the second sample is taken and stops at item c2 - n1 + 1.
  const PlanMeasures second = measures({300, 3, 12, 11, 8, 20}, 1);
  EXPECT_EQ(second.asn, 28.0);
  EXPECT_EQ(second.asn_curtailed, 8.0 + 4.0);
  EXPECT_EQ(second.ati, 300.0);
  // A single plan that accepts every lot.
  const PlanMeasures single = measures(qexhost::single_sampling_plan(500, 20, 20), 1);
  EXPECT_EQ(single.pa, 1.0);
  EXPECT_EQ(single.ati, 20.0);
  EXPECT_EQ(single.aoq[kNotReplaced], 1.0);
}

// The slopes that the solvers follow against central differences of the
// values over p = (c1 + 1) / n1 times 0.3, 1 and 2: the step h = 1e-7 p,
// a relative 1e-4 of the slope for the differences' truncation, and the
// rounding of the values (1e-16 of Pa, p 1e-16 of the AOQ) over 2 h.
TEST(PlanMeasures, SlopesAgreeWithDifferences) {
  for (const SamplingPlan& plan :
       {SamplingPlan{1000, 1, 4, 4, 50, 100}, SamplingPlan{100000, 20, 60, 80, 2000, 4000},
        SamplingPlan{1000, 1, 6, 3, 50, 100}, qexhost::single_sampling_plan(1000, 50, 1)}) {
    for (const double factor : {0.3, 1.0, 2.0}) {
      const double p = factor * (plan.c1 + 1) / plan.n1, h = p * 1e-7;
      const PlanMeasures at = measures(plan, p), up = measures(plan, p + h),
                         down = measures(plan, p - h);
      EXPECT_NEAR(at.pa_slope, (up.pa - down.pa) / (2 * h),
                  1e-4 * std::fabs(at.pa_slope) + 1e-16 / h)
          << plan.n1 << " " << p;
      for (const int option : {kReplaced, kNotReplaced}) {
        EXPECT_NEAR(at.aoq_slope[option], (up.aoq[option] - down.aoq[option]) / (2 * h),
                    1e-4 * std::fabs(at.aoq_slope[option]) + p * 1e-16 / h)
            << plan.n1 << " " << p;
      }
    }
  }
}

}  // namespace
