// Range tests of the normal-based routines: where an extended value is
// rounded to double, or an operation has no value, the result the x87 unit
// gives with its exceptions masked, without raising the exception (so that
// a caller's unmasked overflow and invalid-operation traps never fire).
#pragma once

#include "kernels/double_bits.hpp"

namespace vorlanx {

// Extended values of at least this magnitude round to +-inf in double (to
// nearest): halfway between the largest double, 2^1024 - 2^971, and 2^1024.
constexpr long double kDoubleOverflowThreshold = 0x1.fffffffffffff8p1023L;

// v, or +-inf where v rounded to double would overflow; a NaN passes. The
// result stores to double without an exception.
inline long double overflow_to_infinity(long double v) {
  if (!__builtin_isgreaterequal(__builtin_fabsl(v), kDoubleOverflowThreshold)) return v;
  return __builtin_signbit(v) ? -__builtin_infl() : __builtin_infl();
}

// The NaN of an invalid operation (the x87 default NaN, negative and quiet).
inline double default_nan() { return double_from_bits(0xFFF8000000000000ull); }

}  // namespace vorlanx
