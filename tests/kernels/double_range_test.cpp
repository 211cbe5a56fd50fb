// The double-range helpers: an extended value rounded to double at the
// threshold where it would overflow, and e^y as a double at the ends of the
// range, each at the boundary and one step either side, under the strict
// host control word (through hostile::behaves, which names a row that
// traps).
#include "kernels/double_range.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "tests/support/hostile.hpp"

namespace {

using hostile::behaves;
using hostile::exactly;
using hostile::kInf;

// From DBL_MAX + half an ulp on, the value rounds beyond DBL_MAX: +-inf
// from the range test; just below, DBL_MAX.
TEST(RoundedToDouble, AtTheOverflowThreshold) {
  const long double threshold = 0x1.fffffffffffff8p1023L;
  const struct {
    long double v;
    hostile::Expected expected;
  } cases[] = {
      {nextafterl(threshold, 0.0L), exactly(DBL_MAX)},
      {threshold, exactly(kInf)},
      {nextafterl(threshold, INFINITY), exactly(kInf)},
      {-nextafterl(threshold, 0.0L), exactly(-DBL_MAX)},
      {-threshold, exactly(-kInf)},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(behaves(
        "rounded_to_double(" + hostile::text(c.v) + ")",
        [&] { return vorlanx::rounded_to_double(c.v); }, c.expected));
}

// e^y above 709.79 is +inf without forming it, and below -746 +0; on the
// other side of each bound e^y itself rounds to the same values
// (ln DBL_MAX = 709.7827, half the least subnormal e^-745.13).
TEST(ExponentialAsDouble, AtTheEndsOfTheDoubleRange) {
  const struct {
    long double y;
    hostile::Expected expected;
  } cases[] = {
      {std::nextafter(709.79, 0.0), exactly(kInf)},
      {709.79, exactly(kInf)},
      {std::nextafter(709.79, 710.0), exactly(kInf)},
      {std::nextafter(-746.0, 0.0), exactly(0.0)},
      {-746.0, exactly(0.0)},
      {std::nextafter(-746.0, -747.0), exactly(0.0)},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(behaves(
        "exponential_as_double(" + hostile::text(c.y) + ")",
        [&] { return vorlanx::exponential_as_double(c.y); }, c.expected));
}

}  // namespace
