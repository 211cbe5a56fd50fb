// Horner's rule in extended precision over a coefficient table.
#pragma once

#include <cstddef>

namespace vorlanx {

// c[0] x^(N-1) + c[1] x^(N-2) + ... + c[N-1]: coefficients from the highest
// power down, as double or extended constants.
template <typename Coefficient, size_t N>
long double horner(const Coefficient (&c)[N], long double x) {
  long double r = c[0];
  for (size_t i = 1; i < N; ++i) r = r * x + c[i];
  return r;
}

}  // namespace vorlanx
