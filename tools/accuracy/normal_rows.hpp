// Accuracy of the normal-based routines against the reference tables of
// tools/make_normal_references.py: one measurement per routine and table,
// the rows of the accuracy table whose bounds the tests assert.
#pragma once

#include <string>

#include "tools/accuracy/accuracy.hpp"

namespace accuracy {

// normal_log_tails.csv. A log tail whose reference lies below the normal
// double range (the large tail far out, 0 in double) is left out of the
// rows; the tests check it separately.
Row measure_log_lower_tail(const reference::Table& table);
Row measure_log_upper_tail(const reference::Table& table);
Row measure_log_normal_density(const reference::Table& table);
reference::Table below_five(const reference::Table& table);    // |x| < 5: erfc
reference::Table from_five_on(const reference::Table& table);  // |x| >= 5: Mills ratio

// normal_mills.csv (and normal_mills_far_left.csv), by method: below -10
// 1/phi(x) with the exponent split exactly, from -10 to 5 Phi(-x)/phi(x),
// from 5 on the continued fraction.
Row measure_mills_ratio(const reference::Table& table);
reference::Table mills_below_minus_ten(const reference::Table& table);
reference::Table mills_below_five(const reference::Table& table);  // -10 <= x < 5
reference::Table mills_from_five_on(const reference::Table& table);

// normal_quantile.csv, and its sets: "central", "tail", "near half"
// (|p - 0.5| < 0.001, measured absolute), "search" (p < 1e-16).
Row measure_normal_quantile(const reference::Table& table);
reference::Table quantile_set(const reference::Table& table, const std::string& set);
// normal_quantile_near_half.csv by method: the series about 1/2 and the
// rational forms.
reference::Table quantile_by_series(const reference::Table& table);          // |p - 1/2| < 1.62e-5
reference::Table quantile_by_rational_forms(const reference::Table& table);  // the rest

// normal_inverse_gaussian.csv, normal_inverse_gaussian_large_shapes.csv
Row measure_inverse_gaussian(const reference::Table& table);
reference::Table large_shapes_only(const reference::Table& table);  // lambda >= 100

// normal_mixture_tails.csv (the mixtures of normal_mixtures.csv) through normal_mixture in
// distribution mode.
Row measure_mixture_log_lower(const reference::Table& mixtures, const reference::Table& table);
Row measure_mixture_log_upper(const reference::Table& mixtures, const reference::Table& table);
Row measure_mixture_log_density(const reference::Table& mixtures, const reference::Table& table);
// A log tail near 0 (the large tail) comes from a log-sum of the ln w_k and
// is good to a few 1e-17 absolute only: rows where the reference column is
// at least 1e-3 in magnitude (relative) and below it (absolute).
reference::Table log_away_from_zero(const reference::Table& table, const std::string& column);
reference::Table log_near_zero(const reference::Table& table, const std::string& column);

// normal_mixture_quantile.csv through normal_mixture in quantile mode; a
// nonzero status counts as an infinite error. Roots that p fixes (a change
// of p by 1e-16 relative moves them by less than 1e-12 relative or absolute),
// split by |x| >= 1e-3 (relative) and below (absolute). The others, where F
// is flat (the separated mixture's median), are checked by backward error.
Row measure_mixture_quantile(const reference::Table& mixtures, const reference::Table& table);
// normal_mixture_quantile_random.csv, its mixtures given in the row: the
// error of the root against max(|x|, s), s = min(p, 1 - p)/f(x) (the scale at
// which p fixes it), as the absolute error of x / max(|x|, s).
Row measure_random_mixture_quantile(const reference::Table& table);
reference::Table roots_away_from_zero(const reference::Table& table);
reference::Table roots_near_zero(const reference::Table& table);
reference::Table flat_roots(const reference::Table& table);

}  // namespace accuracy
