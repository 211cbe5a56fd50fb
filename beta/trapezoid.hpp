// Trapezoidal quadrature with exponential substitution, over the whole line,
// a half line [a, inf) or an interval [a, b], optionally with scaled values
// so that integrals far outside the double range can be formed.
//
// The range is mapped onto the whole line and the trapezoidal rule is
// applied there (Takahasi and Mori, "Double exponential formulas for
// numerical integration", 1974, use the same idea with a doubly exponential
// map). A node is an integer k, 0 being the centre t_c, and a step h:
//
//   range kind        node                                  weight w
//   1  (-inf, inf)    x = t_c + k h                         1
//   2  [a, inf)       t = t_c e^(kh), x = a + t             t
//   3  [a, b]         t = t_c e^(kh), x = (a + b t)/(1 + t) t / (1 + t)^2, sum times b - a
//
// and the estimate at step h is h * sum_k w f(x). The first pass truncates
// each side adaptively where three consecutive terms are negligible; every
// later pass halves h, evaluates only the new midpoints over the same span
// and averages with the previous estimate.
//
// Scaled mode: the integrand stores f(x) / beta^k, k being the record's
// `exponent`, which the integrand may raise; the sums are rescaled by
// beta^(old k - new k) whenever it does, and the result is the integral in
// units of beta^exponent.
#pragma once

#include <cstdint>

namespace vorlanx {

// An integrand: stores f(x) (scaled, see above) into *value and returns 0;
// any other status ends the integration with failure.
using Integrand = int32_t (*)(double x, void* user, double* value);

// Range kinds and convergence tests.
constexpr int32_t kRangeWholeLine = 1;
constexpr int32_t kRangeHalfLine = 2;
constexpr int32_t kRangeInterval = 3;
constexpr int32_t kTestMixed = 0;     // |dE| < max(eps |E|, tolerance)
constexpr int32_t kTestRelative = 1;  // |dE| < eps |E|
// The value of `tight_mode` that selects eps = tolerance^(3/4) instead of
// tolerance^(1/2).
constexpr int32_t kTightMode = 1234567;

// The work record of one integration; the caller clears it, sets the inputs
// and reads the results.
struct QuadratureWork {
  double sum;                // running sum of the current sweep
  double tolerance;          // input: requested relative accuracy, > 0
  double tail_tolerance;     // tolerance * 0.33333333333333
  double last_term;          // the last term stored by trapezoid_term
  double reference;          // magnitude an end-of-range term is judged against
  double lower;              // input: a (kinds 2 and 3)
  double upper;              // input: b (kind 3)
  double width;              // b - a (kind 3)
  double estimate;           // current estimate; the result
  int32_t left_count;        // nodes of the left side
  int32_t right_count;       // nodes of the right side
  int32_t overflow;          // 1 once a running sum exceeded 2^512
  int32_t endpoint_status;   // input: status of a significant end-of-range term
  double centre;             // input: centre of the nodes, in x; converted by the first pass
  double initial_step;       // input: h0
  double step;               // current h
  double next_step;          // h / 2
  int32_t max_halvings;      // input: halving passes allowed
  int32_t halvings;          // passes done
  int32_t range_kind;        // input: 1, 2 or 3
  int32_t test_kind;         // input: 0 or 1
  double relative_change;    // output: |E - E'| / |E'| of the last pass
  double scale_base;         // input when scaled: beta
  double inv_log_base;       // 1 / ln beta
  int32_t sum_exponent;      // exponent in which `sum` and `estimate` are expressed
  int32_t exponent;          // current exponent; initial value from the caller
  int32_t log_scaled;        // input: nonzero selects scaled values
  void* user;                // input: handed to the integrand
  Integrand integrand;       // input
  int32_t evaluation_limit;  // input: per-side node limit, at least 32767
  int32_t absolute_test;     // input: scaled test kind 1 also accepts |E'| < tolerance
  int32_t tight_mode;        // input: kTightMode selects the tighter threshold
  double log_base;           // ln beta
};

// Integral of work->integrand over the range of work->range_kind.
// Domain: tolerance > 0, initial_step > 0, range kinds 1 to 3, test kinds 0
// and 1 (any other kind never converges); kind 3 needs a < b; scaled values
// need a finite scale_base > 0 other than 1.
// Returns 0 with *result = estimate (the integral, in units of
// scale_base^exponent when scaled) once two successive estimates agree: the
// change of E (the estimate, or log_beta |estimate| + exponent when scaled,
// a zero estimate counting as kLogZero) is below eps |E| (test 1, which with
// scaling and absolute_test also accepts |E| < tolerance), or below
// max(eps |E|, tolerance) (test 0), where eps = sqrt(tolerance), or
// tolerance^(3/4) in tight mode. In scaled mode the test is on the log: an
// integral of beta^E with |E| large is accepted at a relative change of
// about eps |E| ln beta.
// Returns 1, *result unwritten, at once for a tolerance or an initial step
// not above 0 (or NaN) and, when scaled, a scale_base outside the domain;
// otherwise on: an integrand status other than 0; a significant
// end-of-range term with a nonzero endpoint_status; a centre term below
// 1 / tolerance / DBL_MAX; a running sum or a substitution variable beyond
// 2^512 (a step whose e^h leaves the double range gives an infinite
// factor); a rescaling by beta^d with d ln beta >= 709.78; more than
// max_halvings passes; a side whose accumulated node count exceeds the
// limit (evaluation_limit, at least 32767; capped at 2^29 so that the
// counts stay inside int32).
// Accuracy: docs/accuracy.md (trapezoid_integrate over beta_quadrature.csv:
// a Gaussian on the line, e^-x on half lines, a polynomial and
// e^-x/(1 + x^2) on intervals, and in scaled mode Gamma(2001) ~ e^13206.5
// and e^-10000, at tolerance 1e-13).
int32_t trapezoid_integrate(QuadratureWork* work, double* result);

}  // namespace vorlanx
