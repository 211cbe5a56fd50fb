// The inverse Gaussian distribution function: special points, and hostile
// arguments under the strict host control word.
#include "normal/inverse_gaussian.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/hostile.hpp"

namespace {

using hostile::behaves;
using hostile::call;
using hostile::documented;
using hostile::kAboveOne;
using hostile::kBelowOne;
using hostile::kInf;
using hostile::kMax;
using hostile::kNaN;
using hostile::kSubnormal;
using vorlanx::inverse_gaussian_cdf;

TEST(InverseGaussian, SpecialPoints) {
  EXPECT_EQ(inverse_gaussian_cdf(0.0, 1.0), 0.0);
  EXPECT_EQ(inverse_gaussian_cdf(NAN, 1.0), 0.0);
  // lambda = 0: Phi(0) + 1 * erfc(0)/2.
  EXPECT_EQ(inverse_gaussian_cdf(2.0, 0.0), 1.0);
  // e^(2 lambda) alone would overflow; the merged exponent is 0 here.
  const double large_shape = inverse_gaussian_cdf(1.0, 1000.0);
  EXPECT_TRUE(std::isfinite(large_shape));
  EXPECT_NEAR(large_shape, 0.5063, 1e-4);
  // Merged exponent far below -708.4: the second term is exactly 0.
  EXPECT_EQ(inverse_gaussian_cdf(100.0, 30.0), 1.0);
  for (double x : {-1.0, -1e-300}) EXPECT_TRUE(std::isnan(inverse_gaussian_cdf(x, 1.0))) << x;
  EXPECT_TRUE(std::isnan(inverse_gaussian_cdf(1.0, -1.0)));
}

TEST(InverseGaussian, HostileArgumentsRaiseNothing) {
  const struct {
    double x, lambda, cdf;
  } cases[] = {
      {0.0, 1.0, 0},
      {-0.0, 1.0, 0},
      {kNaN, 1.0, 0},
      {kNaN, kNaN, 0},
      // Negative or NaN arguments: the square roots' NaN.
      {-1.0, 1.0, kNaN},
      {-kSubnormal, 1.0, kNaN},
      {-kInf, 1.0, kNaN},
      {1.0, -1.0, kNaN},
      {1.0, -kSubnormal, kNaN},
      {1.0, -kInf, kNaN},
      {1.0, kNaN, kNaN},
      {kSubnormal, kNaN, kNaN},
      // F(inf) = 1, also for lambda = 0 where F = 1 everywhere.
      {kInf, 0.0, 1},
      {kInf, 1.0, 1},
      {kInf, kMax, 1},
      {kInf, kInf, 1},
      {2.0, 0.0, 1},
      {kSubnormal, 0.0, 1},
      // The limit of infinite shapes: a step at 1 (at 1, 0 times inf).
      {kBelowOne, kInf, 0},
      {kAboveOne, kInf, 1},
      {1.0, kInf, kNaN},
      // Points near 0, where 1/sqrt(x) and the merged exponent
      // -lambda (x - 1)^2 / (2x) leave the double range.
      {kSubnormal, 1.0, 0},
      {kSubnormal, 1e-300, 0},
      {kSubnormal, kMax, 0},
      {1e-300, 1e300, 0},
      {2.2250738585072014e-308, 10.0, 0},
      // Huge points and shapes.
      {1e300, 1.0, 1},
      {kMax, 1.0, 1},
      {kMax, kMax, 1},
      // Shapes from DBL_MAX/2 on, where 2 lambda overflows the double range:
      // a step at 1 with F(1) = 1/2 to double precision.
      {0.5, kMax, 0},
      {kBelowOne, kMax, 0},
      {1.0, kMax / 2, 0.5},
      {1.0, std::nextafter(kMax / 2, kInf), 0.5},
      {1.0, kMax, 0.5},
      {kAboveOne, kMax, 1},
      {2.0, 1e308, 1},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(behaves(
        call("inverse_gaussian_cdf", c.x, c.lambda),
        [&] { return vorlanx::inverse_gaussian_cdf(c.x, c.lambda); }, documented(c.cdf)));
  }
}

}  // namespace
