// Faults of ZELD that fuzz/zeld found, one test each, named after the
// fault. They run the module's objects linked into the test, so that the
// sanitizer build runs them too.
#include <gtest/gtest.h>

#include <cmath>

#include "function/outgoing_quality.hpp"
#include "host/host.hpp"

namespace {

using vorlanx::STATUS_OK;

// With replacement the AOQ was (p / N)(t2 + t1): for a lot far larger than
// 1 / p the quotient p / N lost its digits in the subnormal range or became
// 0, and for N near the largest double t2 + t1 overflowed. Without
// replacement the formula divides each share by N itself; for lots this
// large the two options agree (they differ by about n p / N).
TEST(ZeldFound, ReplacedAoqOfAHugeLotUnderflowedInPOverN) {
  qexhost::Host host;
  host.attach_directly();
  const double plans[][7] = {
      {1e300, 3, 9, 12, 819, 2147483000, 1e-9},
      {1e308, 1, 4, 4, 50, 100, 1e-20},
      {1.7976931348623157e308, 1, 4, 4, 50, 100, 1e-9},
      {1.7976931348623157e308, 1, 4, 4, 50, 100, 0.02},
  };
  for (const auto& plan : plans) {
    const qexhost::Evaluation replaced = host.evaluate(vorlanx::outgoing_quality_eval, "REP", plan);
    const qexhost::Evaluation not_replaced =
        host.evaluate(vorlanx::outgoing_quality_eval, "NOREP", plan);
    ASSERT_EQ(replaced.status, STATUS_OK) << plan[0] << " " << plan[6];
    ASSERT_EQ(not_replaced.status, STATUS_OK);
    const double p = plan[6];
    EXPECT_GT(replaced.result, 0.0) << plan[0] << " " << plan[6];
    EXPECT_LE(replaced.result, p) << plan[0] << " " << plan[6];
    EXPECT_NEAR(replaced.result, not_replaced.result, 1e-14 * not_replaced.result)
        << plan[0] << " " << plan[6];
  }
}

// AOQ <= p (Pa1 + Pa2) <= p, but for a lot that dwarfs its samples (the
// factors (N - n1) / (N - n1 p) round to 1) the roundings of Pa1 and Pa2
// put the AOQ two units in the last place above p.
TEST(ZeldFound, AoqOfAHugeLotRoundedAboveP) {
  qexhost::Host host;
  host.attach_directly();
  const double plan[7] = {
      1.3407807929942597e+160, 2.78134232518036e-307, 119.99999999998181, 150, 768,
      1024.2514343261728,      0.0001562499996907718};
  for (const char* option : {"NOREP", "REP"}) {
    const qexhost::Evaluation e = host.evaluate(vorlanx::outgoing_quality_eval, option, plan);
    ASSERT_EQ(e.status, STATUS_OK) << option;
    EXPECT_LE(e.result, plan[6]) << option;
    EXPECT_NEAR(e.result, plan[6], 1e-15 * plan[6]) << option;  // P(reject) is about 1e-300
  }
}

}  // namespace
