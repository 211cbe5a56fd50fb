// Range tests of the normal-based routines: where an extended value is
// rounded to double, or an operation has no value, the result the x87 unit
// gives with its exceptions masked, without raising the exception (so that
// a caller's unmasked overflow and invalid-operation traps never fire).
#pragma once

#include "kernels/double_bits.hpp"
#include "kernels/exponential.hpp"

namespace vorlanx {

// v, or +-inf where v rounded to double would overflow (from
// kDoubleOverflowThreshold on); a NaN passes. The result stores to double
// without an exception.
inline long double overflow_to_infinity(long double v) {
  if (!__builtin_isgreaterequal(__builtin_fabsl(v), kDoubleOverflowThreshold)) return v;
  return __builtin_signbit(v) ? -__builtin_infl() : __builtin_infl();
}

// The NaN of an invalid operation (the x87 default NaN, negative and quiet).
inline double default_nan() { return double_from_bits(0xFFF8000000000000ull); }

}  // namespace vorlanx
