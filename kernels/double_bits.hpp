// The bit pattern of a double, read and written without passing the value
// through a floating-point register (so a signalling NaN stays as it is).
#pragma once

#include <cstdint>

namespace vorlanx {

constexpr uint64_t kDoubleExponentMask = 0x7FF0000000000000ull;

inline uint64_t bits_of(const double& x) {
  uint64_t bits;
  __builtin_memcpy(&bits, &x, sizeof bits);
  return bits;
}

inline double double_from_bits(uint64_t bits) {
  double x;
  __builtin_memcpy(&x, &bits, sizeof x);
  return x;
}

// Neither a NaN nor an infinity.
inline bool is_finite(const double& x) {
  return (bits_of(x) & kDoubleExponentMask) != kDoubleExponentMask;
}

}  // namespace vorlanx
