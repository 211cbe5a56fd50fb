// The kernels under the strict host control word (invalid, zero-divide and
// overflow traps enabled) for every kind of argument an evaluation of ZELD
// hands them. A trap ends the test process with SIGFPE.
#include "tests/support/strict_control_word.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "host/host.hpp"
#include "kernels/error_function.hpp"
#include "kernels/exponential.hpp"
#include "kernels/incomplete_beta.hpp"
#include "kernels/log_gamma.hpp"
#include "kernels/x87.hpp"

namespace {

using testing_support::under_strict_control_word;

TEST(StrictControlWord, KernelsOverZeldArgumentsRaiseNoTrap) {
  const double fractions[] = {
      1e-300, 1e-12, 1e-6, 0.001, 0.02, 0.3, 0.5, 0.77, 0.999, 1 - 1e-12, std::nextafter(1.0, 0.0)};
  const double sizes[] = {1, 2, 5, 50, 1000, 65536, 1e6, 1e8, 2147483647.0};
  volatile long double sink = 0;
  int calls = 0;
  under_strict_control_word([&] {
    for (double p : fractions) {
      sink = vorlanx::log_one_plus(-p);
      for (double n : sizes) {
        sink = vorlanx::power(p, n);
        sink = vorlanx::log_gamma(n + 1.0);
        for (double k : {0.0, 1.0, n / 2, n - 1}) {
          if (!(k < n)) continue;
          double r, d;
          vorlanx::incomplete_beta(p, k + 1, n - k, &r, &d);
          sink = vorlanx::exponential(-(n * p));
          ++calls;
        }
      }
    }
    for (double x = -40; x <= 40; x += 0.37) {
      sink = vorlanx::error_function(x);
      sink = vorlanx::error_function_complement(x);
      sink = vorlanx::normal_cdf(x);
    }
  });
  EXPECT_GT(calls, 300);
  (void)sink;
}

}  // namespace
