#include "tools/accuracy/bounds.hpp"

namespace accuracy {

namespace {

constexpr Measure kUlps = Measure::kUlps;
constexpr Measure kAbsolute = Measure::kAbsolute;

// Each bound lies near the measured largest error of its row, at 1.5 to 2
// times it rounded up to a round figure, so that a change of method or
// coefficient shows; docs/accuracy.md prints them side by side. The notes
// say where the error comes from.
// clang-format off
constexpr Bound kBounds[] = {
    // family, routine, reference set, measure, bound
    {"kernels", "exponential", "exponential.csv", kUlps, 1},
    {"kernels", "power", "power.csv", kUlps, 1},
    {"kernels", "log_gamma", "log_gamma.csv (|ln Gamma| >= 1)", kUlps, 0.8},
    // Near the zeros at 1 and 2 the error is absolute: the tolerance test
    // returns 0 within 2^-53 of them.
    {"kernels", "log_gamma", "log_gamma.csv (|ln Gamma| < 1)", kAbsolute, 1e-16},
    {"kernels", "log_beta", "log_beta.csv", kUlps, 25},
    {"kernels", "log_one_plus", "log_one_plus.csv", kUlps, 1.5},
    // Above L = -2^-14, ln(-(e^L - 1)) from the unit's 2^t - 1, to the
    // double's rounding; at and below it log_one_plus(-e^L) with e^L
    // rounded to double, which costs up to 2^-54/(1 - e^L) absolute
    // (9.1e-13 at the switch), the library's 1e-12 for a logarithm.
    {"kernels", "log_one_minus_exp", "log_one_minus_exp.csv (L > -2^-14)", kUlps, 1},
    {"kernels", "log_one_minus_exp", "log_one_minus_exp.csv (L <= -2^-14)", kAbsolute, 1e-12},
    {"kernels", "error_function", "erf.csv", kUlps, 2},
    // e^-x^2 comes from exponential() in one piece, so the relative error
    // grows like x^2 2^-53 (about 1e-13 at the underflow bound).
    {"kernels", "error_function_complement", "erf.csv", kUlps, 600},
    // The argument x/sqrt(2) is rounded to double before erfc sees it, which
    // costs up to 2 (x/sqrt(2))^2 2^-53 relative: about 2e-13 at x = -37.
    {"kernels", "normal_cdf", "normal_cdf.csv", kUlps, 3000},
    // The log density from its direct sum where that keeps within 9.1e-13,
    // else from the saddle-point form; the upper tail T gives 1 - T only
    // where that keeps 9e-13, else the lower tail comes directly (the
    // small-shape series or its own fraction). Worst: the rounding of the
    // log density's terms of about 700 for tiny shapes (a subnormal
    // density, 1150 ulps) and where the direct form holds.
    {"kernels", "incomplete_beta", "incomplete_beta.csv (a, b <= 1e4)", kUlps, 2000},
    {"kernels", "incomplete_beta density", "incomplete_beta.csv (a, b <= 1e4)", kUlps, 2000},
    {"kernels", "incomplete_beta", "incomplete_beta.csv (a or b > 1e4)", kUlps, 2000},
    {"kernels", "incomplete_beta density", "incomplete_beta.csv (a or b > 1e4)", kUlps, 300},
    // Two tiny shapes put the mass at both ends: I_x(a, b) is about
    // b/(a + b) everywhere inside, although the log density lies below the
    // double range for x near the middle; the smaller tail comes from the
    // series. The errors are those of the log density, about 709 in size
    // and rounded to double (1150 ulps for a subnormal density).
    {"kernels", "incomplete_beta", "incomplete_beta.csv (a, b < 1e-300)", kUlps, 2000},
    {"kernels", "incomplete_beta density", "incomplete_beta.csv (a, b < 1e-300)", kUlps, 2000},
    // Large shapes near the mean, where the fraction does not settle within
    // 399 passes: the fraction in extended precision with the longer cap
    // (Paulson's cube-root approximation, the last resort behind it, is
    // 1.8e-8, 8e7 ulps, half a standard deviation off the mean). The
    // density from the saddle-point form.
    {"kernels", "incomplete_beta", "incomplete_beta_fallback.csv", kUlps, 8},
    {"kernels", "incomplete_beta density", "incomplete_beta_fallback.csv", kUlps, 1},
    // The rounding of the terms up to the direct form's limit.
    {"kernels", "incomplete_beta binomial P(D>=k)", "binomial_tails.csv (n <= 1000)", kUlps, 1000},
    {"kernels", "incomplete_beta binomial P(D>=k)", "binomial_tails.csv (n > 1000)", kUlps, 300},
    // Random designs by region (tools/make_beta_region_references.py), at
    // most 1e-12 relative (4500 ulps): the worst at a subnormal x or density.
    {"kernels", "incomplete_beta", "beta_designs.csv (tiny)", kUlps, 1500},
    {"kernels", "incomplete_beta density", "beta_designs.csv (tiny)", kUlps, 1500},
    {"kernels", "incomplete_beta", "beta_designs.csv (moderate)", kUlps, 1500},
    {"kernels", "incomplete_beta density", "beta_designs.csv (moderate)", kUlps, 1000},
    {"kernels", "incomplete_beta", "beta_designs.csv (large)", kUlps, 2000},
    {"kernels", "incomplete_beta density", "beta_designs.csv (large)", kUlps, 1500},
    {"kernels", "incomplete_beta", "beta_designs.csv (huge)", kUlps, 1000},
    {"kernels", "incomplete_beta density", "beta_designs.csv (huge)", kUlps, 1000},

    // The log density as the relative error of the density: the direct
    // form where its bound keeps within 9.1e-13 (3.8e3 ulps, 8.4e-13, at
    // L = -1.15e4, within 4 ulps of L), else the saddle-point
    // form.
    {"beta", "beta_log_density (density)", "beta_tails.csv (a, b <= 1e3)", kUlps, 6000},
    {"beta", "beta_log_density (density)", "beta_tails.csv (max(a, b) in (1e3, 1e7])", kUlps, 6000},
    {"beta", "beta_log_density (density)", "beta_tails.csv (max(a, b) > 1e7)", kUlps, 100},
    // The continued fraction, in extended precision from a shape of 2^24 on,
    // and near the mean of large shapes with its longer cap: the log
    // density's error passes into every log tail (1.2e3 ulps at a log of
    // 1e-2). Deep tails (the smaller below e^-708.4, underflowing in double)
    // keep their relative accuracy.
    {"beta", "beta_log_tails log_lower", "beta_tails.csv (continued fraction)", kUlps, 1500},
    {"beta", "beta_log_tails log_upper", "beta_tails.csv (continued fraction)", kUlps, 2000},
    {"beta", "beta_log_tails log_lower", "beta_tails.csv (continued fraction) (a, b <= 1e3)", kUlps, 1000},
    {"beta", "beta_log_tails log_upper", "beta_tails.csv (continued fraction) (a, b <= 1e3)", kUlps, 1000},
    {"beta", "beta_log_tails log_lower", "beta_tails.csv (continued fraction) (max(a, b) in (1e3, 1e7])", kUlps, 1500},
    {"beta", "beta_log_tails log_upper", "beta_tails.csv (continued fraction) (max(a, b) in (1e3, 1e7])", kUlps, 2000},
    {"beta", "beta_log_tails log_lower", "beta_tails.csv (continued fraction) (max(a, b) > 1e7)", kUlps, 60},
    {"beta", "beta_log_tails log_upper", "beta_tails.csv (continued fraction) (max(a, b) > 1e7)", kUlps, 60},
    {"beta", "beta_log_tails log_lower", "beta_tails.csv (continued fraction) (smaller tail below e^-708.4)", kUlps, 1.5},
    {"beta", "beta_log_tails log_upper", "beta_tails.csv (continued fraction) (smaller tail below e^-708.4)", kUlps, 1.5},
    // Small first shapes just above two standard deviations: the fraction
    // on the other tail gives the larger tail, and the smaller comes from
    // the series.
    {"beta", "beta_log_tails log_lower", "beta_tails.csv (other tail's fraction)", kUlps, 1},
    {"beta", "beta_log_tails log_upper", "beta_tails.csv (other tail's fraction)", kUlps, 1},
    // Random designs by region: both logs, in absolute error up to a
    // magnitude of 1024 and in ulps beyond, the bound max(1e-12, 4 ulps).
    {"beta", "beta_log_tails logs", "beta_designs.csv (tiny) (|log| <= 1024)", kAbsolute, 1e-12},
    {"beta", "beta_log_tails logs", "beta_designs.csv (tiny) (|log| > 1024)", kUlps, 4},
    {"beta", "beta_log_tails logs", "beta_designs.csv (moderate) (|log| <= 1024)", kAbsolute, 1e-12},
    {"beta", "beta_log_tails logs", "beta_designs.csv (moderate) (|log| > 1024)", kUlps, 4},
    {"beta", "beta_log_tails logs", "beta_designs.csv (large) (|log| <= 1024)", kAbsolute, 1e-12},
    {"beta", "beta_log_tails logs", "beta_designs.csv (large) (|log| > 1024)", kUlps, 4},
    {"beta", "beta_log_tails logs", "beta_designs.csv (huge) (|log| <= 1024)", kAbsolute, 1e-12},
    {"beta", "beta_log_tails logs", "beta_designs.csv (huge) (|log| > 1024)", kUlps, 4},
    // The log density likewise: up to 1024 as the relative error of the
    // density (4500 ulps), beyond in ulps of the log; shapes beyond the
    // tails' limit to 1e308, a + b beyond DBL_MAX among them, from the
    // saddle-point form.
    {"beta", "beta_log_density (density)", "beta_designs.csv (tiny) (|log| <= 1024)", kUlps, 4500},
    {"beta", "beta_log_density", "beta_designs.csv (tiny) (|log| > 1024)", kUlps, 4},
    {"beta", "beta_log_density (density)", "beta_designs.csv (moderate) (|log| <= 1024)", kUlps, 4500},
    {"beta", "beta_log_density", "beta_designs.csv (moderate) (|log| > 1024)", kUlps, 4},
    {"beta", "beta_log_density (density)", "beta_designs.csv (large) (|log| <= 1024)", kUlps, 4500},
    {"beta", "beta_log_density", "beta_designs.csv (large) (|log| > 1024)", kUlps, 4},
    {"beta", "beta_log_density (density)", "beta_designs.csv (huge) (|log| <= 1024)", kUlps, 4500},
    {"beta", "beta_log_density", "beta_designs.csv (huge) (|log| > 1024)", kUlps, 4},
    {"beta", "beta_log_density (density)", "beta_density_designs.csv (|log| <= 1024)", kUlps, 4500},
    {"beta", "beta_log_density", "beta_density_designs.csv (|log| > 1024)", kUlps, 4},
    // The searches stop on the change of p or of u = -ln(-ln x), not of x
    // (BetaDistributionTest.QuantileAgreesWithReference bounds the error
    // through the probability); above p = 1/2 the row measures 1 - x,
    // formed from an x near 1.
    {"beta", "beta_distribution quantile", "beta_quantile.csv (p <= 1/2: x)", kUlps, 2000},
    // Random designs by region and the cases that pin the search's stages,
    // the error of the root on the scale of the smaller tail: within 1e-12
    // (4500 ulps of 1).
    {"beta", "beta_distribution quantile (root)", "beta_design_quantiles.csv (moderate)", kUlps, 4500},
    {"beta", "beta_distribution quantile (root)", "beta_design_quantiles.csv (large)", kUlps, 4500},
    {"beta", "beta_distribution quantile (root)", "beta_design_quantiles.csv (huge)", kUlps, 4500},
    {"beta", "beta_distribution quantile (root)", "beta_design_quantiles.csv (cases)", kUlps, 4500},
    {"beta", "beta_distribution quantile", "beta_quantile.csv (p > 1/2: 1 - x)", kUlps, 2e11},
    // Requested 1e-13 relative; the worst, the scaled integral of e^-x
    // beyond 1e4 (about e^-10000), ends at a few times that.
    {"beta", "trapezoid_integrate", "beta_quadrature.csv (smooth integrands)", kUlps, 5000},

    // Below |x| = 5 the small tail is ln(erfc/2), and erfc's own error
    // (about 3e-15 relative near x = 4.5) passes into both logs.
    {"normal", "log_normal_tails lower", "normal_log_tails.csv (|x| < 5)", kUlps, 30},
    {"normal", "log_normal_tails upper", "normal_log_tails.csv (|x| < 5)", kUlps, 30},
    // From |x| = 5 on, to 1e100: both tails to a few ulps, the large one
    // included (its relative error is the small tail's absolute error).
    {"normal", "log_normal_tails lower", "normal_log_tails.csv (|x| >= 5)", kUlps, 2.5},
    {"normal", "log_normal_tails upper", "normal_log_tails.csv (|x| >= 5)", kUlps, 2.5},
    {"normal", "log_normal_tails density", "normal_log_tails.csv", kUlps, 1},
    // x < -10: 1/phi(x) with x^2/2 split exactly, to the exponentials'
    // 2^-64 x^2; -10 <= x < 5: Phi(-x) e^(x^2/2 + ln sqrt(2 pi)) with the
    // exponent rounded to double, which costs up to 1.1e-16 x^2/2 relative
    // (5.6e-15 at x = -10), and Phi's error.
    {"normal", "mills_ratio", "normal_mills.csv (x < -10)", kUlps, 1},
    {"normal", "mills_ratio", "normal_mills_far_left.csv", kUlps, 1},
    {"normal", "mills_ratio", "normal_mills.csv (-10 <= x < 5)", kUlps, 40},
    {"normal", "mills_ratio", "normal_mills.csv (x >= 5)", kUlps, 2},
    // q = min(p, 1 - p) > 0.01: s N(s)/D(s), worst at p = 0.499, where the
    // double sqrt(ln 4) being 2.75e-17 off is large against z; q <= 0.01:
    // s P(1/s)/Q(1/s); below 1e-16 the log-scale Newton search. Within 0.001
    // of 1/2, where z is near 0, the error is absolute.
    {"normal", "normal_quantile", "normal_quantile.csv (central)", kUlps, 150},
    {"normal", "normal_quantile", "normal_quantile.csv (tail)", kUlps, 1},
    {"normal", "normal_quantile", "normal_quantile.csv (near half)", kAbsolute, 8e-17},
    {"normal", "normal_quantile", "normal_quantile.csv (search)", kUlps, 1},
    {"normal", "normal_quantile", "normal_quantile.csv (tail above the search)", kUlps, 0.7},
    // Within 1.62e-5 of 1/2 the series about 1/2, to the double's rounding;
    // from there on the rational forms, whose error near 1/2 is 4.06e-17
    // absolute (the double sqrt(ln 4)), 1e-12 of z (5990 ulps) at the switch.
    {"normal", "normal_quantile", "normal_quantile_near_half.csv (|p - 1/2| < 1.62e-5)", kUlps, 1},
    {"normal", "normal_quantile", "normal_quantile_near_half.csv (|p - 1/2| >= 1.62e-5)", kUlps, 6100},
    // The merged exponent 2 lambda - h^2 carries h^2's rounding (the double
    // 1/sqrt 2 included), about 2e-16 lambda absolute, and normal_cdf its
    // own error: the worst is at lambda = 1000.
    {"normal", "inverse_gaussian_cdf", "normal_inverse_gaussian.csv", kUlps, 2000},
    {"normal", "inverse_gaussian_cdf", "normal_inverse_gaussian.csv (lambda >= 100)", kUlps, 2000},
    // lambda from 1e3 to 1e300 near x = 1: the form with 2 lambda - h^2
    // where it agrees with the exact rearrangement to 1e-12 of F (at most
    // 9007 ulps), the rearranged one elsewhere.
    {"normal", "inverse_gaussian_cdf", "normal_inverse_gaussian_large_shapes.csv", kUlps, 9000},
    // A large tail near 0 is the log-sum of the ln w_k: a few 1e-17
    // absolute.
    {"normal", "normal_mixture log lower", "normal_mixture_tails.csv (|log_lower| >= 1e-3)", kUlps, 20},
    {"normal", "normal_mixture log lower", "normal_mixture_tails.csv (|log_lower| < 1e-3)", kAbsolute, 1e-16},
    {"normal", "normal_mixture log upper", "normal_mixture_tails.csv (|log_upper| >= 1e-3)", kUlps, 80},
    {"normal", "normal_mixture log upper", "normal_mixture_tails.csv (|log_upper| < 1e-3)", kAbsolute, 1.5e-16},
    {"normal", "normal_mixture log density", "normal_mixture_tails.csv", kUlps, 2.5},
    // The search stops once a step moves less than 1e-5; the point found
    // stands where Newton's correction at it is at most 1e-12 of
    // max(|x|, min(p, 1 - p)/f), else it is refined: up to 4.8e3 ulps
    // (5.3e-13) remain where it stands.
    {"normal", "normal_mixture quantile", "normal_mixture_quantile.csv (|x| >= 1e-3)", kUlps, 8000},
    {"normal", "normal_mixture quantile", "normal_mixture_quantile.csv (|x| < 1e-3)", kAbsolute, 1.5e-23},
    // Random mixtures, narrow components and zero deviations at an end
    // included: the point found is taken where Newton's correction at it is
    // at most 1e-12 of max(|x|, s), the library's bound, else refined.
    {"normal", "normal_mixture quantile",
     "normal_mixture_quantile_random.csv (scaled by max(|x|, s))", kAbsolute, 1e-12},

    // Against the definitions summed in mpmath; the acceptance probabilities
    // are formed as 1 - I in double, so where the AOQ is small its error is
    // absolute.
    {"function", "ZELD", "zeld_plans.csv (AOQ >= 1e-9)", kUlps, 2.5e4},
    {"function", "ZELD", "zeld_plans.csv (AOQ < 1e-9)", kAbsolute, 6e-20},
    // Plans with samples from 1e4 to 2e6 (tools/make_beta_region_references.py):
    // the binomial tails from the fraction, beyond 7e5 items near the means
    // of the counts with its longer cap (Paulson's approximation would give
    // 6.8e-10 relative, 3e6 ulps, at n1 = 1.2e6, n2 = 1.3e6); the worst
    // 9.5e-13 relative (7.4e3 ulps) there.
    {"function", "ZELD", "zeld_large_plans.csv (n1, n2 <= 7e5)", kUlps, 1500},
    {"function", "ZELD", "zeld_large_plans.csv (n1 or n2 > 7e5)", kUlps, 8000},

    // The plan report against exact binomial sums: the requirement is 1e-12
    // relative (9007 ulps), or 1e-15 absolute for a probability below 1e-3
    // (Pa1 is 1 - I in double, as ZELD forms it). The largest errors come
    // from the samples of 10^5, whose log terms are of order 1e5.
    {"plan", "plan pa1", "plan_measures.csv (pa1 >= 1e-3)", kUlps, 600},
    {"plan", "plan pa1", "plan_measures.csv (pa1 < 1e-3)", kAbsolute, 1e-16},
    {"plan", "plan pa2", "plan_measures.csv (pa2 >= 1e-3)", kUlps, 1000},
    {"plan", "plan pa2", "plan_measures.csv (pa2 < 1e-3)", kAbsolute, 5e-17},
    {"plan", "plan pa", "plan_measures.csv (pa >= 1e-3)", kUlps, 600},
    {"plan", "plan pa", "plan_measures.csv (pa < 1e-3)", kAbsolute, 1e-16},
    {"plan", "plan aoq_rep", "plan_measures.csv (aoq_rep >= 1e-3)", kUlps, 120},
    {"plan", "plan aoq_rep", "plan_measures.csv (aoq_rep < 1e-3)", kAbsolute, 4e-17},
    {"plan", "plan aoq_norep", "plan_measures.csv (aoq_norep >= 1e-3)", kUlps, 120},
    {"plan", "plan aoq_norep", "plan_measures.csv (aoq_norep < 1e-3)", kAbsolute, 5e-17},
    {"plan", "plan asn", "plan_measures.csv", kUlps, 250},
    {"plan", "plan asn_curtailed", "plan_measures.csv", kUlps, 250},
    {"plan", "plan ati", "plan_measures.csv", kUlps, 800},
    // Each root is solved to a bracket of 1e-13 of p (450 ulps); the
    // requirement is 1e-10 relative.
    {"plan", "quality_at_acceptance p", "plan_risk_points.csv", kUlps, 400},
    {"plan", "average_outgoing_quality_limit p", "plan_maxima.csv (aoql)", kUlps, 300},
    {"plan", "average_outgoing_quality_limit value", "plan_maxima.csv (aoql)", kUlps, 120},
    // In closed form from log_gamma.
    {"plan", "largest_average_sample_number p", "plan_maxima.csv (asn_max)", kUlps, 4},
    {"plan", "largest_average_sample_number value", "plan_maxima.csv (asn_max)", kUlps, 250},
};
// clang-format on

}  // namespace

const Bound* bound_of(const std::string& family, const Row& row) {
  for (const auto& b : kBounds)
    if (family == b.family && row.routine() == b.routine && row.set() == b.set) return &b;
  return nullptr;
}

std::vector<std::string> bound_failures(const std::string& family, const std::vector<Row>& rows) {
  std::vector<std::string> failures;
  for (const auto& row : rows) {
    const std::string name = row.routine() + " over " + row.set();
    const Bound* b = bound_of(family, row);
    if (b == nullptr) {
      failures.push_back(name + ": no bound in tools/accuracy/bounds.cpp");
      continue;
    }
    if (row.points() == 0) {
      failures.push_back(name + ": no points");
      continue;
    }
    const long double max = row.max(b->measure);
    // (written so that a NaN maximum fails too)
    if (!(max <= b->bound))
      failures.push_back(name + ": largest error " + figure(max) + " " + measure_name(b->measure) +
                         " above the bound " + figure(b->bound) + ", at " + row.worst(b->measure));
  }
  for (const auto& b : kBounds) {
    if (family != b.family) continue;
    bool measured = false;
    for (const auto& row : rows) measured |= row.routine() == b.routine && row.set() == b.set;
    if (!measured)
      failures.push_back(std::string(b.routine) + " over " + b.set +
                         ": bound without a measured row");
  }
  return failures;
}

}  // namespace accuracy
