// The design search (host/plan_design.hpp): the families of the space, the
// search of one family with the incumbents' level, and the rounds that
// merge the families' plans.
#include "host/plan_design.hpp"

#include <cmath>
#include <map>

#include "host/parallel.hpp"
#include "host/plan_solvers.hpp"

namespace qexhost {

namespace {

constexpr double kNotEvaluated = -1;  // no measure here is negative

// What the search of one family gives the round.
struct FamilyOutcome {
  std::vector<DesignedPlan> plans;  // feasible, within the level when found
  bool nearest_found = false;
  DesignedPlan nearest;
  int64_t evaluations = 0;
  bool failed = false;
  vorlanx::SamplingPlan failed_plan{};
  double failed_p = 0;
  int32_t failed_status = 0;
};

// The values of one plan of the family, each evaluated once.
struct PlanValues {
  double objective = kNotEvaluated;
  double constraint = kNotEvaluated, constraint_p = 0;
  double producer_pa = kNotEvaluated;
};

// The search of one family, for the problem, with `level` the objective up
// to which a plan can still be among the best (tie_limit of the incumbent;
// infinite while fewer than `top` plans of the family's stage count are
// known).
class FamilySearch {
 public:
  FamilySearch(const DesignProblem& problem, const DesignFamily& family, double level, int top,
               const std::atomic<bool>* stop)
      : problem_(problem), family_(family), level_(level), top_(top), stop_(stop) {}

  FamilyOutcome run() {
    if (problem_.kind == DesignProblemKind::kRisks) {
      search_risks();
    } else {
      search_inspection();
    }
    return std::move(outcome_);
  }

 private:
  bool halted() const { return outcome_.failed || (stop_ != nullptr && stop_->load()); }

  void fail(int64_t n, double p, int32_t status) {
    outcome_.failed = true;
    outcome_.failed_plan = family_plan(problem_, family_, n);
    outcome_.failed_p = p;
    outcome_.failed_status = status;
  }

  // The measures of plan n at p, counted; false where they fail.
  bool measures(int64_t n, double p, PlanMeasures* out) {
    ++outcome_.evaluations;
    const int32_t status = plan_measures(family_plan(problem_, family_, n), p, out);
    if (status != 0) fail(n, p, status);
    return status == 0;
  }

  // The objective of plan n: the ATI at the process average, or for risks
  // the ASN at P1, which comes with Pa(P1).
  double objective(int64_t n) {
    PlanValues& values = values_[n];
    if (values.objective != kNotEvaluated || halted()) return values.objective;
    PlanMeasures at;
    if (problem_.kind == DesignProblemKind::kRisks) {
      if (!measures(n, problem_.p1, &at)) return kNotEvaluated;
      values.objective = at.asn;
      values.producer_pa = at.pa;
    } else {
      if (!measures(n, problem_.process_average, &at)) return kNotEvaluated;
      values.objective = at.ati;
    }
    return values.objective;
  }

  double producer_pa(int64_t n) {
    objective(n);
    return values_[n].producer_pa;
  }

  // The constraint value of plan n, which falls with n (M1): the AOQL of
  // the option, Pa(PT) or Pa(P2).
  double constraint(int64_t n) {
    PlanValues& values = values_[n];
    if (values.constraint != kNotEvaluated || halted()) return values.constraint;
    if (problem_.kind == DesignProblemKind::kAoql) {
      const Solution limit =
          average_outgoing_quality_limit(family_plan(problem_, family_, n), problem_.option);
      outcome_.evaluations += limit.evaluations;
      if (limit.outcome != Solution::kSolved) {
        fail(n, limit.p, limit.status);
        return kNotEvaluated;
      }
      values.constraint = limit.at.aoq[problem_.option];
      values.constraint_p = limit.p;
    } else {
      PlanMeasures at;
      const double p = problem_.kind == DesignProblemKind::kLtpd ? problem_.ltpd : problem_.p2;
      if (!measures(n, p, &at)) return kNotEvaluated;
      values.constraint = at.pa;
    }
    return values.constraint;
  }

  double constraint_bound() const {
    switch (problem_.kind) {
      case DesignProblemKind::kAoql:
        return problem_.aoql;
      case DesignProblemKind::kLtpd:
        return problem_.consumer_risk;
      case DesignProblemKind::kRisks:
        return problem_.beta;
    }
    return 0;
  }

  DesignedPlan designed(int64_t n) {
    const PlanValues& values = values_[n];
    DesignedPlan plan;
    plan.plan = family_plan(problem_, family_, n);
    // What the problem does not take, or the search did not need, stays 0.
    auto given = [](double value) { return value == kNotEvaluated ? 0.0 : value; };
    plan.objective = given(values.objective);
    plan.constraint = given(values.constraint);
    plan.constraint_p = values.constraint_p;
    plan.producer_pa = given(values.producer_pa);
    return plan;
  }

  // A feasible plan: kept, and the family's own incumbents lower the level
  // once `top` of them are known.
  void keep(int64_t n) {
    outcome_.plans.push_back(designed(n));
    own_.push_back(values_[n].objective);
    if (static_cast<int>(own_.size()) < top_) return;
    std::nth_element(own_.begin(), own_.begin() + (top_ - 1), own_.end());
    own_.resize(static_cast<size_t>(top_));
    const double own_level = tie_limit(own_[top_ - 1]);
    if (own_level < level_) level_ = own_level;
  }

  // Whether `top` plans kept have an objective of at most `objective`: a
  // later plan of the family with that objective then follows each of them
  // (they precede it in ties, having the smaller n1 + n2), so it is never
  // among the best. No monotonicity is assumed.
  bool outranked(double objective) const {
    if (static_cast<int>(own_.size()) < top_) return false;
    for (const double kept : own_) {
      if (kept > objective) return false;
    }
    return true;
  }

  // The values of plan n, once the scan is past it, unless kept.
  void forget(int64_t n) {
    if (outcome_.plans.empty() || outcome_.plans.back().plan.n1 != static_cast<double>(n)) {
      values_.erase(n);
    }
  }

  // The plan of the family nearest to meeting the constraint, where none
  // of its plans is kept: its last (for risks its last meeting Pa(P1)),
  // whose constraint value is the least (M1).
  void nearest(const DesignedPlan& plan) {
    if (halted() || !outcome_.plans.empty()) return;
    outcome_.nearest_found = true;
    outcome_.nearest = plan;
  }

  // The least x in [lo, hi + 1] with pred(x) true and pred(x - 1) false,
  // where lo - 1 counts as false and hi + 1 as true, by bisection, the end
  // `first` (lo or hi) tried first. Each pred(x) is evaluated; nothing is
  // assumed of the others, so that the pair found is always such a step.
  template <class Pred>
  int64_t first_true(const Pred& pred, int64_t lo, int64_t hi, int64_t first) {
    int64_t below = lo - 1, above = hi + 1;  // pred false at below, true at above
    if (lo > hi) return lo;
    if (pred(first)) {
      above = first;
    } else {
      below = first;
    }
    while (above - below > 1 && !halted()) {
      const int64_t middle = below + (above - below) / 2;
      if (pred(middle)) {
        above = middle;
      } else {
        below = middle;
      }
    }
    return above;
  }

  // aoql and ltpd: the ATI rises with n1 and the constraint value falls
  // (M1).
  void search_inspection() {
    const double bound = constraint_bound();
    int64_t last = family_.last;
    // From the first plan whose ATI exceeds the level by the margin on, none
    // is within the level.
    if (std::isfinite(level_)) {
      const double cut = level_ * (1 + kMonotoneMargin);
      last = first_true([&](int64_t n) { return objective(n) > cut; }, 1, last, 1) - 1;
    }
    if (halted() || last < 1) return;
    // Below the first plan whose constraint value is not above the bound by
    // the margin, none meets it. The top plan is tried first: a family none
    // of whose plans meets the bound costs one evaluation, which gives its
    // nearest plan.
    const double above = bound * (1 + kMonotoneMargin);
    const int64_t start =
        first_true([&](int64_t n) { return !(constraint(n) > above); }, 1, last, last);
    const DesignedPlan top = designed(last);
    for (int64_t n = start; n <= last && !halted(); ++n) {
      // From here on the ATI only exceeds the level.
      const double ati = objective(n);
      if (halted() || ati > level_ * (1 + kMonotoneMargin)) break;
      if (ati <= level_ && !outranked(ati) && constraint(n) <= bound && !halted()) keep(n);
      forget(n);
    }
    if (last == family_.last) nearest(top);
  }

  // risks: Pa(P1) and Pa(P2) fall with n1 (M1), the ASN is at least n1
  // (M2).
  void search_risks() {
    const double producer = 1 - problem_.alpha;
    int64_t last = family_.last;
    if (std::floor(level_) < static_cast<double>(last)) {
      last = static_cast<int64_t>(std::floor(level_));
    }
    // From the first plan whose Pa(P1) is below 1 - A by the margin on, none
    // meets it; before it, the last that does.
    const double short_of = producer * (1 - kMonotoneMargin);
    int64_t end = first_true([&](int64_t n) { return producer_pa(n) < short_of; }, 1, last, 1) - 1;
    while (end >= 1 && !halted() && !(producer_pa(end) >= producer)) --end;
    if (halted() || end < 1) return;
    // Below the first plan whose Pa(P2) is not above B by the margin, none
    // meets it. The last plan meeting Pa(P1) is tried first: its Pa(P2) is
    // the least among the family's plans that meet Pa(P1).
    const double above = problem_.beta * (1 + kMonotoneMargin);
    const int64_t start =
        first_true([&](int64_t n) { return !(constraint(n) > above); }, 1, end, end);
    const DesignedPlan top = designed(end);
    for (int64_t n = start; n <= end && !halted(); ++n) {
      // The ASN of plan n and beyond is at least n.
      if (static_cast<double>(n) > level_) break;
      const double asn = objective(n);
      if (asn <= level_ && !outranked(asn) && producer_pa(n) >= producer &&
          constraint(n) <= problem_.beta && !halted()) {
        keep(n);
      }
      forget(n);
    }
    if (last == family_.last) nearest(top);
  }

  const DesignProblem& problem_;
  const DesignFamily& family_;
  double level_;
  const int top_;
  const std::atomic<bool>* const stop_;
  std::map<int64_t, PlanValues> values_;
  std::vector<double> own_;  // the least `top` objectives of the plans kept
  FamilyOutcome outcome_;
};

// The nearer of two plans to meeting the constraint.
bool nearer(const DesignedPlan& a, const DesignedPlan& b) {
  if (a.constraint != b.constraint) return a.constraint < b.constraint;
  return precedes_in_ties(a.plan, b.plan);
}

}  // namespace

vorlanx::SamplingPlan family_plan(const DesignProblem& problem, const DesignFamily& family,
                                  int64_t n) {
  const double n1 = static_cast<double>(n);
  const double n2 = family.ratio * n1;
  // Without a lot the measures are taken in the least lot that holds the
  // samples: Pa and the ASN do not depend on it.
  const double lot = problem.lot_given ? problem.lot_size : n1 + n2;
  if (family.ratio == 0) return single_sampling_plan(lot, n1, family.c1);
  return {lot, family.c1, family.r1, family.c2, n1, n2};
}

std::vector<DesignFamily> design_families(const DesignProblem& problem, const DesignSpace& space) {
  const double samples = problem.lot_given ? problem.lot_size : kSampleLimit;
  std::vector<DesignFamily> families;
  for (int c = 0; c <= space.max_c2; ++c) {
    families.push_back({0, double(c), c + 1.0, double(c), static_cast<int64_t>(samples)});
  }
  for (const int k : space.n2_ratios) {
    const int64_t last = static_cast<int64_t>(std::floor(samples / (1.0 + k)));
    if (last < 1) continue;
    for (int c2 = 1; c2 <= space.max_c2; ++c2) {
      for (int c1 = 0; c1 < c2; ++c1) {
        for (int r1 = space.free_r1 ? c1 + 2 : c2 + 1; r1 <= c2 + 1; ++r1) {
          families.push_back({k, double(c1), double(r1), double(c2), last});
        }
      }
    }
  }
  return families;
}

bool precedes_in_ties(const vorlanx::SamplingPlan& a, const vorlanx::SamplingPlan& b) {
  const double key_a[] = {a.n1 + a.n2, a.n1, a.c2, a.c1, a.r1};
  const double key_b[] = {b.n1 + b.n2, b.n1, b.c2, b.c1, b.r1};
  for (int i = 0; i < 5; ++i) {
    if (key_a[i] != key_b[i]) return key_a[i] < key_b[i];
  }
  return false;
}

std::vector<DesignedPlan> design_order(std::vector<DesignedPlan> plans, int top) {
  std::vector<DesignedPlan> best;
  while (static_cast<int>(best.size()) < top && !plans.empty()) {
    double least = plans[0].objective;
    for (const DesignedPlan& plan : plans) least = plan.objective < least ? plan.objective : least;
    const double limit = tie_limit(least);
    size_t chosen = plans.size();
    for (size_t i = 0; i < plans.size(); ++i) {
      if (plans[i].objective > limit) continue;
      if (chosen == plans.size() || precedes_in_ties(plans[i].plan, plans[chosen].plan)) {
        chosen = i;
      }
    }
    best.push_back(plans[chosen]);
    plans.erase(plans.begin() + static_cast<std::ptrdiff_t>(chosen));
  }
  return best;
}

DesignResult design_plans(const DesignProblem& problem, const DesignSpace& space, int top,
                          const DesignControl& control) {
  DesignResult result;
  const std::vector<DesignFamily> families = design_families(problem, space);
  const int total = static_cast<int>(families.size());
  std::vector<DesignedPlan> pool[2];
  double level[2] = {INFINITY, INFINITY};
  for (int first = 0; first < total; first += kRoundFamilies) {
    const int count = total - first < kRoundFamilies ? total - first : kRoundFamilies;
    std::vector<FamilyOutcome> outcomes(static_cast<size_t>(count));
    run_in_parallel(count, control.threads, [&](int i) {
      const DesignFamily& family = families[static_cast<size_t>(first + i)];
      FamilySearch search(problem, family, level[family.stages()], top, control.stop);
      outcomes[static_cast<size_t>(i)] = search.run();
    });
    for (int i = 0; i < count; ++i) {
      FamilyOutcome& outcome = outcomes[static_cast<size_t>(i)];
      const Stages stages = families[static_cast<size_t>(first + i)].stages();
      result.evaluations += outcome.evaluations;
      if (outcome.failed && !result.failed) {
        result.failed = true;
        result.failed_plan = outcome.failed_plan;
        result.failed_p = outcome.failed_p;
        result.failed_status = outcome.failed_status;
      }
      for (DesignedPlan& plan : outcome.plans) pool[stages].push_back(plan);
      StageResult& stage = result.stages[stages];
      if (outcome.nearest_found &&
          (!stage.nearest_found || nearer(outcome.nearest, stage.nearest))) {
        stage.nearest_found = true;
        stage.nearest = outcome.nearest;
      }
    }
    if (result.failed) return result;
    if (control.stop != nullptr && control.stop->load()) {
      result.interrupted = true;
      return result;
    }
    // The incumbents: a plan beyond tie_limit of the top-th least objective
    // found is never among the best.
    for (const int stages : {kDouble, kSingle}) {
      std::vector<DesignedPlan>& plans = pool[stages];
      if (static_cast<int>(plans.size()) < top) continue;
      std::vector<double> objectives;
      for (const DesignedPlan& plan : plans) objectives.push_back(plan.objective);
      std::nth_element(objectives.begin(), objectives.begin() + (top - 1), objectives.end());
      level[stages] = tie_limit(objectives[static_cast<size_t>(top - 1)]);
      std::vector<DesignedPlan> kept;
      for (const DesignedPlan& plan : plans) {
        if (plan.objective <= level[stages]) kept.push_back(plan);
      }
      plans.swap(kept);
    }
    if (control.progress) control.progress(first + count, total);
  }
  for (const int stages : {kDouble, kSingle}) {
    result.stages[stages].best = design_order(pool[stages], top);
  }
  return result;
}

}  // namespace qexhost
