// Finite mixtures of normal distributions: distribution function, density
// and quantile on the log scale.
//
// Component k has weight w_k, mean mu_k and standard deviation sigma_k;
// F(x) = sum w_k Phi((x - mu_k)/sigma_k), f(x) = sum (w_k/sigma_k) phi(...).
// Sums are formed on the log scale from kLogZero (kernels/log_scale.hpp),
// so tails far below the smallest double stay usable.
#pragma once

#include <cstdint>

namespace vorlanx {

// flags: the components have passed validation (set by normal_mixture,
// never cleared by it).
constexpr int32_t MIXTURE_VALIDATED = 1;
// options: quantile mode, the components sorted by mean at validation;
// clear: distribution mode.
constexpr int32_t MIXTURE_QUANTILE = 2;

// search_mode: what the quantile search drives to its target.
constexpr int32_t MODE_LOWER_TAIL = 1;  // ln F(x), below the smallest mean
constexpr int32_t MODE_BRACKETED = 2;   // ln F(x), between two adjacent means
constexpr int32_t MODE_UPPER_TAIL = 3;  // ln(1 - F(x)), above the largest mean

// mixture_probe's status for a search_mode that is none of the three.
constexpr int32_t kProbeUnknownMode = 1000;

// Caller-owned; the caller also owns the three component arrays (which
// validation in quantile mode permutes together).
struct NormalMixture {
  int32_t flags;        // MIXTURE_VALIDATED
  int32_t options;      // MIXTURE_QUANTILE
  int32_t search_mode;  // MODE_*, set by the quantile search
  double point;         // x: input in distribution mode; the quantile
  double target;        // quantile mode: ln p or ln(1 - p)
  double probability;   // p, quantile mode input
  int32_t component_count;
  double* weights;
  double* means;
  double* sds;
  double log_lower;    // result: ln F(x)
  double log_upper;    // result: ln(1 - F(x))
  double log_density;  // result: ln f(x)
};

// The quantile search's points, indexed by slot: X point, F target-function
// value, D derivative term, L log lower tail, U log upper tail.
constexpr int kProbeSlots = 5;
struct ProbeArrays {
  double X[kProbeSlots];
  double F[kProbeSlots];
  double D[kProbeSlots];
  double L[kProbeSlots];
  double U[kProbeSlots];
};

// ln F, ln(1 - F) and ln f at mixture->point, into log_lower, log_upper and
// log_density: per component, log_normal_tails((x - mu_k)/s_k) with
// s_k = max(sigma_k, 1.053671212772351e-08) (a zero deviation acts as a step
// smoothed over ~1e-8), shifted by ln w_k (and -ln s_k for the density),
// accumulated by log_add_exp_clamped. Weights must be valid (in (0, 1]); in
// a record marked as validated by its caller, a weight of 0 adds nothing
// (ln 0 = -inf) and a negative or NaN one adds NaN, without an exception.
// Status 0; 1 when log_normal_tails failed, with the three results set to
// the host's MissingValue. With no components the results stay kLogZero.
// A log tail near 0 (the large tail, a log-sum of the ln w_k) has an
// absolute error. Accuracy: docs/accuracy.md (normal_mixture over
// normal_mixture_tails.csv, five mixtures, |x| <= 200).
int32_t mixture_log_tails(NormalMixture* mixture);

// Evaluates the mixture at X[slot] (mixture->point = X[slot]), stores
// L[slot], U[slot], D[slot] = ln f, and by search_mode F[slot] = L[slot]
// (MODE_LOWER_TAIL), U[slot] (MODE_UPPER_TAIL), or L[slot] with
// D[slot] = f/F, the slope of ln F (MODE_BRACKETED; +inf where it exceeds
// the double range).
// Status 0; mixture_log_tails' 1 with the arrays untouched; kProbeUnknownMode
// for another search_mode, after L, U and D have been stored.
int32_t mixture_probe(NormalMixture* mixture, int32_t slot, double* X, double* F, double* D,
                      double* L, double* U);

// The entry. Validates the components unless MIXTURE_VALIDATED is set, then
// evaluates mixture_log_tails (distribution mode) or finds the point where
// F = probability and stores it in point (quantile mode).
// Validation, component k = 0, 1, ... in order, n = component_count:
//   w_k not in (0, 1] (or NaN)                       -> k + n
//   running sum of weights above 1.000000000000001   -> 10 n
//   sigma_k < 0 (or NaN)                             -> 2 n + k
//   total below 0.9999999999999989                   -> 10 n
// then, in quantile mode, Shell's sort of the three arrays by ascending mean,
// and MIXTURE_VALIDATED is set (a failed validation leaves it clear).
// n = 0 passes with 0 without being marked; a negative n returns 10 n
// (INT32_MIN below -214748364, where 10 n is out of range).
// Quantile search on the log scale: a scan over the means (each probed)
// chooses Newton's method on ln F below the smallest mean, on ln(1 - F)
// above the largest, and between two means a bracket narrowed by five
// standard deviations from each side, stepped by the root of the cubic
// Hermite model of ln F. Two guards: a model step onto an end of the
// bracket whose value misses the target, or model runs that leave the
// bracket from both ends, bisect the bracket instead; in the one-sided
// modes, once a Newton step has returned to a point that missed the target
// (a cycle) and points on both sides of the target are known, a step that
// does not fall between the latest two is replaced by their midpoint. Where
// the guards never fire, the steps are those of the search without them.
// It stops when, for the new point, ln F (or ln(1 - F)) is within 1e-5 of
// its target and the point moved less than 1e-5; at most 40 iterations,
// after which, where points on both sides of the target are known, up to
// 100 bisection steps between the latest two finish the search; where they
// close on two adjacent doubles (no double meets the test where ln F
// changes by more than 1e-5 between them, far in the tail of a narrow
// component) the one of the two whose ln F (or ln(1 - F)) lies nearer the
// target is the point found.
// The stopping test leaves the last step's error, up to about 1e-9 of the
// root: where Newton's correction at the point found exceeds 1e-12 of
// max(|x|, min(p, 1 - p)/f(x)) (the distance over which the smaller tail
// changes by its own size), up to 8 more Newton steps follow, each kept
// while it brings the target function closer; elsewhere the point found
// stands.
// Status 0 on success; 1 when log_normal_tails failed, when no point met
// the test within the iterations and the bisection did not close (point
// holds the last point probed), or when quantile mode is asked with p
// outside (0, 1) (NaN included) or without components (then nothing is
// read or written); validation codes as above.
// Where F is flat the point found meets p to 2e-16. Accuracy:
// docs/accuracy.md (normal_mixture quantile over
// normal_mixture_quantile.csv, five mixtures, p from 1e-200 to 1 - 1e-15).
// No record raises an exception.
int32_t normal_mixture(NormalMixture* mixture);

}  // namespace vorlanx
