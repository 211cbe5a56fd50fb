// Accuracy of the beta-distribution routines and the trapezoidal integrator
// against the reference tables of tools/make_beta_references.py: one
// measurement per routine and table, the rows of the accuracy table whose
// bounds the tests assert.
#pragma once

#include "tools/accuracy/accuracy.hpp"
#include "tools/accuracy/fixtures.hpp"

namespace accuracy {

// beta_tails.csv. A larger tail whose log lies below the normal double
// range (0 in double) is left out of the rows; the tests check it
// separately.
Row measure_beta_log_lower(const reference::Table& table);
Row measure_beta_log_upper(const reference::Table& table);
// beta_log_density, as the relative error of the density.
Row measure_beta_log_density(const reference::Table& table);
reference::Table beta_moderate_shapes(const reference::Table& table);  // a, b <= 1e3
reference::Table beta_large_shapes(const reference::Table& table);     // max(a, b) in (1e3, 1e7]
reference::Table beta_huge_shapes(const reference::Table& table);      // max(a, b) > 1e7
reference::Table beta_by_method(const reference::Table& table, BetaMethod method);
// The smaller tail below e^-708.4: the probability underflows in double.
reference::Table beta_deep_tails(const reference::Table& table);

// beta_designs.csv (and beta_density_designs.csv): the rows of one region.
reference::Table design_region(const reference::Table& table, const std::string& region);
// Both log tails of beta_designs.csv, each where its reference's magnitude
// is at most 1024 (`small`; in absolute error the bound 1e-12) or above it
// (in ulps the bound 4): the bound max(1e-12, 4 ulps) is the first up to a
// magnitude of about 1100 and the second beyond.
Row measure_beta_log_tails_by_size(const reference::Table& table, bool small);
// beta_log_density where |ln f| <= 1024 as the relative error of the
// density (the row above), beyond it in ulps of ln f.
Row measure_beta_log_density_by_size(const reference::Table& table, bool small);
// beta_design_quantiles.csv, where the quantile is a normal double: the
// root's error |x - exact| / max(x, s), with s = min(p, 1 - p) / f(x) the
// distance over which the smaller tail changes by its own size (so that a
// root near 0, which p fixes only to about 1e-16 s, is measured at that
// scale), as the ratio 1 + error in ulps of 1 (4500 ulps: 1e-12).
Row measure_beta_design_quantile(const reference::Table& table);

// beta_quantile.csv, the rows whose quantile lies inside the search
// interval (quantile_inside_interval): x relative for p <= 1/2, 1 - x
// relative above.
Row measure_beta_quantile(const reference::Table& table);
reference::Table quantile_lower_half(const reference::Table& table);  // p <= 1/2
reference::Table quantile_upper_half(const reference::Table& table);  // p > 1/2

// beta_quadrature.csv: each case integrated as set up by
// set_up_quadrature_case; the row holds the relative error of the integral
// (got / exact - 1).
Row measure_quadrature(const reference::Table& table);
// All cases but the end-point singularity, whose truncated end costs ~1e-8.
reference::Table known_integrals(const reference::Table& table);

}  // namespace accuracy
