// Log normal tails and the Mills ratio: the reference grid, special points,
// and hostile arguments under the strict host control word (extreme
// magnitudes, subnormals, +-0, +-inf, NaN, the edges where a result leaves
// the double range), each row run through hostile::behaves, which names an
// input that traps.
#include "normal/log_normal_tails.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "tests/support/hostile.hpp"
#include "tools/reference_table.hpp"

namespace {

using hostile::behaves;
using hostile::call;
using hostile::documented;
using hostile::kInf;
using hostile::kLogHalf;
using hostile::kLogSqrtTwoPi;
using hostile::kMax;
using hostile::kNaN;
using hostile::kSubnormal;
using hostile::kUnwritten;
using hostile::Outcome;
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

// -x^2/2 - ln sqrt(2 pi) at the largest x where it is a double
// (1.8961503816218352e154), rounded; the small tail's log rounds to it too.
constexpr double kLastFiniteLogDensity = -1.7976931348623155e308;

TEST(LogNormalTails, HostileArgumentsRaiseNothing) {
  const struct {
    double x, lower, upper, density;
  } cases[] = {
      {0.0, kLogHalf, kLogHalf, -kLogSqrtTwoPi},
      {-0.0, kLogHalf, kLogHalf, -kLogSqrtTwoPi},
      {kSubnormal, kLogHalf, kLogHalf, -kLogSqrtTwoPi},
      {-kSubnormal, kLogHalf, kLogHalf, -kLogSqrtTwoPi},
      // The last x whose logs are doubles, and the next one.
      {1.8961503816218352e154, 0, kLastFiniteLogDensity, kLastFiniteLogDensity},
      {-1.8961503816218352e154, kLastFiniteLogDensity, 0, kLastFiniteLogDensity},
      {1.8961503816218355e154, 0, -kInf, -kInf},
      {-1.8961503816218355e154, -kInf, 0, -kInf},
      {1e200, 0, -kInf, -kInf},
      {-kMax, -kInf, 0, -kInf},
      {kMax, 0, -kInf, -kInf},
      {kInf, 0, -kInf, -kInf},
      {-kInf, -kInf, 0, -kInf},
      {kNaN, kNaN, kNaN, kNaN},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(behaves(
        call("log_normal_tails", c.x),
        [&] {
          double lower = kUnwritten, upper = kUnwritten, density = kUnwritten;
          const int32_t status = vorlanx::log_normal_tails(c.x, &lower, &upper, &density);
          return Outcome<double>{
              status, {{"log_lower", lower}, {"log_upper", upper}, {"log_density", density}}};
        },
        0, {documented(c.lower), documented(c.upper), documented(c.density)}));
  }
}

TEST(MillsRatio, HostileArgumentsRaiseNothing) {
  const struct {
    double x, ratio, relative;
  } cases[] = {
      // 1/phi(x) reaches the largest double near x = -37.6527: the last x
      // below it (to its last digit, 1.797693134861934616e308 by mpmath),
      // then +inf, also where the exponent has not yet passed 709.79.
      {-37.6527229921072, 1.7976931348619346e308, 0x1p-52},
      {-37.65272299210721, kInf, 0},
      {-37.6528, kInf, 0},
      {-37.66, kInf, 0},
      {-1000.0, kInf, 0},
      {-1.4e154, kInf, 0},
      {-kMax, kInf, 0},
      {-kInf, kInf, 0},
      // R(x) ~ 1/x far out, a subnormal at the largest double.
      {kMax, 5.562684646268004e-309, 1e-15},
      {kInf, 0, 0},
      {kNaN, kNaN, 0},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(
        behaves(call("mills_ratio", c.x),
                [&] {
                  double ratio = kUnwritten;
                  const int32_t status = vorlanx::mills_ratio(c.x, &ratio);
                  return Outcome<double>{status, {{"ratio", ratio}}};
                },
                0, {c.relative > 0 ? hostile::near(c.ratio, c.relative) : documented(c.ratio)}));
  }
}

}  // namespace
