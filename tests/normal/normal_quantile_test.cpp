// The standard normal quantile: fixed values, the ends and the switches,
// and hostile probabilities under the strict host control word.
#include "normal/normal_quantile.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/hostile.hpp"

namespace {

using hostile::behaves;
using hostile::call;
using hostile::documented;
using hostile::kInf;
using hostile::kMax;
using hostile::kNaN;
using hostile::kSubnormal;
using vorlanx::normal_quantile;

TEST(NormalQuantile, EndPointsAndFixedValues) {
  EXPECT_EQ(normal_quantile(0.0), -std::sqrt(1416.792837));
  EXPECT_EQ(normal_quantile(NAN), -std::sqrt(1416.792837));
  EXPECT_EQ(normal_quantile(1.0), 7.941345326170997);
  EXPECT_NEAR(normal_quantile(0.9999999999999999), 8.2095, 1e-4);  // above the value at 1
  EXPECT_EQ(normal_quantile(0.5), 0.0);  // the series about 1/2 at p - 1/2 = 0
  EXPECT_FALSE(std::signbit(normal_quantile(0.5)));
  // The smallest subnormal lies below the search's fallback -37.517...
  EXPECT_LT(normal_quantile(std::numeric_limits<double>::denorm_min()), -38.4);
}

TEST(NormalQuantile, NoQuantileOutsideTheUnitInterval) {
  for (double p : {-1e-300, -0.5, -1.0, 1.0000000000000002, 2.0})
    EXPECT_TRUE(std::isnan(normal_quantile(p))) << p;
}

// Both sides of each switch give nearly the same value.
TEST(NormalQuantile, ContinuousAcrossTheSwitches) {
  for (double p : {0.01, 1e-16}) {
    const double below = std::nextafter(p, 0.0);
    EXPECT_NEAR(normal_quantile(below), normal_quantile(p), 1e-13 * std::fabs(normal_quantile(p)))
        << p;
  }
}

TEST(NormalQuantile, HostileProbabilitiesRaiseNothing) {
  const double at_zero = -std::sqrt(1416.792837);
  const struct {
    double p, z;
  } cases[] = {
      {0.0, at_zero},
      {-0.0, at_zero},
      {kNaN, at_zero},
      {1.0, 7.941345326170997},
      {kSubnormal, -38.467405617144346},
      {std::nextafter(1.0, 0.0), 8.209536151601387},
      // No quantile outside [0, 1].
      {-kSubnormal, kNaN},
      {-1e-300, kNaN},
      {-0.5, kNaN},
      {-1.0, kNaN},
      {-kMax, kNaN},
      {-kInf, kNaN},
      {std::nextafter(1.0, 2.0), kNaN},
      {2.0, kNaN},
      {kMax, kNaN},
      {kInf, kNaN},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(behaves(
        call("normal_quantile", c.p), [&] { return vorlanx::normal_quantile(c.p); },
        documented(c.z)));
  }
}

}  // namespace
