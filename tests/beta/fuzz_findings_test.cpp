// Faults of the beta routines that fuzz/beta_distribution found, one test
// each, named after the fault.
#include <gtest/gtest.h>

#include "beta/beta_distribution.hpp"
#include "beta/beta_log_tails.hpp"
#include "host/host.hpp"
#include "kernels/log_scale.hpp"

namespace {

using vorlanx::BetaDistribution;

// With a tiny shape a, the lower tail at a tiny x is 1 - O(a ln x), and the
// continued fraction's rounding put its logarithm at +1.6e-14, a log
// probability above 0. A directly computed log tail is now at most 0 (the
// other tail is then kLogZero, as where the tail rounds to 1).
TEST(BetaLogTailsFound, LogTailOfNearlyOneWasAboveZero) {
  qexhost::Host host;
  host.attach_directly();
  BetaDistribution r{};
  r.flags = vorlanx::BETA_TAILS;
  r.x = 6.0231424308751364e-317;
  r.a = 5.6017972726870852e-308;
  r.b = 33;
  ASSERT_EQ(vorlanx::beta_distribution(&r), 0);
  EXPECT_LE(r.log_lower, 0.0);
  EXPECT_GT(r.log_lower, -1e-13);
  EXPECT_EQ(r.log_upper, vorlanx::kLogZero);
}

}  // namespace
