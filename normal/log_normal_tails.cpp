// Logarithms of the standard normal tails and density, and the Mills ratio.
#include "normal/log_normal_tails.hpp"

#include "kernels/constants.hpp"
#include "kernels/double_bits.hpp"
#include "kernels/double_range.hpp"
#include "kernels/error_function.hpp"
#include "kernels/exponential.hpp"
#include "kernels/log_gamma.hpp"
#include "kernels/x87.hpp"

namespace vorlanx {

namespace {

// From |x| = 5 on, the small tail comes from the continued fraction.
constexpr double kFractionThreshold = 5.0;
// Below x = -10, 1 - Phi(x) is 1 to double precision.
constexpr double kUpperTailIsOne = -10.0;
// Steps that may meet the test; one more is computed before giving up.
constexpr int kFractionSteps = 100;
// sqrt(2 pi) to the 64 bits of an extended value.
constexpr long double kSqrtTwoPi = 2.50662827463100050241576528481104525L;
// The low 27 bits of a double's significand: cleared, they leave a head
// whose square is exact in double.
constexpr uint64_t kLowBits = (uint64_t{1} << 27) - 1;

// 1/phi(x) = sqrt(2 pi) e^(x^2/2) for a finite x, with x^2/2 split exactly:
// x = h + l, h the leading 26 bits of x, so that h^2/2 is a double and the
// rest x^2/2 - h^2/2 = l (h + l/2) is exact in extended precision (l h has
// 53 bits, l^2 54); e^(h^2/2) e^(rest), each from exponential(), whose
// argument is then exact (the rest, below 4e-5, rounded to double costs
// 5e-21).
long double reciprocal_normal_density(double x) {
  const double head = double_from_bits(bits_of(x) & ~kLowBits);
  const double low = x - head;
  const double rest = static_cast<double>(low * (head + 0.5L * low));
  return kSqrtTwoPi * exponential(head * head * 0.5) * exponential(rest);
}

}  // namespace

int32_t log_normal_tails(double x, double* log_lower, double* log_upper, double* log_density) {
  // The small tail t is kept extended: the large tail's relative error is
  // t's absolute one, which t rounded to double would make ~5e-14 at t = -450.
  // From |x| = sqrt(2 DBL_MAX) on, the density's and the small tail's logs
  // lie below the double range: -inf.
  const long double density = overflow_to_infinity((-0.5L * x) * x - kLogSqrtTwoPi);
  *log_density = density;
  const double a = __builtin_fabs(x);
  long double small_tail;  // ln(1 - Phi(|x|))
  if (!(a >= kFractionThreshold)) {
    small_tail = x87::natural_log(0.5 * error_function_complement(a * kOneOverSqrtTwo));
  } else {
    double ratio;
    if (mills_ratio(a, &ratio) != 0) return 1;
    // The ratio is 0 only at |x| = inf. Where the density is within the
    // double range so is the sum (ln R > -746 is below half an ulp of it).
    small_tail = ratio > 0 ? x87::natural_log(ratio) + density : -__builtin_infl();
  }
  const double large_tail = log_one_minus_exp(small_tail);
  if (x > 0) {
    *log_upper = small_tail;
    *log_lower = large_tail;
  } else {
    *log_lower = small_tail;
    *log_upper = large_tail;
  }
  return 0;
}

int32_t mills_ratio(double x, double* ratio) {
  if (!(x >= kFractionThreshold)) {
    const double exponent = x * (x * 0.5) + kLogSqrtTwoPi;  // 1/phi(x) = e^exponent
    if (exponent > kExponentBeyondDouble) {                 // x below about -37.7
      *ratio = __builtin_inf();
      return 0;
    }
    // From x = -10 on, R = Phi(-x) / phi(x) with the exponent in double,
    // which costs up to 1.1e-16 x^2/2 relative (5.6e-15 at x = -10); below,
    // 1/phi(x) with the exponent split exactly, which the double exponent
    // would cost up to 7.8e-14 (x = -37.6).
    const long double r =
        x < kUpperTailIsOne ? reciprocal_normal_density(x) : normal_cdf(-x) * exponential(exponent);
    *ratio = rounded_to_double(r);
    return 0;
  }
  // Convergents A_k/B_k of u/(1+ s/(1+ 2s/(1+ ...))), s = u^2, with
  // A_k = A_{k-1} + k s A_{k-2} and B_k likewise.
  const long double u = 1.0L / x;
  const long double s = u * u;
  long double h = s;
  long double a0 = 0, a1 = u, b0 = 1, b1 = 1;
  long double previous = u, convergent;
  bool converged;
  int step = 0;
  do {
    ++step;
    const long double a = a1 + h * a0;
    const long double b = b1 + h * b0;
    convergent = a / b;
    long double change = convergent - previous;
    if (change < 0) change = -change;
    converged = change <= convergent * kFractionTolerance;
    h += s;
    a0 = a1;
    a1 = a;
    b0 = b1;
    b1 = b;
    previous = convergent;
  } while (!converged && step <= kFractionSteps);
  *ratio = convergent;
  return converged && step <= kFractionSteps ? 0 : 1;
}

}  // namespace vorlanx
