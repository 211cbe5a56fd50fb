// Accuracy of the numerical kernels against the reference tables: one
// measurement per routine and table, the rows of the accuracy table whose
// bounds the tests assert.
#pragma once

#include "tools/accuracy/accuracy.hpp"

namespace accuracy {

Row measure_exponential(const reference::Table& table);   // exponential.csv
Row measure_power(const reference::Table& table);         // power.csv
Row measure_log_gamma(const reference::Table& table);     // log_gamma.csv
Row measure_log_beta(const reference::Table& table);      // log_beta.csv
Row measure_log_one_plus(const reference::Table& table);  // log_one_plus.csv
// log_one_minus_exp.csv, and its sets on either side of the switch at
// L = -2^-14 (ln(-(e^L - 1)) above, log_one_plus(-e^L) at and below).
Row measure_log_one_minus_exp(const reference::Table& table);
reference::Table near_zero_log(const reference::Table& table);        // L > -2^-14
reference::Table below_near_zero_log(const reference::Table& table);  // L <= -2^-14
Row measure_erf(const reference::Table& table);                       // erf.csv
// erfc down to the underflow bound (x^2 <= 708.3964185), and beyond it the
// result that must be 0.
Row measure_erfc(const reference::Table& table);
Row measure_normal_cdf(const reference::Table& table);  // normal_cdf.csv, down to underflow
// incomplete_beta.csv and incomplete_beta_fallback.csv
Row measure_incomplete_beta(const reference::Table& table);
Row measure_beta_density(const reference::Table& table);
Row measure_binomial_upper_tail(const reference::Table& table);  // binomial_tails.csv

// Whether incomplete_beta takes Paulson's approximation at (x, a, b): where
// it applies and the fraction on the tail that upper_tail_first chooses
// settles neither with its longer cap (two shapes from kLongFractionShape
// on) nor within its 399 passes (in double below kExtendedFractionShape, in
// extended from there on, as incomplete_beta runs it).
bool normal_approximation_taken(double x, double a, double b);

// beta_designs.csv (tools/make_beta_region_references.py): I = e^log_lower
// where it is a normal double, the density e^log_density likewise.
Row measure_incomplete_beta_design(const reference::Table& table);
Row measure_beta_density_design(const reference::Table& table);
// The rows of one region of beta_designs.csv, apart from those where
// incomplete_beta takes Paulson's normal approximation (normal = false), or
// only those (true).
reference::Table incomplete_beta_design(const reference::Table& table, const std::string& region,
                                        bool normal);

// Named subsets of log_gamma.csv (relative error where |ln Gamma| >= 1,
// absolute near its zeros at 1 and 2), incomplete_beta.csv and
// binomial_tails.csv.
reference::Table away_from_zeros(const reference::Table& table);
reference::Table near_zeros(const reference::Table& table);
reference::Table moderate_shapes(const reference::Table& table);  // a, b <= 1e4
reference::Table large_shapes(const reference::Table& table);     // a or b > 1e4
reference::Table tiny_shapes(const reference::Table& table);      // a, b < 1e-300
reference::Table up_to_1000_trials(const reference::Table& table);
reference::Table more_than_1000_trials(const reference::Table& table);

}  // namespace accuracy
