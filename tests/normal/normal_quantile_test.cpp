// The standard normal quantile.
#include "normal/normal_quantile.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tools/reference_table.hpp"

namespace {

using vorlanx::normal_quantile;

TEST(NormalQuantile, EndPointsAndFixedValues) {
  EXPECT_EQ(normal_quantile(0.0), -std::sqrt(1416.792837));
  EXPECT_EQ(normal_quantile(NAN), -std::sqrt(1416.792837));
  EXPECT_EQ(normal_quantile(1.0), 7.941345326170997);
  EXPECT_NEAR(normal_quantile(0.9999999999999999), 8.2095, 1e-4);  // above the value at 1
  EXPECT_LE(std::fabs(normal_quantile(0.5)), 1e-16);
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

// Just above p = 1e-16 the tail fit is within 0.67 ulps of the quantile
// (the Newton search there would be up to an ulp off).
TEST(NormalQuantile, TailFitHoldsDownToTheSearchSwitch) {
  constexpr double kBoundUlps = 0.7;
  const auto table = reference::load(VORLANX_TEST_DATA, "normal_quantile_search_switch.csv");
  ASSERT_FALSE(table.rows.empty());
  for (const auto& r : table.rows) {
    const long double z = r.extended("z");
    const double ulp = std::nextafter(std::fabs(static_cast<double>(z)), INFINITY) -
                       std::fabs(static_cast<double>(z));
    EXPECT_LE(std::fabs(normal_quantile(r.number("p")) - z) / ulp, kBoundUlps) << r.text("p");
  }
}

}  // namespace
