// What a plan's report solves for rather than reads off a grid: the p at
// which the acceptance probability takes a given value (the risk points),
// the average outgoing quality limit (AOQL) with its p for either option,
// and the largest average sample number with its p. Every solve evaluates
// the plan's measures (host/plan_measures.hpp) at most kSolveCap times and
// says how often it did.
#pragma once

#include <cstdint>

#include "host/plan_measures.hpp"

namespace qexhost {

constexpr int kSolveCap = 100;
// Each p is solved to this relative width of its bracket.
constexpr double kSolveTolerance = 1e-13;

struct Solution {
  enum Outcome {
    kSolved,  // p and its measures
    kNone,    // no such p: the plan accepts every lot (Pa = 1 for every p)
    kCapped,  // kSolveCap evaluations did not settle it; p is the best found
    kFailed,  // an evaluation failed with `status` at p
  };
  Outcome outcome = kNone;
  int32_t status = 0;
  double p = 0;
  PlanMeasures at;  // the measures at p (kSolved, kCapped)
  int evaluations = 0;
};

// The p in (0, 1) at which Pa = pa, 0 < pa < 1. Pa falls strictly with p
// wherever the plan rejects some lot, so the root is bracketed: from p =
// (c1 + 1) / (n1 + 1) the bracket doubles p (or halves it) until Pa
// crosses pa, then regula falsi with the Illinois step (Dowell and Jarratt
// 1971), each step at least half the tolerance long, and a bisection,
// geometric in p, wherever three steps have not halved the bracket, until
// its width is kSolveTolerance of p.
// kNone for a plan that accepts every lot.
Solution quality_at_acceptance(const vorlanx::SamplingPlan& plan, double pa);

// The largest AOQ over 0 <= p <= 1 for option kReplaced or kNotReplaced,
// by branch and bound on intervals of p. Since Pa and Pa1 fall with p and
// the factors (N - m) / (N - m p) rise, on [a, b]
//   AOQ(p) <= b [Pa(a) f2(b) + Pa1(a) (f1(b) - f2(a))],
// fk(p) = (N - mk) / (N - mk p) not replaced and (N - mk) / N replaced, m1
// = n1, m2 = n1 + n2; so no p below the best AOQ found can beat it (AOQ <=
// p), and an interval whose bound is below it holds nothing better. The
// points start at p = 2^-k (k = 1, 2, ... while 2^-k is above the best
// AOQ) and 1; an interval whose AOQ slope falls from positive to negative
// holds a maximum, the root of the slope, solved as quality_at_acceptance
// solves its roots; every other interval whose bound exceeds the best AOQ
// is split at its geometric middle (its arithmetic one against p = 1)
// until it is pruned or no wider than a ratio kSplitRatio, the resolution
// below which an interval whose slope keeps its sign is taken to hold no
// maximum. The AOQL of a plan that accepts every lot can lie at p = 1;
// that of a plan whose first sample is the whole lot (a single plan with
// n = N) is 0, at p = 0.
constexpr double kSplitRatio = 1.0625;
Solution average_outgoing_quality_limit(const vorlanx::SamplingPlan& plan, int option);

// The largest ASN with the second sample in full, n1 + n2 P(c1 < D1 < r1).
// Its slope n1 [b(n1 - 1, c1) - b(n1 - 1, r1 - 1)] vanishes where
//   (p / (1 - p))^(r1 - 1 - c1) = C(n1 - 1, c1) / C(n1 - 1, r1 - 1),
// the one maximum, in closed form from the module's log_gamma (no search;
// one evaluation, at the maximum); for r1 > n1 the chance rises to 1 at
// p = 1. kNone for a single plan or one whose second sample is never taken
// (c1 >= n1): the ASN is n1 at every p.
Solution largest_average_sample_number(const vorlanx::SamplingPlan& plan);

}  // namespace qexhost
