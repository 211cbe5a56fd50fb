// The power series of the incomplete beta function for a small first shape.
#include "kernels/beta_series.hpp"

#include "kernels/exponential.hpp"
#include "kernels/log_gamma.hpp"
#include "kernels/x87.hpp"

namespace vorlanx {

namespace {

constexpr double kLargestShape = 0.5;  // log_gamma_one_plus's range
constexpr double kLargestPoint = 0.5;
constexpr int kSeriesTerms = 300;
// The series stops once a term is below this fraction of the sum.
constexpr long double kNegligibleTerm = 0x1p-66L;

// ln(1 + r) for an r > -1 formed in extended precision, which may lie below
// the double range: r (1 - r (1/2 - r/3)) for |r| below 2^-30 (the rest,
// r^4/4, below 2^-120 |r|), else log_one_plus of r rounded to double (2^-53
// of r) or, beyond its series bound, ln(1 + r) in extended.
long double log_one_plus_extended(long double r) {
  const long double magnitude = __builtin_fabsl(r);
  if (magnitude < 0x1p-30L) return r * (1.0L - r * (0.5L - r / 3.0L));
  if (magnitude <= kLogOnePlusSeriesBound) return log_one_plus(static_cast<double>(r));
  return x87::natural_log(1.0L + r);
}

// delta(q + p) - delta(q) for q >= 15 and 0 < p < 1/2, with delta the
// Stirling remainder: sum of c_k q^(1-2k) ((1 + p/q)^(1-2k) - 1) (c_k from
// kStirlingSeries, which holds them from c6 down), each
// difference as e^((1 - 2k) ln(1 + p/q)) - 1 (the exponent within ln 2).
long double remainder_difference(double q, double p) {
  const long double log_ratio = log_one_plus_extended(static_cast<long double>(p) / q);
  const long double inverse_square = 1.0L / (static_cast<long double>(q) * q);
  long double power = 1.0L / q;  // q^(1-2k)
  long double sum = 0.0L;
  constexpr int kTerms = sizeof(kStirlingSeries) / sizeof(kStirlingSeries[0]);
  for (int k = 1; k <= kTerms; ++k) {
    sum += kStirlingSeries[kTerms - k] * power * exponential_minus_one((1 - 2 * k) * log_ratio);
    power *= inverse_square;
  }
  return sum;
}

// ln Gamma(q + p) - ln Gamma(q) for 0 < p < 1/2, q > 0.
long double log_gamma_difference(double p, double q) {
  long double shift_terms = 0.0L;
  double shifted = q;
  for (int i = 0; shifted < kStirlingShape; ++i) {
    shift_terms += log_one_plus_extended(static_cast<long double>(p) / shifted);
    shifted = q + (i + 1);
  }
  const long double stirling =
      (shifted - 0.5L) * log_one_plus_extended(static_cast<long double>(p) / shifted) +
      p * x87::natural_log(static_cast<long double>(shifted) + p) - p +
      remainder_difference(shifted, p);
  return stirling - shift_terms;
}

}  // namespace

bool small_shape_series_applies(double z, double p, double q) {
  return p > 0.0 && p < kLargestShape && z > 0.0 && z <= kLargestPoint && q > 0.0 && q * z <= 1.0;
}

// Kept out of line (see saddle_point_log_density).
__attribute__((noinline)) bool small_shape_log_tail(double z, long double log_z, double p, double q,
                                                    long double* log_tail) {
  long double c = (1.0L - q) * z;
  long double sum = c / (p + 1.0L);
  bool settled = false;
  for (int j = 1; j < kSeriesTerms; ++j) {
    c *= (j + 1 - static_cast<long double>(q)) * z / (j + 1);
    const long double term = c / (p + (j + 1));
    sum += term;
    if (__builtin_fabsl(term) <= kNegligibleTerm * __builtin_fabsl(sum)) {
      settled = true;
      break;
    }
  }
  if (!settled) return false;
  const long double log_k = log_gamma_difference(p, q) - log_gamma_one_plus(p);
  *log_tail = p * log_z + log_k + log_one_plus_extended(p * sum);
  return true;
}

}  // namespace vorlanx
