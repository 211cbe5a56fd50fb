// The design search against an exhaustive evaluation of the whole space
// for small lots: every plan of the space evaluated with the report's
// measures and AOQL solver, ranked by the order's definition, for the three
// problems, both options, several process averages and bounds, the free
// r1, other ratios and top lists; the optima of exact binomial sums
// (design_optima.csv); the monotonicities the search rests on, over every
// family of those spaces; the order of ties; the same result and
// evaluations on one thread and on several.
#include "host/plan_design.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "host/parallel.hpp"
#include "host/plan_solvers.hpp"
#include "tools/reference_table.hpp"

namespace {

using qexhost::DesignedPlan;
using qexhost::DesignProblem;
using qexhost::DesignProblemKind;
using qexhost::DesignSpace;
using qexhost::kDouble;
using qexhost::kNotReplaced;
using qexhost::kReplaced;
using qexhost::kSingle;
using qexhost::PlanMeasures;
using qexhost::Solution;
using vorlanx::SamplingPlan;

// Every plan of a space in a lot, family by family (a family: the plans
// that differ in n1 alone, in increasing n1), with the measures at each p
// asked for and the AOQL of each option, each evaluated once.
class SpaceTable {
 public:
  SpaceTable(double lot, const DesignSpace& space) {
    for (int c = 0; c <= space.max_c2; ++c) {
      std::vector<SamplingPlan> family;
      for (double n = 1; n <= lot; ++n) family.push_back(qexhost::single_sampling_plan(lot, n, c));
      families_[kSingle].push_back(family);
    }
    for (const int k : space.n2_ratios) {
      for (int c2 = 1; c2 <= space.max_c2; ++c2) {
        for (int c1 = 0; c1 < c2; ++c1) {
          for (int r1 = c1 + 2; r1 <= c2 + 1; ++r1) {
            if (!space.free_r1 && r1 != c2 + 1) continue;
            std::vector<SamplingPlan> family;
            for (double n1 = 1; n1 + k * n1 <= lot; ++n1) {
              family.push_back({lot, double(c1), double(r1), double(c2), n1, k * n1});
            }
            if (!family.empty()) families_[kDouble].push_back(family);
          }
        }
      }
    }
  }

  const std::vector<std::vector<SamplingPlan>>& families(int stages) const {
    return families_[stages];
  }

  // The measures at p of plan j of family f.
  const PlanMeasures& at(int stages, double p, size_t f, size_t j) {
    auto& table = measures_[stages];
    if (table.find(p) == table.end()) {
      table[p] = each_plan<PlanMeasures>(stages, [p](const SamplingPlan& plan) {
        PlanMeasures m;
        EXPECT_EQ(qexhost::plan_measures(plan, p, &m), 0);
        return m;
      });
    }
    return table[p][f][j];
  }

  const Solution& aoql(int stages, int option, size_t f, size_t j) {
    auto& solutions = aoql_[stages][option];
    if (solutions.empty()) {
      solutions = each_plan<Solution>(stages, [option](const SamplingPlan& plan) {
        const Solution s = qexhost::average_outgoing_quality_limit(plan, option);
        EXPECT_EQ(s.outcome, Solution::kSolved);
        return s;
      });
    }
    return solutions[f][j];
  }

 private:
  template <class Value, class Evaluate>
  std::vector<std::vector<Value>> each_plan(int stages, const Evaluate& evaluate) {
    const auto& families = families_[stages];
    std::vector<std::vector<Value>> values(families.size());
    qexhost::run_in_parallel(static_cast<int>(families.size()), qexhost::available_threads(),
                             [&](int f) {
                               for (const SamplingPlan& plan : families[static_cast<size_t>(f)]) {
                                 values[static_cast<size_t>(f)].push_back(evaluate(plan));
                               }
                             });
    return values;
  }

  std::vector<std::vector<SamplingPlan>> families_[2];
  std::map<double, std::vector<std::vector<PlanMeasures>>> measures_[2];
  std::vector<std::vector<Solution>> aoql_[2][2];
};

auto key(const SamplingPlan& plan) {
  return std::make_tuple(plan.n1 + plan.n2, plan.n1, plan.c2, plan.c1, plan.r1);
}

struct Exhaustive {
  std::vector<DesignedPlan> best;
  bool nearest_found = false;
  DesignedPlan nearest;
};

// The problem's answer for one stage count from every plan: the feasible
// plans ranked as the order defines it (the least objective m, the ties
// up to m (1 + 1e-12), of them the least (n1 + n2, n1, c2, c1, r1); then
// the same for the rest), or the plan with the least constraint value
// (among those meeting Pa(P1) >= 1 - A for risks).
Exhaustive exhaustive(const DesignProblem& problem, SpaceTable* table, int stages, int top) {
  std::vector<DesignedPlan> feasible, candidates;
  const auto& families = table->families(stages);
  for (size_t f = 0; f < families.size(); ++f) {
    for (size_t j = 0; j < families[f].size(); ++j) {
      DesignedPlan plan;
      plan.plan = families[f][j];
      bool meets = false, candidate = true;
      switch (problem.kind) {
        case DesignProblemKind::kAoql: {
          const Solution& limit = table->aoql(stages, problem.option, f, j);
          plan.objective = table->at(stages, problem.process_average, f, j).ati;
          plan.constraint = limit.at.aoq[problem.option];
          plan.constraint_p = limit.p;
          meets = plan.constraint <= problem.aoql;
          break;
        }
        case DesignProblemKind::kLtpd:
          plan.objective = table->at(stages, problem.process_average, f, j).ati;
          plan.constraint = table->at(stages, problem.ltpd, f, j).pa;
          meets = plan.constraint <= problem.consumer_risk;
          break;
        case DesignProblemKind::kRisks: {
          const PlanMeasures& first = table->at(stages, problem.p1, f, j);
          plan.objective = first.asn;
          plan.producer_pa = first.pa;
          plan.constraint = table->at(stages, problem.p2, f, j).pa;
          candidate = plan.producer_pa >= 1 - problem.alpha;
          meets = candidate && plan.constraint <= problem.beta;
          break;
        }
      }
      if (meets) feasible.push_back(plan);
      if (candidate) candidates.push_back(plan);
    }
  }
  Exhaustive result;
  while (static_cast<int>(result.best.size()) < top && !feasible.empty()) {
    std::sort(feasible.begin(), feasible.end(), [](const DesignedPlan& a, const DesignedPlan& b) {
      return a.objective < b.objective;
    });
    const double ties = feasible.front().objective * (1 + 1e-12);
    auto chosen = feasible.begin();
    for (auto i = feasible.begin(); i != feasible.end() && i->objective <= ties; ++i) {
      if (key(i->plan) < key(chosen->plan)) chosen = i;
    }
    result.best.push_back(*chosen);
    feasible.erase(chosen);
  }
  if (result.best.empty()) {
    for (const DesignedPlan& plan : candidates) {
      if (!result.nearest_found || plan.constraint < result.nearest.constraint ||
          (plan.constraint == result.nearest.constraint &&
           key(plan.plan) < key(result.nearest.plan))) {
        result.nearest_found = true;
        result.nearest = plan;
      }
    }
  }
  return result;
}

std::string plan_text(const SamplingPlan& p) {
  char text[160];
  std::snprintf(text, sizeof text, "N %g c1 %g r1 %g c2 %g n1 %g n2 %g", p.lot_size, p.c1, p.r1,
                p.c2, p.n1, p.n2);
  return text;
}

std::string problem_text(const DesignProblem& p) {
  char text[200];
  switch (p.kind) {
    case DesignProblemKind::kAoql:
      std::snprintf(text, sizeof text, "aoql N %g average %g L %g option %d", p.lot_size,
                    p.process_average, p.aoql, p.option);
      break;
    case DesignProblemKind::kLtpd:
      std::snprintf(text, sizeof text, "ltpd N %g average %g PT %g B %g", p.lot_size,
                    p.process_average, p.ltpd, p.consumer_risk);
      break;
    case DesignProblemKind::kRisks:
      std::snprintf(text, sizeof text, "risks N %g P1 %g A %g P2 %g B %g", p.lot_size, p.p1,
                    p.alpha, p.p2, p.beta);
      break;
  }
  return text;
}

void expect_same_plan(const DesignedPlan& search, const DesignedPlan& all, bool figures,
                      const std::string& where) {
  EXPECT_EQ(plan_text(search.plan), plan_text(all.plan)) << where;
  EXPECT_EQ(search.constraint, all.constraint) << where;
  if (!figures) return;
  EXPECT_EQ(search.objective, all.objective) << where;
  EXPECT_EQ(search.constraint_p, all.constraint_p) << where;
  EXPECT_EQ(search.producer_pa, all.producer_pa) << where;
}

// The search's answer for each stage count against the exhaustive one;
// returns how many of the two stage counts have a plan, for the caller to
// check that the cases are not all empty.
int expect_as_exhaustive(const DesignProblem& problem, const DesignSpace& space, int top,
                         SpaceTable* table) {
  qexhost::DesignControl control;
  control.threads = qexhost::available_threads();
  const qexhost::DesignResult result = qexhost::design_plans(problem, space, top, control);
  EXPECT_FALSE(result.failed);
  int answered = 0;
  for (const int stages : {kDouble, kSingle}) {
    const std::string where = problem_text(problem) + (stages == kDouble ? ", double" : ", single");
    const Exhaustive all = exhaustive(problem, table, stages, top);
    const qexhost::StageResult& found = result.stages[stages];
    EXPECT_EQ(found.best.size(), all.best.size()) << where;
    for (size_t i = 0; i < found.best.size() && i < all.best.size(); ++i) {
      expect_same_plan(found.best[i], all.best[i], true, where + ", rank " + std::to_string(i + 1));
    }
    answered += !all.best.empty();
    EXPECT_EQ(found.nearest_found && found.best.empty(), all.nearest_found) << where;
    if (all.nearest_found && found.nearest_found) {
      expect_same_plan(found.nearest, all.nearest, false, where + ", nearest");
    }
  }
  return answered;
}

DesignProblem aoql(double lot, double average, double bound, int option) {
  DesignProblem p;
  p.kind = DesignProblemKind::kAoql;
  p.lot_given = true;
  p.lot_size = lot;
  p.process_average = average;
  p.aoql = bound;
  p.option = option;
  return p;
}

DesignProblem ltpd(double lot, double average, double pt, double b) {
  DesignProblem p;
  p.kind = DesignProblemKind::kLtpd;
  p.lot_given = true;
  p.lot_size = lot;
  p.process_average = average;
  p.ltpd = pt;
  p.consumer_risk = b;
  return p;
}

DesignProblem risks(double lot, double p1, double alpha, double p2, double beta) {
  DesignProblem p;
  p.kind = DesignProblemKind::kRisks;
  p.lot_given = true;
  p.lot_size = lot;
  p.p1 = p1;
  p.alpha = alpha;
  p.p2 = p2;
  p.beta = beta;
  return p;
}

// One space in a lot, the problems of each kind over it.
struct SpaceCase {
  double lot;
  DesignSpace space;
  int top;
};

const std::vector<SpaceCase>& space_cases() {
  static const std::vector<SpaceCase> cases = [] {
    DesignSpace tables;  // the defaults: k = 1, 2; c2 <= 20; r1 = c2 + 1
    DesignSpace free_r1;
    free_r1.max_c2 = 7;
    free_r1.free_r1 = true;
    DesignSpace ratios;
    ratios.n2_ratios = {3, 1};
    ratios.max_c2 = 10;
    return std::vector<SpaceCase>{{200, tables, 5}, {300, free_r1, 12}, {150, ratios, 1}};
  }();
  return cases;
}

// The table of space case i, evaluated once for all the tests.
SpaceTable& table_of(size_t i) {
  static std::vector<std::unique_ptr<SpaceTable>> tables(space_cases().size());
  if (!tables[i])
    tables[i] = std::make_unique<SpaceTable>(space_cases()[i].lot, space_cases()[i].space);
  return *tables[i];
}

std::vector<DesignProblem> problems(double lot) {
  std::vector<DesignProblem> all;
  for (const int option : {kReplaced, kNotReplaced}) {
    // 0.3: every plan meeting the bound rejects nearly every lot, the ATI
    // of whole families flat at N
    for (const double average : {0.004, 0.02, 0.06, 0.3}) {
      // 0.0015: beyond every double plan of these lots (the least AOQL of
      // a double plan is about 1 / (2 e (N / 2)))
      for (const double bound : {0.0015, 0.01, 0.03, 0.08}) {
        all.push_back(aoql(lot, average, bound, option));
      }
    }
  }
  for (const double average : {0.004, 0.03, 0.3}) {
    // PT = 0.004: beyond every plan (Pa(PT) >= (1 - PT)^N above 0.1)
    for (const double pt : {0.004, 0.04, 0.12}) {
      for (const double b : {0.1, 0.02}) all.push_back(ltpd(lot, average, pt, b));
    }
  }
  for (const auto& [p1, p2] : {std::pair{0.01, 0.08}, {0.02, 0.06}, {0.005, 0.05}, {0.05, 0.06}}) {
    for (const double alpha : {0.05, 0.1}) {
      for (const double beta : {0.1, 0.05}) all.push_back(risks(lot, p1, alpha, p2, beta));
    }
  }
  return all;
}

// (M1) of host/plan_design.hpp for the module's values: along every
// family of a space, as n1 grows, Pa and the AOQ of both options fall at
// every p, and so does the AOQL; the ATI rises; and (M2) the ASN is at
// least n1. A step against the direction may only be a rounding, within
// 1e-12 relative, far inside the search's margin.
constexpr double kRoundingStep = 1e-12;

void expect_monotone(const std::vector<SamplingPlan>& family,
                     const std::function<const PlanMeasures&(size_t)>& at,
                     const std::function<double(size_t, int)>& aoql, const std::string& where) {
  for (size_t j = 0; j < family.size(); ++j) {
    const PlanMeasures& m = at(j);
    EXPECT_GE(m.asn, family[j].n1) << where << ", " << plan_text(family[j]);
    if (j == 0) continue;
    const PlanMeasures& before = at(j - 1);
    const std::string step =
        where + ", " + plan_text(family[j - 1]) + " to n1 " + std::to_string(family[j].n1);
    EXPECT_LE(m.pa, before.pa * (1 + kRoundingStep)) << step;
    EXPECT_GE(m.ati, before.ati * (1 - kRoundingStep)) << step;
    for (const int option : {kReplaced, kNotReplaced}) {
      EXPECT_LE(m.aoq[option], before.aoq[option] * (1 + kRoundingStep)) << step;
      EXPECT_LE(aoql(j, option), aoql(j - 1, option) * (1 + kRoundingStep)) << step;
    }
  }
}

TEST(PlanDesign, MeasuresAreMonotoneAlongEveryFamilyOfTheSmallSpaces) {
  for (size_t i = 0; i < space_cases().size(); ++i) {
    SpaceTable& table = table_of(i);
    for (const int stages : {kDouble, kSingle}) {
      const auto& families = table.families(stages);
      for (size_t f = 0; f < families.size(); ++f) {
        for (const double p : {0.004, 0.02, 0.06, 0.12, 0.3}) {
          expect_monotone(
              families[f],
              [&](size_t j) -> const PlanMeasures& { return table.at(stages, p, f, j); },
              [&](size_t j, int option) { return table.aoql(stages, option, f, j).at.aoq[option]; },
              "p " + std::to_string(p));
        }
      }
    }
  }
}

// The same in windows of consecutive n1 of large lots, up to the samples of
// N = 10^6.
TEST(PlanDesign, MeasuresAreMonotoneInLargeLots) {
  const double lot = 1e6;
  for (const int k : {0, 1, 2}) {
    for (const auto& [c1, c2] : {std::pair{0.0, 1.0}, {2.0, 7.0}, {5.0, 20.0}}) {
      for (const double start : {10.0, 300.0, 4000.0, 60000.0, 300000.0}) {
        std::vector<SamplingPlan> family;
        for (double n1 = start; n1 < start + 12; ++n1) {
          family.push_back(k == 0 ? qexhost::single_sampling_plan(lot, n1, c2)
                                  : SamplingPlan{lot, c1, c2 + 1, c2, n1, k * n1});
        }
        std::vector<Solution> limits[2];
        for (const int option : {kReplaced, kNotReplaced}) {
          for (const SamplingPlan& plan : family) {
            limits[option].push_back(qexhost::average_outgoing_quality_limit(plan, option));
            EXPECT_EQ(limits[option].back().outcome, Solution::kSolved) << plan_text(plan);
          }
        }
        for (const double scale : {0.3, 1.0, 3.0}) {
          // p about where the plans' OC falls: c2 / n1 times the scale
          const double p = std::min(0.5, scale * (c2 + 1) / ((k + 1) * start));
          std::vector<PlanMeasures> at(family.size());
          for (size_t j = 0; j < family.size(); ++j) {
            EXPECT_EQ(qexhost::plan_measures(family[j], p, &at[j]), 0);
          }
          expect_monotone(
              family, [&](size_t j) -> const PlanMeasures& { return at[j]; },
              [&](size_t j, int option) { return limits[option][j].at.aoq[option]; },
              "p " + std::to_string(p));
        }
      }
    }
  }
}

TEST(PlanDesign, EveryProblemAsTheExhaustiveEvaluation) {
  for (size_t i = 0; i < space_cases().size(); ++i) {
    const SpaceCase& c = space_cases()[i];
    int answered = 0, infeasible = 0;
    for (const DesignProblem& problem : problems(c.lot)) {
      const int stages_answered = expect_as_exhaustive(problem, c.space, c.top, &table_of(i));
      answered += stages_answered;
      infeasible += stages_answered < 2;
    }
    // The cases hold answers and spaces without a plan.
    EXPECT_GT(answered, 60) << "lot " << c.lot;
    EXPECT_GT(infeasible, 4) << "lot " << c.lot;
  }
}

// The five best plans of each stage count as exact binomial sums rank
// them (tools/make_design_references.py), their figures within 1e-12
// relative.
TEST(PlanDesign, OptimaOfExactSums) {
  const reference::Table table = reference::load(VORLANX_TEST_DATA, "design_optima.csv");
  std::map<std::string, qexhost::DesignResult> results;
  for (const reference::Row& r : table.rows) {
    const std::string name = r.text("kind");
    const double lot = r.number("N");
    const DesignProblem problem =
        name == "aoql" ? aoql(lot, r.number("average"), r.number("bound"), kReplaced)
        : name == "ltpd"
            ? ltpd(lot, r.number("average"), r.number("p2"), r.number("beta"))
            : risks(lot, r.number("p1"), r.number("alpha"), r.number("p2"), r.number("beta"));
    const std::string key = problem_text(problem);
    if (results.find(key) == results.end()) {
      DesignSpace space;
      space.max_c2 = static_cast<int>(r.number("max_c2"));
      qexhost::DesignControl control;
      control.threads = qexhost::available_threads();
      results[key] = qexhost::design_plans(problem, space, 5, control);
    }
    const int stages = r.number("stages") == 2 ? kDouble : kSingle;
    const size_t rank = static_cast<size_t>(r.number("rank"));
    const std::string where = "design_optima.csv line " + std::to_string(r.line);
    const std::vector<DesignedPlan>& best = results[key].stages[stages].best;
    ASSERT_GE(best.size(), rank) << where;
    const DesignedPlan& found = best[rank - 1];
    const SamplingPlan expected{
        lot, r.number("c1"), r.number("r1"), r.number("c2"), r.number("n1"), r.number("n2")};
    EXPECT_EQ(plan_text(found.plan), plan_text(expected)) << where;
    for (const auto& [value, column] : {std::pair{found.objective, "objective"},
                                        {found.constraint, "constraint"},
                                        {found.producer_pa, "producer_pa"}}) {
      const double reference = r.number(column);
      EXPECT_NEAR(value, reference, 1e-12 * reference) << where << ", " << column;
    }
  }
}

// Bounds at the least constraint value of a stage's space, m (the nearest
// plan's), and just below it, within the search's margin: the plans at m
// meet the first, none meets the second and m is the nearest. (A single
// plan of n = N has the AOQL 0.)
TEST(PlanDesign, BoundsAtTheLeastConstraintValue) {
  const SpaceCase& c = space_cases()[0];
  const std::pair<DesignProblem, int> cases[] = {{aoql(c.lot, 0.02, 1e-9, kNotReplaced), kDouble},
                                                 {ltpd(c.lot, 0.02, 0.015, 1e-9), kDouble},
                                                 {ltpd(c.lot, 0.02, 0.015, 1e-9), kSingle}};
  for (auto [problem, stages] : cases) {
    const Exhaustive none = exhaustive(problem, &table_of(0), stages, c.top);
    ASSERT_TRUE(none.nearest_found) << problem_text(problem);
    const double least = none.nearest.constraint;
    for (const double bound : {least, least * (1 - 1e-11)}) {
      (problem.kind == DesignProblemKind::kAoql ? problem.aoql : problem.consumer_risk) = bound;
      expect_as_exhaustive(problem, c.space, c.top, &table_of(0));
    }
  }
}

}  // namespace

namespace {

DesignedPlan ranked(double objective, double n1, double c1) {
  DesignedPlan plan;
  plan.plan = {1000, c1, c1 + 2, c1 + 1, n1, n1};
  plan.objective = objective;
  return plan;
}

// Risk points at the best plan's own Pa, a hair inside: Pa(P1) within the
// search's margin above 1 - A and Pa(P2) within it below B, where the
// plan is the last of its family to meet the first point and the first to
// meet the second.
TEST(PlanDesign, RiskPointsWithinTheMarginOfAPlansValues) {
  const SpaceCase& c = space_cases()[0];
  for (const int stages : {kDouble, kSingle}) {
    DesignProblem problem = risks(c.lot, 0.01, 0.05, 0.08, 0.1);
    const Exhaustive first = exhaustive(problem, &table_of(0), stages, c.top);
    ASSERT_FALSE(first.best.empty());
    const DesignedPlan& best = first.best.front();
    problem.alpha = 1 - best.producer_pa * (1 - 1e-11);
    problem.beta = best.constraint * (1 + 1e-11);
    ASSERT_GE(best.producer_pa, 1 - problem.alpha);
    ASSERT_LE(best.constraint, problem.beta);
    expect_as_exhaustive(problem, c.space, c.top, &table_of(0));
  }
}

// Ties are taken from the least objective m: whatever lies within m (1 +
// 1e-12) competes by n1 + n2, n1, c2, c1, r1; then again for the rest. A
// chain of objectives each within the tolerance of the next does not tie
// its ends.
TEST(PlanDesign, OrderOfTies) {
  const double m = 100;
  const std::vector<DesignedPlan> plans = {
      ranked(m * (1 + 1.6e-12), 10, 0),  // within 1e-12 of the second, not of the least
      ranked(m * (1 + 0.8e-12), 30, 0),  // ties with the least
      ranked(m, 40, 0),                  // the least
      ranked(m, 40, 1),                  // the least, but c1 = 1 comes after
      ranked(m * 2, 5, 0),
  };
  const std::vector<DesignedPlan> order = qexhost::design_order(plans, 5);
  ASSERT_EQ(order.size(), 5u);
  // The chain's far end comes only once the least objectives are taken.
  const double expected_n1[] = {30, 40, 40, 10, 5};
  const double expected_c1[] = {0, 0, 1, 0, 0};
  for (size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(order[i].plan.n1, expected_n1[i]) << "rank " << i + 1;
    EXPECT_EQ(order[i].plan.c1, expected_c1[i]) << "rank " << i + 1;
  }
  EXPECT_EQ(qexhost::design_order(plans, 2).size(), 2u);
  // n1 + n2 before n1: a single plan of 60 precedes a double one of 40 + 40.
  EXPECT_TRUE(qexhost::precedes_in_ties(qexhost::single_sampling_plan(1000, 60, 3),
                                        SamplingPlan{1000, 0, 2, 1, 40, 40}));
}

// The module's code keeps no state: the rounds' plans and their count of
// evaluations are the same on one thread and on several.
TEST(PlanDesign, SameOnOneThreadAndOnSeveral) {
  DesignSpace space;
  space.free_r1 = true;
  for (const DesignProblem& problem :
       {aoql(10000, 0.01, 0.02, kReplaced), ltpd(5000, 0.01, 0.05, 0.1),
        risks(20000, 0.01, 0.05, 0.04, 0.1)}) {
    qexhost::DesignControl one, several;
    several.threads = qexhost::kMaxThreads;
    const qexhost::DesignResult a = qexhost::design_plans(problem, space, 5, one);
    const qexhost::DesignResult b = qexhost::design_plans(problem, space, 5, several);
    EXPECT_EQ(a.evaluations, b.evaluations) << problem_text(problem);
    for (const int stages : {kDouble, kSingle}) {
      ASSERT_EQ(a.stages[stages].best.size(), 5u) << problem_text(problem);
      ASSERT_EQ(b.stages[stages].best.size(), 5u) << problem_text(problem);
      for (size_t i = 0; i < 5; ++i) {
        expect_same_plan(a.stages[stages].best[i], b.stages[stages].best[i], true,
                         problem_text(problem));
      }
    }
  }
}

// Without a lot the risks design is that of any lot too large to bind.
TEST(PlanDesign, RisksWithoutALotAsInALargeLot) {
  DesignProblem unbounded = risks(0, 0.005, 0.05, 0.03, 0.1);
  unbounded.lot_given = false;
  const DesignProblem bounded = risks(100000, 0.005, 0.05, 0.03, 0.1);
  qexhost::DesignControl control;
  control.threads = qexhost::available_threads();
  const qexhost::DesignResult a = qexhost::design_plans(unbounded, DesignSpace(), 5, control);
  const qexhost::DesignResult b = qexhost::design_plans(bounded, DesignSpace(), 5, control);
  for (const int stages : {kDouble, kSingle}) {
    ASSERT_EQ(a.stages[stages].best.size(), 5u);
    ASSERT_EQ(b.stages[stages].best.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
      DesignedPlan in_lot = b.stages[stages].best[i];
      const DesignedPlan& free = a.stages[stages].best[i];
      EXPECT_EQ(free.plan.lot_size, free.plan.n1 + free.plan.n2);
      in_lot.plan.lot_size = free.plan.lot_size;
      expect_same_plan(free, in_lot, true, "rank " + std::to_string(i + 1));
    }
  }
}

// A stop set before the search ends it after its first round, with no plan.
TEST(PlanDesign, StopsWhenAsked) {
  const std::atomic<bool> stop{true};
  qexhost::DesignControl control;
  control.stop = &stop;
  int rounds = 0;
  control.progress = [&](int, int) { ++rounds; };
  const qexhost::DesignResult result =
      qexhost::design_plans(aoql(10000, 0.01, 0.02, kReplaced), DesignSpace(), 5, control);
  EXPECT_TRUE(result.interrupted);
  EXPECT_EQ(rounds, 0);
  EXPECT_TRUE(result.stages[kDouble].best.empty());
  EXPECT_TRUE(result.stages[kSingle].best.empty());
}

}  // namespace
