// Extended values rounded to double where they may lie beyond the double
// range, and operations without a value. Storing a value beyond the range
// raises overflow, and an invalid operation raises invalid, both traps under
// a host's strict control word; a quiet range test comes first, and the
// helpers give the value the unit gives with its exceptions masked (an
// infinity, the default NaN).
#pragma once

#include "kernels/constants.hpp"
#include "kernels/double_bits.hpp"
#include "kernels/exponential.hpp"

namespace vorlanx {

// e^x for x above this lies beyond the double range (ln 2^1024 = 709.7827...).
constexpr double kExponentBeyondDouble = 709.79;
// e^x for x below this rounds to 0 in double (below half the least
// subnormal, e^-745.13).
constexpr double kExponentBelowDouble = -746.0;

// v, or +-inf where v rounded to double would overflow (from
// kDoubleOverflowThreshold on); a NaN passes. The result stores to double
// without an exception.
inline long double overflow_to_infinity(long double v) {
  if (!__builtin_isgreaterequal(__builtin_fabsl(v), kDoubleOverflowThreshold)) return v;
  return __builtin_signbit(v) ? -__builtin_infl() : __builtin_infl();
}

// v rounded to double: +-inf where it rounds beyond DBL_MAX, NaN for NaN.
inline double rounded_to_double(long double v) { return overflow_to_infinity(v); }

// e^y rounded to double: +inf above kExponentBeyondDouble, +0 below
// kExponentBelowDouble, NaN for NaN; otherwise exponential(y), with y
// rounded to double first.
inline double exponential_as_double(long double y) {
  if (__builtin_isgreater(y, kExponentBeyondDouble)) return __builtin_inf();
  if (__builtin_isless(y, kExponentBelowDouble)) return 0.0;
  return rounded_to_double(exponential(static_cast<double>(y)));
}

// The NaN of an invalid operation (the x87 default NaN, negative and quiet).
inline double default_nan() { return double_from_bits(0xFFF8000000000000ull); }

}  // namespace vorlanx
