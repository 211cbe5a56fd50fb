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

// Below the mode the first-sample terms fall by a ratio just under 1, and a
// subnormal term times such a ratio rounds back to itself: the sum, which
// waited for a term of 0, walked on through a quarter of a billion counts
// (a minute for one evaluation) before the ratio fell below 1/2. Here every
// count of the first sample leads to acceptance (c2 - j lies far above the
// second sample's mean for every likely j), so Pa1 + Pa2 is 1 to double
// precision and the AOQ is p (N - n1 - n2) / N, to the accuracy of the
// first term: its logarithm is a difference of log-gammas near 4e10, whose
// extended-precision rounding (about 5e-9 absolute) makes every term's
// relative error about 2e-9 at this n1.
TEST(ZeldFound, SubnormalTermsOfAHugeFirstSampleWalkedOnForAMinute) {
  qexhost::Host host;
  host.attach_directly();
  const double plan[7] = {1e12, 0, 2147482624, 2147483000, 2147483000, 2147483000, 0.25};
  const double exact = plan[6] * ((plan[0] - plan[4] - plan[5]) / plan[0]);
  const qexhost::Evaluation e = host.evaluate(vorlanx::outgoing_quality_eval, "REP", plan);
  ASSERT_EQ(e.status, STATUS_OK);
  EXPECT_NEAR(e.result, exact, 1e-8 * exact);
}

}  // namespace
