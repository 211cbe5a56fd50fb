// erf, erfc and the normal distribution function.
#include "kernels/error_function.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "tests/support/hostile.hpp"
#include "tests/support/strict_control_word.hpp"
#include "tools/reference_table.hpp"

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

// The first interval is closed: at |x| = 0.46875 erf comes from
// x A(x^2) / B(x^2), correctly rounded there (the second interval's
// fraction gives the value an ulp above).
TEST(ErrorFunction, FirstIntervalIncludesItsBound) {
  const auto table = reference::load(VORLANX_TEST_DATA, "erf.csv");
  const auto bound = reference::select(
      table, [](const reference::Row& r) { return std::fabs(r.number("x")) == 0.46875; });
  ASSERT_EQ(bound.rows.size(), 2u);
  for (const auto& r : bound.rows)
    EXPECT_EQ(error_function(r.number("x")), r.number("erf")) << r.number("x");
}

// erf, erfc, Phi and the kernel in both modes at the ends of the line and
// at its special doubles: the limits at the infinities, the sign of a zero
// kept by erf, NaN for NaN, no exception anywhere.
TEST(ErrorFunction, HostileArgumentsRaiseNothing) {
  using hostile::exactly;
  using hostile::kInf;
  using hostile::kNaN;
  using hostile::kSubnormal;
  using hostile::near;
  const double large = 1003.7843389117924;
  const struct {
    double x;
    hostile::Expected erf, erfc, phi;
  } cases[] = {
      {kInf, exactly(1.0), exactly(0.0), exactly(1.0)},
      {-kInf, exactly(-1.0), exactly(2.0), exactly(0.0)},
      {NAN, exactly(kNaN), exactly(kNaN), exactly(kNaN)},
      {0.0, exactly(0.0), exactly(1.0), exactly(0.5)},
      {-0.0, exactly(-0.0), exactly(1.0), exactly(0.5)},
      {kSubnormal, exactly(kSubnormal), exactly(1.0), exactly(0.5)},
      {-kSubnormal, exactly(-kSubnormal), exactly(1.0), exactly(0.5)},
      {DBL_MIN, near(DBL_MIN * 1.1283791670955126L, 1e-16L), exactly(1.0), exactly(0.5)},
      {DBL_MAX, exactly(1.0), exactly(0.0), exactly(1.0)},
      {-DBL_MAX, exactly(-1.0), exactly(2.0), exactly(0.0)},
      {large, exactly(1.0), exactly(0.0), exactly(1.0)},
      {std::nextafter(large, 0.0), exactly(1.0), exactly(0.0), exactly(1.0)},
      {-large, exactly(-1.0), exactly(2.0), exactly(0.0)},
      {26.7, exactly(1.0), exactly(0.0), exactly(1.0)},
      {-40.0, exactly(-1.0), exactly(2.0), exactly(0.0)},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(hostile::behaves(
        hostile::call("error_function", c.x), [&] { return error_function(c.x); }, c.erf));
    EXPECT_TRUE(hostile::behaves(
        hostile::call("error_function_complement", c.x),
        [&] { return error_function_complement(c.x); }, c.erfc));
    EXPECT_TRUE(hostile::behaves(
        hostile::call("normal_cdf", c.x), [&] { return normal_cdf(c.x); }, c.phi));
    for (int32_t mode : {0, 1, -1, INT32_MAX}) {
      EXPECT_TRUE(hostile::behaves(
          hostile::call("error_function_kernel", c.x, mode),
          [&] {
            double r;
            vorlanx::error_function_kernel(c.x, &r, mode);
            return r;
          },
          mode == 0 ? c.erf : c.erfc));
    }
  }
}

// erf, erfc and Phi across [-40, 40] (ZELD reaches Phi through the
// incomplete beta's normal approximation for large shapes), under the
// strict host control word; a trap ends the test process with SIGFPE.
TEST(ErrorFunction, SweepOfMinus40To40RaisesNoTrap) {
  volatile long double sink = 0;
  testing_support::under_strict_control_word([&] {
    for (double x = -40; x <= 40; x += 0.37) {
      sink = error_function(x);
      sink = error_function_complement(x);
      sink = normal_cdf(x);
    }
  });
  (void)sink;
}

}  // namespace
