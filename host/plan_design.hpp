// qexhost design: the sampling plan of least inspection for a bound on the
// AOQL, for an LTPD or for two risk points, exact over a stated space for
// the module's own values: the measures and solvers of the plan report
// (host/plan_measures.hpp, host/plan_solvers.hpp), so that a plan the
// design returns has the figures that qexhost report prints for it.
//
// The problems, for the lot size N:
//   aoql:  least ATI at the process average among plans whose AOQL (the
//          largest AOQ over all p, for one option) is at most L;
//   ltpd:  least ATI at the process average among plans with Pa(PT) <= B;
//   risks: least ASN (second sample in full) at P1 among plans with
//          Pa(P1) >= 1 - A and Pa(P2) <= B; the lot is optional.
// The space: double plans with n2 = k n1 for each ratio k, 0 <= c1 < c2 <=
// the bound, r1 = c2 + 1 (or every r1 from c1 + 2 to c2 + 1), n1 + n2 <= N
// (without a lot, n1 + n2 <= kSampleLimit); single plans (n, c) with c <=
// the same bound and n <= N.
//
// The search, family by family (k, c1, r1, c2 fixed, n1 running; a single
// plan's family fixes c and runs n), rests on these facts:
//
// (M1) With c1, r1, c2 fixed and n2 = k n1, every measure of a plan with
//      the larger n1 is at least as severe, at every p: Pa falls, the AOQ
//      of either option falls (hence the AOQL), the ATI rises. Coupling:
//      take items X1, X2, ... defective independently with chance p; the
//      plan with n1 inspects X1..Xn1 first and X1..X(n1 + n2) in all, the
//      plan with n1' > n1 the longer prefixes. Its counts of defectives are
//      at least as large at both stages, d1' >= d1 and d1' + d2' >= d1 +
//      d2, so where it accepts the smaller plan accepts too (d1' <= c1
//      gives d1 <= c1; c1 < d1' < r1 with d1' + d2' <= c2 gives d1 <= c1,
//      or c1 < d1 < r1 with d1 + d2 <= c2). Per lot, the items left
//      uninspected, U = N - n1 on acceptance by the first sample, N - n1 -
//      n2 by the second, 0 on rejection, are then never more for the larger
//      plan, and so are g(m) = (N - m) / (N - m p), which falls with the
//      items m inspected, or 0 on rejection. ATI = N - E[U], AOQ (replaced)
//      = p E[U] / N, AOQ (not replaced) = p E[g]. Pa is the chance of
//      acceptance. The same holds for a single plan (k = 0).
// (M2) ASN >= n1, which rises with n1 (an exact bound in doubles too:
//      n1 plus a sum of terms that are not negative).
// (T)  Within a family a later plan has the larger n1 + n2, so in ties it
//      follows every earlier plan whose objective is no larger; once `top`
//      earlier plans of its family meet the constraint with objectives at
//      most its own, it is never among the best (design_order; no
//      monotonicity is assumed).
// Pa2 alone can rise with n1 (mass moves from the first sample's
// acceptance to the second's), but Pa, the AOQ and the ATI are monotone by
// (M1). So the plans of a family meeting a bound on the AOQL or on Pa(PT)
// form a half line n1 >= n1_min, found by bisection, and those meeting
// both risk points an interval. The objective's bound: for aoql and ltpd
// the ATI itself, which rises with n1 (M1), so the least feasible n1 is the
// family's best and a bisection on the ATI first cuts the family where it
// passes the level of the incumbents (the objective of the top-th best
// plan found, with room for its ties); for risks n1 (M2), the ASN not
// being monotone. The scan upward from the least feasible n1 ends where the
// objective, or n1, passes the level, and by (T) passes over the plans it
// cannot promote.
//
// The module's values follow (M1) to within their roundings: the measures
// are within 1e-12 relative of the exact sums, or 1e-15 absolute for a
// probability below 1e-3 (docs/accuracy.md), far inside kMonotoneMargin
// of any level above 1e-6 (the tests check every value along the families
// of small spaces and of windows of large lots, and the search against an
// exhaustive evaluation). Each shortcut keeps that margin: a measure that
// falls with n1 is taken as surely above a level L below a point whose
// value exceeds L (1 + kMonotoneMargin), and as surely below L from a point
// whose value is under L (1 - kMonotoneMargin); the plans between are each
// evaluated. Likewise a rising objective ends a scan only once it passes
// the incumbents' level by the margin.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/plan_measures.hpp"

namespace qexhost {

enum class DesignProblemKind { kAoql, kLtpd, kRisks };

struct DesignProblem {
  DesignProblemKind kind = DesignProblemKind::kAoql;
  bool lot_given = false;
  double lot_size = 0;
  double process_average = 0;  // aoql, ltpd: where the ATI is taken
  double aoql = 0;             // aoql: the bound L
  int option = kReplaced;      // aoql: the AOQL's option
  double ltpd = 0;             // ltpd: PT
  double consumer_risk = 0;    // ltpd: B
  double p1 = 0, alpha = 0;    // risks: Pa(P1) >= 1 - A
  double p2 = 0, beta = 0;     // risks: Pa(P2) <= B
};

// n1 + n2 of a plan without a lot: the sums' shapes stay within
// incomplete_beta's limit.
constexpr double kSampleLimit = 2147483647;

struct DesignSpace {
  std::vector<int> n2_ratios = {1, 2};  // k of n2 = k n1
  int max_c2 = 20;                      // c1 < c2 <= max_c2; a single plan's c <= max_c2
  bool free_r1 = false;                 // r1 from c1 + 2 to c2 + 1, else r1 = c2 + 1
};

// Objectives within this relative distance count as a tie (design_order).
constexpr double kTieTolerance = 1e-12;
// The margin that the search's shortcuts keep from each level.
constexpr double kMonotoneMargin = 1e-9;

// A plan's figures for the problem:
//   aoql:  objective ATI at the process average, constraint the AOQL of the
//          option, constraint_p its p;
//   ltpd:  objective ATI at the process average, constraint Pa(PT);
//   risks: objective ASN at P1, constraint Pa(P2), producer_pa Pa(P1).
struct DesignedPlan {
  vorlanx::SamplingPlan plan{};
  double objective = 0;
  double constraint = 0;
  double constraint_p = 0;
  double producer_pa = 0;
};

enum Stages { kDouble, kSingle };

// The plans with c1, r1, c2 and the ratio k fixed, n1 from 1 to `last`;
// k = 0: the single plans with acceptance number c (= c1 = c2), n from 1.
struct DesignFamily {
  int ratio = 0;
  double c1 = 0, r1 = 0, c2 = 0;
  int64_t last = 0;
  Stages stages() const { return ratio == 0 ? kSingle : kDouble; }
};

// The space's families, the single plans first, and plan n of a family
// (n1 = n; without a lot, in the least lot that holds the samples: Pa and
// the ASN do not depend on it).
std::vector<DesignFamily> design_families(const DesignProblem& problem, const DesignSpace& space);
vorlanx::SamplingPlan family_plan(const DesignProblem& problem, const DesignFamily& family,
                                  int64_t n);

// The plan's place in the order of ties: smaller n1 + n2, then n1, c2, c1,
// r1 (a single plan's n and c being its n1 and c1 = c2).
bool precedes_in_ties(const vorlanx::SamplingPlan& a, const vorlanx::SamplingPlan& b);

// The objective up to which others tie with the least, m: m (1 +
// kTieTolerance).
inline double tie_limit(double least) { return least * (1 + kTieTolerance); }

// The `top` best of `plans`, best first: the best is, among the plans
// whose objective ties with the least (at most tie_limit of it), the one
// that precedes the others in ties; the next is the best of the rest, and
// so on.
std::vector<DesignedPlan> design_order(std::vector<DesignedPlan> plans, int top);

struct StageResult {
  std::vector<DesignedPlan> best;  // best first, at most `top`
  // Where none meets the constraints: the plan that comes nearest, with the
  // least constraint value (for risks the least Pa(P2) among the plans that
  // meet Pa(P1) >= 1 - A); nearest_found false when there is none (risks:
  // no plan meets the first risk point).
  bool nearest_found = false;
  DesignedPlan nearest;
};

struct DesignResult {
  StageResult stages[2];    // kDouble, kSingle
  int64_t evaluations = 0;  // of the plan measures, the AOQL solves' included
  bool interrupted = false;
  // An evaluation that failed: the plan, the p and the status (an AOQL
  // solve that did not settle in kSolveCap evaluations: status 0).
  bool failed = false;
  vorlanx::SamplingPlan failed_plan{};
  double failed_p = 0;
  int32_t failed_status = 0;
};

struct DesignControl {
  int threads = 1;
  // Set (by a signal handler, say) to stop the search: it ends soon after,
  // interrupted.
  const std::atomic<bool>* stop = nullptr;
  // Told after each round of families how many are done of how many.
  std::function<void(int done, int total)> progress;
};

// The best `top` plans of each stage count for the problem over the space.
// Families are searched in rounds of kRoundFamilies, side by side on the
// control's threads, each round with the incumbents of the rounds before
// it, so that the evaluations and the result are the same whatever the
// threads.
constexpr int kRoundFamilies = 16;
DesignResult design_plans(const DesignProblem& problem, const DesignSpace& space, int top,
                          const DesignControl& control);

}  // namespace qexhost
