// The inverse Gaussian distribution function.
#include "normal/inverse_gaussian.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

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

}  // namespace
