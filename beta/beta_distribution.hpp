// The beta distribution with shape parameters a and b: beta_distribution
// validates a request record (beta/beta_record.hpp) and runs its request,
// both log tails, the log density or the quantile.
#pragma once

#include <cstdint>

#include "beta/beta_record.hpp"

namespace vorlanx {

// Runs the request of `flags` (0 becomes BETA_TAILS): BETA_TAILS before
// BETA_QUANTILE before BETA_LOG_DENSITY, exactly one of them; none of the
// three bits: status 0, nothing computed. Validation, status 1 with nothing
// written: a <= 0, b <= 0 (or NaN); with BETA_TAILS x outside [0, 1]; with
// BETA_QUANTILE p outside [0, 1].
// A tails request returns the status of beta_log_tails, a density request
// that of beta_log_density.
// Quantile: x with I_x(a, b) = p; p = 0 and p = 1 give x = 0 and x = 1.
//   Stage 1: Newton steps (Halley steps when both working shapes exceed 1)
//   on incomplete_beta for the problem with p <= 0.5 (p, a, b or 1 - p, b,
//   a), from Abramowitz and Stegun 26.2.22 turned into a beta quantile by
//   26.5.22 (both shapes above 1) or a normal approximation; converged
//   when |I - q| < 1e-7 q at the point of step i < 30, the result being the
//   point that step moved to.
//   Stage 2: a walk in unit steps (at most 30) and a secant iteration (at
//   most 30 steps) in u = -ln(-ln x) on ln I - ln(1 - I) from
//   beta_log_tails, for the caller's problem, from the start value held
//   inside [x_low, x_high]; ends when two successive u agree to 1e-7
//   relative, or the log-odds of two points agree to
//   |ln(p / (1 - p))| * tolerance, the newer point not clamped.
//   Each stage's point is kept where the log of the tail of the smaller
//   probability, min(p, 1 - p), meets its target within 2^-41 there; else
//   (and where stage 1 and stage 2 fail, stage 2 is excluded: a or b below
//   0.001, p above 0.9999999894632878) stage 3 goes on from it, or from the
//   start value.
//   Stage 3, and the quantile beyond the interval (p below
//   P(X <= x_low) or above P(X <= x_high)): Newton's method in v = ln x
//   where the root lies at or below 1/2, in v = ln(1 - x) above, on the
//   log of the tail of the smaller probability, inside a bracket of v
//   (bisection where a step leaves it), for the double nearest the root
//   (above 1 - 2^-53: 1 - 2^-53, or 1 within 2^-54); it ends when v moves
//   by less than 2^-50 or the miss is within the log tail's rounding.
//   Status 1 when the quantile lies below DBL_MIN, the tails fail at an end
//   of the interval or in stage 3, or stage 3 does not settle within 100
//   steps.
// The result meets p to 1e-12 of min(p, 1 - p) (the rounding of the tails
// at its point); above p = 1/2, x carries the spacing of doubles near 1.
// Accuracy: docs/accuracy.md (beta_distribution quantile over
// beta_quantile.csv and, by region, beta_design_quantiles.csv).
int32_t beta_distribution(BetaDistribution* record);

// One point of the quantile search at u: x = exp(-exp(-u)), clamped to
// [x_low, x_high], stored in record->x; then beta_log_tails. Returns 0, 1
// when the tails failed (a NaN u gives a NaN x, which they reject), 2 when
// clamped to x_low with ln P(X <= x_low) above log_p, 3 when clamped to
// x_high with ln P(X <= x_high) below log_p.
int32_t beta_probe(BetaDistribution* record, double u);
}  // namespace vorlanx
