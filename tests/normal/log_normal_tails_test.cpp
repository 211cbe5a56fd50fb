// Log normal tails and the Mills ratio.
#include "normal/log_normal_tails.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "tools/reference_table.hpp"

namespace {

using vorlanx::log_normal_tails;
using vorlanx::mills_ratio;

reference::Table tails() { return reference::load(VORLANX_TEST_DATA, "normal_log_tails.csv"); }

// Where the large tail's log lies below the double range (|x| >= 38.5 or
// so), it must come out as 0, or at most the smallest normal double.
TEST(LogNormalTails, LargeTailBelowTheDoubleRangeIsZero) {
  int checked = 0;
  for (const auto& r : tails().rows) {
    for (const char* column : {"log_lower", "log_upper"}) {
      const long double exact = r.extended(column);
      if (std::fabs(exact) >= DBL_MIN) continue;  // (0: beyond even long double)
      double lower, upper, density;
      ASSERT_EQ(log_normal_tails(r.number("x"), &lower, &upper, &density), 0);
      const double got = std::string(column) == "log_lower" ? lower : upper;
      EXPECT_LE(std::fabs(got), DBL_MIN) << "line " << r.line << " x=" << r.text("x");
      ++checked;
    }
  }
  EXPECT_GT(checked, 20);
}

TEST(LogNormalTails, TailsSwapUnderReflection) {
  for (const auto& r : tails().rows) {
    const double x = r.number("x");
    double l1, u1, d1, l2, u2, d2;
    ASSERT_EQ(log_normal_tails(x, &l1, &u1, &d1), 0);
    ASSERT_EQ(log_normal_tails(-x, &l2, &u2, &d2), 0);
    EXPECT_EQ(l1, u2) << x;
    EXPECT_EQ(u1, l2) << x;
    EXPECT_EQ(d1, d2) << x;
  }
}

TEST(LogNormalTails, SpecialPoints) {
  double lower, upper, density;
  ASSERT_EQ(log_normal_tails(0.0, &lower, &upper, &density), 0);
  EXPECT_DOUBLE_EQ(lower, std::log(0.5));
  EXPECT_DOUBLE_EQ(upper, std::log(0.5));
  EXPECT_EQ(density, -0.9189385332046728);

  // x = 40: the upper tail's log is finite although 1 - Phi(40) ~ 1e-350;
  // Abramowitz and Stegun 26.2.12: ln(1 - Phi(x)) ~ -x^2/2 - ln x - ln sqrt(2 pi).
  ASSERT_EQ(log_normal_tails(40.0, &lower, &upper, &density), 0);
  EXPECT_EQ(lower, 0.0);
  EXPECT_NEAR(upper, -800.0 - std::log(40.0) - 0.9189385332046728, 1e-3);

  // Beyond x^2 overflow the small tail is -inf and the large one 0.
  ASSERT_EQ(log_normal_tails(-1e200, &lower, &upper, &density), 0);
  EXPECT_EQ(lower, -INFINITY);
  EXPECT_EQ(upper, 0.0);
  EXPECT_EQ(density, -INFINITY);

  ASSERT_EQ(log_normal_tails(NAN, &lower, &upper, &density), 0);
  EXPECT_TRUE(std::isnan(lower));
  EXPECT_TRUE(std::isnan(upper));
  EXPECT_TRUE(std::isnan(density));
}

// The fraction converges fastest far out and slowest at 5, well inside its
// cap of 100 steps: status 0 everywhere from 5 to infinity.
TEST(MillsRatio, FractionConvergesEverywhere) {
  for (double x = 5.0; x < 1e300; x *= 1.01) {
    double ratio;
    ASSERT_EQ(mills_ratio(x, &ratio), 0) << x;
    ASSERT_GT(ratio, 0.0) << x;
  }
  double ratio;
  EXPECT_EQ(mills_ratio(INFINITY, &ratio), 0);
  EXPECT_EQ(ratio, 0.0);
}

}  // namespace
