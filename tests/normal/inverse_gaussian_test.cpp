// The inverse Gaussian distribution function.
#include <gtest/gtest.h>

#include <cmath>

#include "normal/inverse_gaussian.hpp"
#include "tools/accuracy/normal_rows.hpp"

namespace {

using vorlanx::inverse_gaussian_cdf;

// The merged exponent 2 lambda - h^2 carries h^2's rounding (the double
// 1/sqrt 2 included), about 2e-16 lambda absolute, and normal_cdf its own
// ~2e-13: the worst is 1.2e-13 at lambda = 1000.
TEST(InverseGaussian, AgreesWithReferenceIncludingLargeShapes) {
  const auto table = reference::load(VORLANX_TEST_DATA, "normal_inverse_gaussian.csv");
  auto all = accuracy::measure_inverse_gaussian(table);
  EXPECT_GT(all.points(), 150);
  EXPECT_LE(all.max_relative(), 2e-13) << all.where_relative();
  auto large = accuracy::measure_inverse_gaussian(accuracy::large_shapes_only(table));
  EXPECT_GT(large.points(), 30);
  EXPECT_LE(large.max_relative(), 2e-13) << large.where_relative();
}

// From lambda = DBL_MAX/2 on, 2 lambda lies beyond the double range; up to
// DBL_MAX the distribution is a step at 1 to double precision, with
// F(1) = 1/2 + phi(0) R(2 sqrt(lambda)) rounding to 1/2.
TEST(InverseGaussian, HugeShapesAreAStepAtOne) {
  const auto huge = reference::select(
      reference::load(VORLANX_TEST_DATA, "normal_inverse_gaussian.csv"),
      [](const reference::Row& r) { return r.number("lambda") >= 1e100; }, " (lambda >= 1e100)");
  auto row = accuracy::measure_inverse_gaussian(huge);
  EXPECT_GE(row.points(), 24);
  EXPECT_EQ(row.max_relative(), 0) << row.where_relative();
}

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
