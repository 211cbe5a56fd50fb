// The standard normal quantile.
#pragma once

namespace vorlanx {

// z = Phi^-1(p), the point below which a standard normal variable falls with
// probability p.
//   p = 0 (and NaN): -sqrt(1416.792837) = -37.640...; p = 1: 7.941345326170997.
//   |p - 1/2| < 1.62e-5: the series about 1/2 in u = sqrt(2 pi) (p - 1/2),
//     z = u + u^3/6 + 7 u^5/120 (p = 1/2 gives +0).
//   Otherwise, 1e-16 <= p < 1: with q = min(p, 1 - p) and
//     s = sqrt(-2 ln q) - sqrt(ln 4), z = s N(s)/D(s) for q > 0.01 and
//     z = s P(1/s)/Q(1/s) for q <= 0.01,
//     negated for p <= 0.5 (rational approximations of degree 7 and 8 in
//     extended precision).
//   0 < p < 1e-16: Newton's method on ln Phi(z) = ln p from -sqrt(-2 ln p),
//     with ln Phi from log_normal_tails, until ln Phi agrees with ln p to
//     1e-12 relative; at most 30 steps, the result carrying the step made
//     after the last evaluation. At the cap, or when log_normal_tails fails,
//     the fallback -sqrt(-2 ln 2.2250738585072014e-306) = -37.517...
//   p < 0 or p > 1 (infinities included): NaN (as ln p or ln(1 - p) of a
//     negative number gives), without the invalid-operation exception.
// Near p = 1/2 the rational forms' error is absolute, 4.06e-17 (the double
// sqrt(ln 4) is 2.75e-17 off), which is at most 1e-12 of z from
// |p - 1/2| = 1.62e-5 on; below it the series keeps z's relative accuracy.
// Accuracy: docs/accuracy.md (normal_quantile over normal_quantile.csv:
// central, tail, near half and the search; normal_quantile_near_half.csv).
double normal_quantile(double p);

}  // namespace vorlanx
