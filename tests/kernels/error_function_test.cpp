// erf, erfc and the normal distribution function.
#include <gtest/gtest.h>

#include <cmath>

#include "kernels/error_function.hpp"

namespace {

using vorlanx::error_function;
using vorlanx::error_function_complement;
using vorlanx::normal_cdf;

TEST(ErrorFunction, Symmetries) {
  for (double x : {1e-20, 0.1, 0.46875, 0.5, 1.0, 3.99, 4.0, 4.01, 10.0, 27.0}) {
    EXPECT_EQ(error_function(-x), -error_function(x)) << x;
    EXPECT_NEAR(error_function_complement(-x), 2.0 - error_function_complement(x), 4.5e-16) << x;
  }
}

TEST(ErrorFunction, SpecialPointsAndEnds) {
  EXPECT_EQ(error_function(0.0), 0.0);
  EXPECT_EQ(error_function_complement(0.0), 1.0);
  // x^2 taken as 0: erf(x) = x A4/B4 = (2/sqrt(pi)) x to double precision.
  EXPECT_NEAR(error_function(4e-16) / 4e-16, 2.0 / std::sqrt(M_PI), 2.3e-16);
  const double subnormal = error_function_complement(26.6);
  EXPECT_GT(subnormal, 0.0);
  EXPECT_EQ(std::fpclassify(subnormal), FP_SUBNORMAL);
  EXPECT_EQ(error_function_complement(26.7), 0.0);
  EXPECT_EQ(error_function_complement(2000.0), 0.0);
  EXPECT_EQ(error_function(2000.0), 1.0);
  EXPECT_EQ(error_function_complement(-2000.0), 2.0);
  EXPECT_TRUE(std::isnan(error_function(NAN)));
  EXPECT_EQ(normal_cdf(0.0), 0.5);
  EXPECT_NEAR(normal_cdf(-1.96), 0.024997895148220435, 4e-17);
  EXPECT_EQ(normal_cdf(-38.0), 0.0);
  EXPECT_EQ(normal_cdf(10.0), 1.0);
}

}  // namespace
