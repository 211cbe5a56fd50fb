// e^x, x^y, the exponent split and the truncating conversion.
#include "kernels/exponential.hpp"

#include "kernels/x87.hpp"
#include "module/host_services.hpp"

namespace vorlanx {

namespace {

// The record's initial result value, 1.797693e308, as the host expects
// its bits (one unit above the double nearest to that decimal).
constexpr double kRecordResultValue = __builtin_bit_cast(double, 0x7FEFFFFFD7B96099ull);

constexpr double kInt32Low = -2147483648.0;
constexpr double kInt32High = 2147483647.0;

// From 2^16384 on a value lies beyond the extended range.
constexpr long double kExtendedOverflowExponent = 16384.0L;

// 2^t for any finite t: n = floor(t), f = t - n in [0, 1),
// ((2^f - 1) + 1) * 2^n. From t = 16384 on the scaling would overflow: +inf
// instead (a quiet comparison, since t may be a NaN, which passes on).
long double two_to(long double t) {
  if (__builtin_isgreaterequal(t, kExtendedOverflowExponent)) return __builtin_infl();
  const long double n = floor_extended(t);
  return x87::scale(x87::two_to_minus_one(t - n) + 1.0L, n);
}

// m^y for m > 0 with m or y not finite, as the limits of 2^(y log2 m): a NaN
// exponent gives NaN; 1^(+-inf) and inf^0 have no limit (NaN); otherwise the
// power grows to +inf where m > 1 and y > 0 or m < 1 and y < 0, and falls
// to +0 where the signs disagree.
long double power_beyond_finite(double magnitude, double y) {
  if (__builtin_isnan(y)) return y;
  if (magnitude == 1.0 || y == 0.0) return __builtin_nanl("");
  return (magnitude > 1.0) == (y > 0.0) ? __builtin_infl() : 0.0L;
}

// m^y for m = |x| > 0: 2^t with t = y*log2(m); |t| < 1 needs no scaling.
long double magnitude_power(double magnitude, double y) {
  // fyl2x would be invalid for 0 * inf and the reduction for inf - inf.
  if (!is_finite(magnitude) || !is_finite(y)) return power_beyond_finite(magnitude, y);
  const long double t = x87::y_log2_x(y, magnitude);
  if (t > -1.0L && t < 1.0L) return x87::two_to_minus_one(t) + 1.0L;
  return two_to(t);
}

long double domain_error(double x, double y) {
  math_error_record.kind = kMathErrorDomain;
  math_error_record.operand_1 = y;
  math_error_record.operand_2 = x;
  host_math_error(&math_error_record);
  // The host does not return here; should it, the call has no value.
  return __builtin_nanl("");
}

}  // namespace

MathErrorRecord math_error_record = {0, "POW", 0.0, 0.0, kRecordResultValue};

long double exponential(double x) {
  const long double t = x * x87::log2_e();
  // e^-inf = 0: the log-scale routines pass the logarithm of a zero tail as
  // -inf, where t - floor(t) would be inf - inf. Tested on t, on the unit
  // (a quiet comparison: t may be a NaN); e^inf = inf is two_to's range test.
  if (__builtin_isless(t, -__LDBL_MAX__)) return 0.0L;
  return two_to(t);
}

long double power(double x, double y) {
  if (x > 0) return magnitude_power(x, y);
  if (x < 0) {
    // Only an integral exponent in the int32 range gives a real power.
    if (!(y >= kInt32Low && y <= kInt32High)) return domain_error(x, y);
    const int32_t k = x87::store_int32(y);
    if (k != y) return domain_error(x, y);
    const long double m = magnitude_power(-x, y);
    return (k & 1) ? -m : m;
  }
  if (x == 0 && y > 0) return 0.0L;
  if (x == 0) return domain_error(x, y);
  return x;  // NaN base: no caller passes one
}

long double split_exponent_extracted(double x, int32_t* e) {
  if (x == 0 || !is_finite(x)) {
    *e = 0;
    return x;
  }
  const x87::Extracted parts = x87::extract(x);
  // The exponent is an exact integer: it converts the same under any
  // rounding control, so the control word stays as it is.
  *e = x87::store_int32(parts.exponent) + 1;
  return parts.significand * 0.5L;
}

int32_t truncate_to_int32(long double x) {
  // Quiet comparisons: a NaN must not raise invalid under a trapping word.
  if (!__builtin_isgreater(x, kInt32Low - 1.0L)) return INT32_MIN;  // also NaN
  if (!__builtin_isless(x, kInt32High + 1.0L)) return INT32_MAX;
  // The caller's word with the rounding field set to toward-zero: after
  // the range check the conversion cannot raise, and leaving the exception
  // masks alone avoids the slow path that a change of masks takes in fldcw.
  const uint16_t saved = x87::store_control_word();
  return x87::store_int32_under(x, saved | x87::kRoundingMask, saved);
}

}  // namespace vorlanx
