// e^x, x^y, the base-2 exponent split and the truncating float-to-integer
// conversion, built on the x87 primitives. Results are extended values.
// Accuracy: docs/accuracy.md (the rows of exponential.csv and power.csv);
// the error is that of t = x log2(e) (or y log2 x) in extended precision,
// 2^-64 |t| relative in the result.
//
// Not re-entrant: power's domain-error record is module-static.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernels/double_bits.hpp"
#include "kernels/x87.hpp"
#include "module/host_records.hpp"

namespace vorlanx {

// floor(t) for an extended t: t rounded to an integer under the current
// rounding control, less one where that rounded up. The same value and the
// same exception flags (precision, where t is not an integer) as rounding
// under round-down, under any control word, which stays as it is: a load of
// the control word costs a pair of loads even where it changes only the
// rounding field, and can take the unit's slow path of several hundred
// cycles. An infinity or a NaN passes on.
inline long double floor_extended(long double t) {
  const long double r = x87::round_to_integer(t);
  const long double below = r - 1.0L;
  return __builtin_isgreater(r, t) ? below : r;
}

// e^x = 2^t with t = x*log2(e): n = floor(t) (floor_extended), f = t - n in
// [0, 1), result ((2^f - 1) + 1) * 2^n.
// Beyond the extended range (t >= 16384, x from about 11356.52 on) the
// result is +inf, given by a range test rather than an overflowing scaling;
// below it the scaling underflows to 0. A value beyond the double range
// stays finite until a caller rounds it to double. exponential(0) = 1
// exactly; e^-inf = 0, e^inf = inf, a NaN gives NaN.
long double exponential(double x);

// e^y for an extended y inside the double range: e^y0 (1 + y1), y0 = y
// rounded to double and y1 = y - y0 the rest, whose square (below
// 2^-106 y^2) e^y1 = 1 + y1 leaves out.
inline long double exponential_of_extended(long double y) {
  const double y0 = static_cast<double>(y);
  return exponential(y0) * (1.0L + (y - y0));
}

// e^y - 1 = 2^(y log2 e) - 1 by the unit's f2xm1, to extended precision
// for |y| <= ln 2 (the instruction's range |y log2 e| <= 1), however small y.
inline long double exponential_minus_one(long double y) {
  return x87::two_to_minus_one(y * x87::log2_e());
}

// 1 - e^y for y <= 0 to extended precision: -(e^y - 1) from -ln 2 on, where
// the two nearly cancel, 1 - e^y below. y within the double range.
inline long double one_minus_exponential(long double y) {
  constexpr long double kMinusLn2 = -0.6931471805599453094L;
  if (y >= kMinusLn2) return -exponential_minus_one(y);
  return 1.0L - exponential_of_extended(y);
}

// x^y. Positive x: t = y*log2(x), 2^t directly when |t| < 1, otherwise as in
// exponential (+inf from t >= 16384 on). Negative x: y must be an integer in
// the int32 range, the sign follows its parity. Zero x: +0 for y > 0. Domain
// errors (negative x with any other y, zero x with y <= 0 or NaN, 0^0
// included) go to host_math_error with the math error record, and power has
// no result of its own for them. Non-finite operands take the limits of
// 2^(y log2|x|): |x|^(+-inf) is +inf or +0 by whether |x| > 1 and y > 0
// agree, inf^y is +inf for y > 0 and +0 for y < 0, 1^(+-inf) and inf^0 are
// NaN, a NaN x or y gives NaN (a NaN y with x <= 0 is a domain error).
long double power(double x, double y);

// x = m * 2^e with 0.5 <= |m| < 1 (sign of x); x = 0 gives m = x, e = 0.
// Exact, subnormal doubles included. A normal double is split by its
// exponent field; zero, subnormals and non-finite values go to the unit's
// exponent extraction (split_exponent_extracted).
long double split_exponent_extracted(double x, int32_t* e);
inline long double split_exponent(double x, int32_t* e) {
  uint64_t bits = bits_of(x);
  const int32_t biased = static_cast<int32_t>(bits >> 52) & 0x7FF;
  if (biased == 0 || biased == 0x7FF) return split_exponent_extracted(x, e);
  *e = biased - 1022;
  return double_from_bits((bits & ~kDoubleExponentMask) | (uint64_t{1022} << 52));
}

// x truncated toward zero, as an int32, converted with the rounding field
// of the caller's control word set to toward-zero (the caller's word is
// restored at once). Out of range it saturates to INT32_MAX or INT32_MIN (a
// NaN gives INT32_MIN), so the conversion never raises an exception, even
// with the invalid-operation trap enabled.
int32_t truncate_to_int32(long double x);

// The record of power's domain errors (module-static).
extern MathErrorRecord math_error_record;

}  // namespace vorlanx
