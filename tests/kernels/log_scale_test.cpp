// ln(1 - e^L) on the log scale.
#include "kernels/log_scale.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "tests/support/hostile.hpp"

namespace {

using hostile::exactly;
using hostile::kInf;
using hostile::kNaN;
using hostile::near;
using vorlanx::kLogZero;
using vorlanx::log_one_minus_exp;

// L at or above 0, up to +inf and extended values beyond the double range,
// gives kLogZero; L far below -746, down to -inf, gives 0; a NaN passes on.
// L just below 0, down to the least subnormal and to extended values below
// the double range, gives the finite ln(-L) of its tiny tail. None of them
// raises an exception on the way to the double e^L or to 2^t - 1.
TEST(LogOneMinusExp, HostileLogProbabilitiesRaiseNothing) {
  const struct {
    long double log_probability;
    hostile::Expected expected;
  } cases[] = {
      {kInf, exactly(kLogZero)},
      {1e400L, exactly(kLogZero)},
      {DBL_MAX, exactly(kLogZero)},
      {709.8L, exactly(kLogZero)},
      {1.0L, exactly(kLogZero)},
      {4.9406564584124654e-324, exactly(kLogZero)},
      {0.0L, exactly(kLogZero)},
      {-0.0L, exactly(kLogZero)},
      {-1e-20L, near(logl(1e-20L), 0x1p-52L)},  // e^L rounds to 1 in double; within an ulp
      {-4.9406564584124654e-324L, near(logl(4.9406564584124654e-324L), 0x1p-52L)},
      {-1e-4000L, near(logl(1e-4000L), 0x1p-52L)},
      {-1e-10L, near(logl(-expm1l(-1e-10L)), 0x1p-52L)},
      {logl(0.25L), near(logl(0.75L), 1e-16L)},
      {-746.5L, exactly(0.0)},
      {-DBL_MAX, exactly(0.0)},
      {-1e400L, exactly(0.0)},
      {-kInf, exactly(0.0)},
      {kNaN, exactly(kNaN)},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(hostile::behaves(
        "log_one_minus_exp(" + hostile::text(c.log_probability) + ")",
        [&] { return log_one_minus_exp(c.log_probability); }, c.expected));
}

}  // namespace
