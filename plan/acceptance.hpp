// A sampling plan's probabilities at an incoming fraction defective p: the
// acceptance probabilities Pa1 and Pa2 that ZELD evaluates, and from the
// same pass over the first sample's defective counts the chance that the
// second sample is taken, the chance of rejection, the curtailed second
// sample's expected size and the slopes dPa1/dp and dPa2/dp. Accuracy:
// docs/accuracy.md (the rows of plan_measures.csv).
#pragma once

#include <cstdint>

namespace vorlanx {

// A double-sampling plan in whole numbers: take n1 items with d1
// defectives; accept if d1 <= c1, reject if d1 >= r1, otherwise take n2
// more with d2 defectives and accept if d1 + d2 <= c2. A single-sampling
// plan (n, c) is the plan n1 = n, c1 = c2 = c, r1 = c + 1, n2 = 0, whose
// second sample is never taken.
struct SamplingPlan {
  double lot_size, c1, r1, c2, n1, n2;
};

enum class Replacement { kReplaced, kNotReplaced };

// With D1 ~ Bin(n1, p), D2 ~ Bin(n2, p), b(n, j) = P(Bin(n, p) = j) and
// k = c2 - j for a first-sample count j:
//   pa1 = P(D1 <= c1)
//   pa2 = sum over c1 < j < r1 of b(n1, j) P(D2 <= k)
//   second_sample = P(c1 < D1 < r1)
//   rejection = P(D1 >= r1) + sum over c1 < j < r1 of b(n1, j) P(D2 > k),
//     which is 1 - pa1 - pa2, formed from the upper tails themselves
//   curtailed_second = sum over c1 < j < r1 of b(n1, j) E[min(n2, T)], the
//     items of the second sample inspected when inspection stops at the
//     (k + 1)-th defective T: for k >= 0,
//       E[min(n2, T)] = n2 P(D2 <= k) + ((k + 1) / p) P(D' >= k + 2)
//     with D' ~ Bin(n2 + 1, p); 0 for k < 0
//   pa1_slope, pa2_slope = dpa1/dp, dpa2/dp, from
//     dP(Bin(n, p) <= k)/dp = -n b(n - 1, k) (incomplete_beta's density)
//     and db(n, j)/dp = b(n, j) (j - n p) / (p (1 - p)); 0 at p = 0 and 1.
struct PlanProbabilities {
  double pa1 = 0, pa2 = 0;
  double second_sample = 0, rejection = 0, curtailed_second = 0;
  double pa1_slope = 0, pa2_slope = 0;
};

// Where ZELD's sums apply at 0 < p < 1, the first reason, in this order,
// why an incomplete_beta call of theirs would leave its domain: c1 >= n1
// (Pa1's b = n1 - c1 <= 0), r1 - 1 > c2 (a = c2 - j + 1 <= 0 at the largest
// count), c2 - c1 - 1 >= n2 (b = n2 - (c2 - j) <= 0 at the smallest), a
// shape above 2147483647 at a count that can be summed.
enum class SumsDomain {
  kApply,
  kC1NotBelowN1,
  kR1AboveC2,
  kC2BeyondSecondSample,
  kShapeAboveLimit
};
SumsDomain zeld_sums_domain(const SamplingPlan& plan);

// Pa1 and Pa2 as ZELD evaluates them (rounded as it rounds them), for a plan
// that passed ZELD's checks and 0 <= p <= 1. At p = 0: 1 and 0; at p = 1:
// 0 and 0; no kernel is called at either. For 0 < p < 1 Pa1 = 1 - I_p(c1 +
// 1, n1 - c1) and Pa2 the sum of the terms b(n1, j) P(D2 <= c2 - j) from
// the largest count down (the first term directly, every later one by the
// ratio b(j) = (1 - p)(j + 1) / (p (n1 - j)) b(j + 1), over the counts whose
// terms a double can hold). False where the sums do not apply
// (zeld_sums_domain) or incomplete_beta fails.
bool zeld_acceptance(const SamplingPlan& plan, double p, double* pa1, double* pa2);

// Every probability of PlanProbabilities for any plan with whole numbers,
// 0 <= c1 < r1, c1 <= c2, n1 >= 1, n2 >= 0 and 0 <= p <= 1, by the
// definitions: P(D <= k) = 1 for k >= n, a count j > n1 has probability 0
// and a count with c2 - j < 0 is never accepted. Where ZELD's sums apply,
// pa1 and pa2 are ZELD's values bit for bit (at p = 0 and 1 too). At p = 0 and p = 1 every
// value is exact (no kernel is called); for 0 < p < 1 one pass over the
// counts of ZELD's sum with one further incomplete_beta call for the
// curtailed terms of the last count and one for P(D1 >= r1). Returns 0, or
// the status of the incomplete_beta call that failed (a shape above
// 2147483647: 1). Calls no host service.
int32_t plan_probabilities(const SamplingPlan& plan, double p, PlanProbabilities* out);

// The average outgoing quality from Pa1 and Pa2, with t1 = (N - n1) Pa1 and
// t2 = (N - n1 - n2) Pa2:
//   replaced:     p (t2 / N + t1 / N)
//   not replaced: p (t1 / (N - n1 p) + t2 / (N - (n1 + n2) p)), the second
//                 quotient 0 where t2 = 0 (N = n1 + n2, or Pa2 = 0),
// at most p (the roundings can carry it an ulp above where N dwarfs the
// samples).
double outgoing_quality(const SamplingPlan& plan, Replacement replacement, double p, double pa1,
                        double pa2);

}  // namespace vorlanx
