// Extended values rounded to double where they may lie beyond the double
// range. Storing such a value raises overflow, a trap under a host's strict
// control word, so a quiet range test comes before the store; the helpers
// give the value the store gives with overflow masked (an infinity).
#pragma once

#include "kernels/exponential.hpp"

namespace vorlanx {

// v rounded to double: +-inf where it rounds beyond DBL_MAX, NaN for NaN.
inline double rounded_to_double(long double v) {
  if (__builtin_isgreaterequal(__builtin_fabsl(v), kDoubleOverflowThreshold))
    return __builtin_signbit(v) ? -__builtin_inf() : __builtin_inf();
  return static_cast<double>(v);
}

// e^y rounded to double: +inf above 710 (e^709.79 is beyond DBL_MAX), +0
// below -746 (e^-746 is below half the least subnormal), NaN for NaN;
// otherwise exponential(y), with y rounded to double first.
inline double exponential_as_double(long double y) {
  constexpr long double kAboveDoubleRange = 710.0L;
  constexpr long double kBelowDoubleRange = -746.0L;
  if (__builtin_isgreater(y, kAboveDoubleRange)) return __builtin_inf();
  if (__builtin_isless(y, kBelowDoubleRange)) return 0.0;
  return rounded_to_double(exponential(static_cast<double>(y)));
}

}  // namespace vorlanx
