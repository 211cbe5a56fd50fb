// The incomplete beta function of a small first shape by its power series
// in log form (DiDonato and Morris, "Algorithm 708", 1992, BPSER and
// APSER), which gives the tail near 1 and its complement, the small tail,
// each to full relative accuracy: incomplete_beta and beta_log_tails take
// the small tail from it where the continued fraction gives only the
// large one. Accuracy: docs/accuracy.md (the tiny-shape rows of the
// random designs).
#pragma once

namespace vorlanx {

// The series applies for 0 < p < 1/2, 0 < z <= 1/2 and q z <= 1, q > 0.
bool small_shape_series_applies(double z, double p, double q);

// S = ln I_z(p, q) from
//   I_z(p, q) = z^p K (1 + p T),  K = Gamma(p + q) / (Gamma(1 + p) Gamma(q)),
//   T = sum over j >= 1 of (1 - q)_j z^j / (j! (p + j)),
// which is z^p / (p B(p, q)) times sum over j >= 0 of (1 - q)_j z^j p / (j! (p + j)),
// the series of t^(p-1) (1 - t)^(q-1) integrated term by term:
//   S = p ln z + ln K + ln(1 + p T),
// where every part is of the order of p, so that 1 - I_z(p, q) = -(e^S - 1)
// keeps its relative accuracy however small p is (for p below 2^-53 the
// series reduces to APSER's 1 - I = -p (ln z + psi(q) + gamma + ...)).
//   ln K = [ln Gamma(q + p) - ln Gamma(q)] - ln Gamma(1 + p): the first
//     difference by Stirling's form for q >= 15,
//       (q - 1/2) ln(1 + p/q) + p ln(q + p) - p + delta(q + p) - delta(q),
//     the remainders' difference term by term as q^(1-2k) times
//     e^((1 - 2k) ln(1 + p/q)) - 1, and below 15 from q + n >= 15 by
//     ln Gamma(q + p) - ln Gamma(q) = [the same at q + n] - sum over i < n
//     of ln(1 + p/(q + i)); ln Gamma(1 + p) by log_gamma_one_plus.
//   T: the terms c_j / (p + j) with c_1 = (1 - q) z and
//     c_(j+1) = c_j (j + 1 - q) z / (j + 1); with q z <= 1 and z <= 1/2 they
//     fall at least as (q z)^j / j! and then by the ratio z, at most 300.
// The bound q z <= 1 keeps the parts from cancelling (where q z is large,
// I_z is far from 1 while every part is about p ln q). The error is a few
// 2^-53 relative in S and in 1 - I_z(p, q). Domain: small_shape_series_applies
// and log_z = ln z; false where T has not settled within 300 terms.
bool small_shape_log_tail(double z, long double log_z, double p, double q, long double* log_tail);

}  // namespace vorlanx
