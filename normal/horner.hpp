// Horner's rule in extended precision over a coefficient table.
#pragma once

namespace vorlanx {

// c[0] x^(N-1) + c[1] x^(N-2) + ... + c[N-1]: coefficients highest power first.
template <int N>
long double horner(const long double (&c)[N], long double x) {
  long double r = c[0];
  for (int i = 1; i < N; ++i) r = r * x + c[i];
  return r;
}

}  // namespace vorlanx
