// The beta density's logarithm: the direct form's error test and the
// saddle-point form.
#include "kernels/beta_density.hpp"

#include <cstdint>

#include "kernels/constants.hpp"
#include "kernels/double_bits.hpp"
#include "kernels/log_gamma.hpp"
#include "kernels/x87.hpp"

namespace vorlanx {

namespace {

// The direct form's error bound per unit size of its terms, and where the
// form holds: an error bound within kDirectError.
constexpr long double kDirectErrorPerSize = 0x1p-51L;
constexpr long double kDirectError = 0x1p-40L;
// The saddle-point form's error bound: per unit size of its terms, which
// exceed |L| by at most kSaddleTermsBeyondValue.
constexpr long double kSaddleErrorPerSize = 0x1p-60L;
constexpr long double kSaddleTermsBeyondValue = 4096.0L;

// Loader's series for the deviance where |d| < (u + m) / 10, so that
// v^2 < 1/100: twelve terms take it below 2^-64 of the first.
constexpr long double kSeriesRatio = 0.1L;
constexpr int kSeriesTerms = 12;

// The low 21 bits of a double's significand: clearing them leaves a head
// of at most 32 significant bits, and the rest, at most 21 bits, is exact
// as a double. The products of two heads, of a head and a rest and of two
// rests have at most 64, 53 and 42 bits: each is exact in extended.
constexpr uint64_t kTailBits = (uint64_t{1} << 21) - 1;

double head_of(double v) { return double_from_bits(bits_of(v) & ~kTailBits); }

// p q = hi + lo exactly, for finite doubles (Dekker's product with the
// split above): hi is p q rounded to extended, and the parts of
// p q - hi come out exact in the order given (each partial sum has at most
// 64 significant bits).
struct ExactProduct {
  long double hi, lo;
};
ExactProduct exact_product(double p, double q) {
  const double p1 = head_of(p), p2 = p - p1;
  const double q1 = head_of(q), q2 = q - q1;
  const long double hi = static_cast<long double>(p) * q;
  const long double lo = ((static_cast<long double>(p1) * q1 - hi) +
                          static_cast<long double>(p1) * q2 + static_cast<long double>(p2) * q1) +
                         static_cast<long double>(p2) * q2;
  return {hi, lo};
}

// d = a (1 - x) - b x = a - (a + b) x. 1 - x = y + y_rest exactly, y the
// double 1 - x and y_rest its rounding error (Fast2Sum: 1 - y is exact for
// y >= 1/2, and so is the small difference of the two nearby doubles
// 1 - y and x). The two large products cancel exactly where they lie
// within a factor 2 of each other (Sterbenz), so that d keeps its digits
// wherever x lies near the mean.
long double mean_offset(double x, double a, double b) {
  const double y = 1.0 - x;
  const double y_rest = (1.0 - y) - x;
  const ExactProduct ay = exact_product(a, y);
  const ExactProduct bx = exact_product(b, x);
  return (ay.hi - bx.hi) + ((ay.lo - bx.lo) + static_cast<long double>(a) * y_rest);
}

// D(u, m) = u ln(u / m) + m - u for u > 0 with d = u - m given.
long double deviance(double u, long double d, long double m) {
  const long double sum = 2.0L * u - d;  // u + m
  if (__builtin_fabsl(d) < kSeriesRatio * sum) {
    const long double v = d / sum;
    const long double v2 = v * v;
    long double term = 2.0L * u * v;
    long double series = d * v;
    for (int j = 1; j <= kSeriesTerms; ++j) {
      term *= v2;
      const long double next = series + term / (2 * j + 1);
      if (next == series) break;
      series = next;
    }
    return series;
  }
  return u * x87::natural_log(u / m) - d;
}

// Stirling's remainder delta(z) = ln Gamma(z) - [(z - 1/2) ln z - z + ln sqrt(2 pi)].
long double stirling_remainder_of(double z) {
  if (z >= kStirlingShape) return log_gamma_correction(z);
  return log_gamma(z) - ((z - 0.5L) * x87::natural_log(z) - z + kLogSqrtTwoPi);
}

// delta(s) for s = a + b in extended, which may exceed DBL_MAX: there the
// remainder, about 1 / (12 s), lies below 2^-1000.
long double stirling_remainder_of_sum(long double s) {
  if (!__builtin_isless(s, kLargestDouble)) return 0.0L;
  return stirling_remainder_of(static_cast<double>(s));
}

// ln p < (E + 1) ln 2 for 2^E <= p < 2^(E + 1), p >= 1 a finite double.
long double log_bound(double p) {
  const int32_t exponent = static_cast<int32_t>(bits_of(p) >> 52) - 1023;
  return (exponent + 1) * static_cast<long double>(kLn2);
}

}  // namespace

BetaPoint beta_point(double x) {
  // Quiet comparisons: x may be a NaN.
  if (!__builtin_isgreater(x, 0.0) || !__builtin_isless(x, 1.0)) return {x, 0.0L, 0.0L};
  return {x, x87::natural_log(x), log_one_plus(-x)};
}

long double direct_log_density_error(double a, double b, long double terms) {
  const double p = a > b ? a : b;
  const double q = a > b ? b : a;
  const long double size = p < kStirlingShape ? terms : terms + q * (log_bound(p) + 1.0L);
  return kDirectErrorPerSize * size;
}

bool direct_log_density_holds(long double error) {
  // (written so that a NaN error fails)
  return error <= kDirectError;
}

long double saddle_point_error(long double log_density) {
  return kSaddleErrorPerSize * (__builtin_fabsl(log_density) + kSaddleTermsBeyondValue);
}

// Kept out of line, as the series and the extended fraction are: inlined
// into incomplete_beta, their code and extended values crowd the hot path
// of the fraction, which ZELD's small plans take (about 7 % of their time).
__attribute__((noinline)) long double saddle_point_log_density(const BetaPoint& point, double a,
                                                               double b) {
  const double x = point.x;
  const long double s = static_cast<long double>(a) + b;
  const long double d = mean_offset(x, a, b);
  const long double deviances = deviance(a, d, s * x) + deviance(b, -d, s * (1.0L - x));
  const long double remainders =
      stirling_remainder_of_sum(s) - stirling_remainder_of(a) - stirling_remainder_of(b);
  const long double log_scale =
      0.5L * x87::natural_log(static_cast<long double>(a) * b / s) - kLogSqrtTwoPi;
  return (log_scale - deviances) + remainders - point.log_x - point.log_one_minus_x;
}

}  // namespace vorlanx
