// The log-gamma family in extended precision.
#include "kernels/log_gamma.hpp"

#include "kernels/constants.hpp"
#include "kernels/exponential.hpp"
#include "kernels/polynomial.hpp"
#include "kernels/x87.hpp"

namespace vorlanx {

namespace {

// 2^-53 and two units in the last place: x counts as 1, 2 or a half-integer.
constexpr double kEqualityTolerance = 0x1.0000000000002p-53;
constexpr double kMinusLogGammaThreeHalves = 0.12078223763524522;
// From this smaller shape on (with the larger at least 15), log_beta
// compares its form in double with the ratio form: below it the form in
// double keeps within the bound of a logarithm (it first leaves it near
// q = 1100, with p up to 1.5 q, in 200000 random pairs).
constexpr double kBothLarge = 512.0;
// The library's bound on a logarithm: 1e-12 absolute, or 4 ulps.
constexpr long double kLogBound = 1e-12L;

// ln Gamma(1 + w) = w N1(w) / D1(w) on 0 <= w < 0.5, a rational fit of
// degree 6/6 (the constant term -gamma): with these doubles within 1.4e-17
// relative (mpmath); highest power first.
constexpr double kN1[] = {0.002126546376940967, 0.05692342633165193, 0.36252537533106266,
                          0.7494577256954738,   0.2079812846119617,  -0.8017986934675778,
                          -0.5772156649015329};
constexpr double kD1[] = {0.0005124543681927987,
                          0.026724016735058816,
                          0.31469269123782706,
                          1.4276752135116328,
                          2.9550965510668346,
                          2.8139668163177345,
                          1.0};
// ln Gamma(2 + v) = v N2(v) / D2(v) on -0.5 <= v <= 0, the same kind of fit
// (constant term 1 - gamma): within 1e-16 relative, the worst at v = -0.5.
constexpr double kN2[] = {9.627912858833401e-05, 0.004410493669232917, 0.05678875296955259,
                          0.3098673634213962,    0.8058203645027399,   0.9712118746069075,
                          0.42278433509846713};
constexpr double kD2[] = {2.1326962979603636e-05,
                          0.0016767266689027731,
                          0.03194668377437606,
                          0.24611091348667924,
                          0.8949255863507323,
                          1.5344580849517535,
                          1.0};

// ln(1 + x) = 2 artanh(u/2) with u = x / (1 + x/2): u + u^3/12 + ..., the
// tail as a rational term in u^2, u (q0 + q1 u^2) / (1 + q2 u^2) times u^2,
// fitted on |x| <= 1/32: within 2.3e-18 relative with these doubles.
constexpr double kQ0 = 0.08333333333333427;
constexpr double kQ1 = -0.0023812878804825234;
constexpr double kQ2 = -0.178575454351365;

// At and below this magnitude 1/x lies beyond the double range.
constexpr double kLargestUninvertible = 0x1p-1024;

// Stirling's series y (c1 + y^2 (c2 + ...)), y = 1/x, the final factor y
// rounded to double; for |x| > 2^-1024, where 1/x is a finite double.
long double stirling_remainder(double x) {
  const long double y = 1.0L / x;
  const long double y2 = y * y;
  return static_cast<double>(y) * horner(kStirlingSeries, y2);
}

}  // namespace

long double log_gamma_correction(double x) {
  // 1/x beyond the double range (x = 0 included): the series' limit, -inf
  // as x falls to +0 and +inf as it rises to -0.
  if (__builtin_fabs(x) <= kLargestUninvertible) return __builtin_copysignl(__builtin_infl(), -x);
  return stirling_remainder(x);
}

namespace {

// stirling_remainder(x) for x >= 15, from the memo where it holds x.
long double remembered_remainder(double x, StirlingMemo* memo) {
  if (memo == nullptr) return stirling_remainder(x);
  if (bits_of(memo->x) != bits_of(x)) {
    memo->correction = stirling_remainder(x);
    memo->x = x;
  }
  return memo->correction;
}

}  // namespace

long double log_gamma(double x, StirlingMemo* memo) {
  if (!(x > 0)) return kLogGammaFailure;
  if (__builtin_fabs(x - 1.0) < kEqualityTolerance || __builtin_fabs(x - 2.0) < kEqualityTolerance)
    return 0.0L;
  if (x >= kStirlingShape) {
    if (!is_finite(x)) return x;  // ln Gamma(+inf) = +inf
    // The remainder first, for the same reason.
    const long double remainder = remembered_remainder(x, memo);
    return (x - 0.5L) * x87::natural_log(x) - x + kLogSqrtTwoPi + remainder;
  }
  // Gamma(x) = h Gamma(z) with z in [1, 2]: at most 13 steps below 15.
  long double h = 1.0L, z = x;
  while (z < 1.0L) {
    h = h / z;
    z = z + 1.0L;
  }
  while (z > 2.0L) {
    z = z - 1.0L;
    h = h * z;
  }
  // x < 15 truncated toward zero by the SSE2 conversion, which needs no
  // change of the x87 control word.
  const int32_t t = static_cast<int32_t>(x);
  if (__builtin_fabs(static_cast<double>(x - t - 0.5L)) < kEqualityTolerance) {
    return x87::natural_log(h) - kMinusLogGammaThreeHalves;  // half-integer: z = 1.5
  }
  // z = 2 (x an integer from 3 on): ln Gamma(2) = 0 and the result is ln h,
  // as v N2(v) / D2(v) + ln h would give it with v = +0.
  if (z == 2.0L) return x87::natural_log(h);
  // ln Gamma(z) before ln h: the logarithm's microcode holds up every later
  // instruction, while the rational function, issued before it, goes on.
  long double log_gamma_z;
  if (z < 1.5L) {
    log_gamma_z = log_gamma_one_plus(z - 1.0L);
  } else {
    const long double v = z - 2.0L;
    log_gamma_z = v * horner(kN2, v) / horner(kD2, v);
  }
  return log_gamma_z + x87::natural_log(h);
}

long double log_gamma_one_plus(long double w) { return w * horner(kN1, w) / horner(kD1, w); }

long double log_one_plus(double x) {
  if (__builtin_fabs(x) > kLogOnePlusSeriesBound) {
    // Outside the logarithm's domain the values are fixed here, so that no
    // exception is raised: ln 0 = -inf, below -1 NaN.
    if (x <= -1.0) return x == -1.0 ? -__builtin_infl() : __builtin_nanl("");
    return x87::natural_log(1.0L + x);
  }
  const long double u = x / (1.0L + x * 0.5L);
  const long double u2 = u * u;
  const double ud = static_cast<double>(u);
  return ud + u2 * ud * (kQ0 + kQ1 * u2) / (1.0L + kQ2 * u2);
}

namespace {

// The first sum of the large-parameter form of ln B(p, q), p >= q,
//   T = (s - 0.5) ln(1 - q/s) - q ln p + q,
// with s = p + q a finite double, in extended precision. It lies below 0.
long double large_parameter_sum(double p, double q, double s) {
  return (s - 0.5L) * log_one_plus(-q / s) - q * x87::natural_log(p) + q;
}

// Whether the large-parameter form in double holds for p >= 15: s = p + q
// and T (computed when s is finite) inside the double range. It fails where
// p + q overflows (an infinite p included) and from a smaller shape of
// about 2.5e305 on, where T would round to -inf.
bool double_form_holds(double s, long double t) {
  return is_finite(s) && __builtin_isgreater(t, -kDoubleOverflowThreshold);
}

// Stirling's series for ln Gamma(p) + ln Gamma(q) - ln Gamma(s), s = p + q,
// with its large terms taken as logarithms of ratios, without the
// remainders:
//   (p - 0.5) ln(p/s) + (q - 0.5) ln(q/s) - 0.5 ln s + ln sqrt(2 pi),
// in extended precision, from ln(p/s) as the caller forms it (s an
// extended value, which may exceed DBL_MAX).
long double stirling_ratio_terms(double p, double q, long double s, long double log_p_over_s) {
  return (p - 0.5L) * log_p_over_s + (q - 0.5L) * x87::natural_log(q / s) -
         0.5L * x87::natural_log(s) + kLogSqrtTwoPi;
}

// ln B(p, q), p >= q, for the shapes beyond the double form: the ratio
// terms, where s = p + q may exceed DBL_MAX; ln(p/s) = ln(1 - q/s) by
// log_one_plus, which keeps its digits where q is far below p. Stirling's
// remainders (1/(12 q) and less, below 4e-306 here) lie far below the
// result's last digit. -inf for an infinite p.
long double log_beta_of_huge_shapes(double p, double q) {
  if (!is_finite(p)) return -__builtin_infl();
  const long double s = p + static_cast<long double>(q);
  return stirling_ratio_terms(p, q, s, log_one_plus(static_cast<double>(-(q / s))));
}

// ln B(p, q), p >= q >= 15 with p + q a finite double: the ratio terms
// and Stirling's remainders R(p) + R(q) - R(s), each term of about the
// result's size; ln(p/s) = -ln(1 + t), t = q/p, as log_one_plus of t
// rounded to double with the first-order correction for the rest of t,
// (t - t_d)/(1 + t_d), so that it keeps its relative accuracy for every
// ratio. Within about 0.01 ulp of ln B. Kept out of line: inlined into
// log_beta it costs every call about 4 % of ZELD's small plans.
__attribute__((noinline)) long double log_beta_by_ratios(double p, double q,
                                                         long double remainder_of_s) {
  const long double t = q / static_cast<long double>(p);
  const double t_rounded = static_cast<double>(t);
  const long double log_one_plus_t = log_one_plus(t_rounded) + (t - t_rounded) / (1 + t_rounded);
  return stirling_ratio_terms(p, q, p + static_cast<long double>(q), -log_one_plus_t) +
         stirling_remainder(p) + stirling_remainder(q) - remainder_of_s;
}

// The bound of a logarithm: max(1e-12, 4 ulps of the double nearest to v).
long double log_bound(long double v) {
  int32_t exponent;
  split_exponent(static_cast<double>(v), &exponent);
  const long double four_ulps = x87::scale(1.0L, exponent - 51);
  return four_ulps > kLogBound ? four_ulps : kLogBound;
}

}  // namespace

bool log_beta_in_extended_form(double a, double b) {
  const double p = a > b ? a : b;
  const double q = a > b ? b : a;
  const double s = p + q;
  if (!(q > 0) || !(p >= kStirlingShape)) return false;
  return !double_form_holds(s, is_finite(s) ? large_parameter_sum(p, q, s) : 0.0L);
}

// Kept out of line: inlined into incomplete_beta, its extended values and
// the caller's share the eight-register stack, and the spills cost about a
// tenth of an evaluation of ZELD.
__attribute__((noinline)) long double log_beta(double a, double b, StirlingMemo* memo) {
  if (!(a > 0) || !(b > 0)) return kLogBetaFailure;
  const double p = a > b ? a : b;
  const double q = a > b ? b : a;
  const double s = p + q;
  if (p < kStirlingShape) {
    const double sum = static_cast<double>(log_gamma(p) + log_gamma(q));
    return sum - log_gamma(s, memo);
  }
  // Large p: ln Gamma(q) + the Stirling remainders, with the large terms of
  // ln Gamma(p) - ln Gamma(p + q) cancelled analytically, in double where
  // that form holds.
  if (!is_finite(s)) return log_beta_of_huge_shapes(p, q);
  const long double t_extended = large_parameter_sum(p, q, s);
  if (!double_form_holds(s, t_extended)) return log_beta_of_huge_shapes(p, q);
  const double t = static_cast<double>(t_extended);
  const double with_q = static_cast<double>(t + log_gamma(q));
  const double with_p = static_cast<double>(with_q + stirling_remainder(p));
  const long double remainder_of_s = remembered_remainder(s, memo);
  const long double form = with_p - remainder_of_s;
  // Both shapes large: the form in double rounds its terms, q ln p and
  // ln Gamma(q), which exceed ln B by up to a factor ln p; where it
  // differs from the ratio form by more than the bound of a logarithm,
  // the ratio form.
  if (q < kBothLarge) return form;
  const long double by_ratios = log_beta_by_ratios(p, q, remainder_of_s);
  return __builtin_fabsl(form - by_ratios) > log_bound(by_ratios) ? by_ratios : form;
}

}  // namespace vorlanx
