// The regularized incomplete beta function.
#include <gtest/gtest.h>

#include <cmath>

#include "kernels/incomplete_beta.hpp"

namespace {

using vorlanx::incomplete_beta;

struct Outcome {
  int32_t status;
  double result, density;
};

Outcome evaluate(double x, double a, double b) {
  Outcome o{0, 12345.0, 12345.0};
  o.status = incomplete_beta(x, a, b, &o.result, &o.density);
  return o;
}

TEST(IncompleteBeta, ClosedForms) {
  auto o = evaluate(0.3, 2.0, 3.0);
  ASSERT_EQ(o.status, 0);
  EXPECT_NEAR(o.result, 1 - std::pow(0.7, 4) - 4 * 0.3 * std::pow(0.7, 3), 2e-16);
  EXPECT_NEAR(o.density, 12 * 0.3 * 0.7 * 0.7, 1e-15);
  o = evaluate(0.5, 1.0, 1.0);
  EXPECT_EQ(o.result, 0.5);
  EXPECT_EQ(o.density, 1.0);
  o = evaluate(0.25, 1.0, 1.0);
  EXPECT_EQ(o.result, 0.25);
  o = evaluate(0.3, 0.5, 0.5);  // p < 1: the shifted fraction
  EXPECT_NEAR(o.result, 2 / M_PI * std::asin(std::sqrt(0.3)), 1e-16);
}

TEST(IncompleteBeta, SymmetryWhicheverTailIsComputed) {
  const double cases[][3] = {{0.3, 2, 3}, {0.9, 2, 3}, {0.05, 50, 950}, {0.07, 50, 950},
                             {0.5, 0.5, 7}, {0.999, 30, 0.2}, {0.6, 1e4, 7e3}};
  for (const auto& c : cases) {
    const auto lower = evaluate(c[0], c[1], c[2]);
    const auto upper = evaluate(1 - c[0], c[2], c[1]);
    ASSERT_EQ(lower.status, 0);
    ASSERT_EQ(upper.status, 0);
    EXPECT_NEAR(lower.result + upper.result, 1.0, 1e-14) << c[0] << " " << c[1] << " " << c[2];
  }
}

TEST(IncompleteBeta, EndsLimitsAndDomain) {
  for (double a : {0.5, 1.0, 40.0}) {
    auto at0 = evaluate(0.0, a, 3.0);
    EXPECT_EQ(at0.status, 0);
    EXPECT_EQ(at0.result, 0.0);
    EXPECT_EQ(at0.density, 0.0);
    auto at1 = evaluate(1.0, a, 3.0);
    EXPECT_EQ(at1.status, 0);
    EXPECT_EQ(at1.result, 1.0);
    EXPECT_EQ(at1.density, 0.0);
  }
  EXPECT_EQ(evaluate(0.5, 2147483647.0, 3.0).status, 0);
  for (auto [a, b] : {std::pair{2147483648.0, 3.0}, {3.0, 2147483648.0}}) {
    auto o = evaluate(0.5, a, b);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.result, 12345.0);  // untouched
    EXPECT_EQ(o.density, 12345.0);
  }
  const double bad[][3] = {{0.5, 0, 1}, {0.5, 1, -1}, {1.5, 1, 1}, {-0.1, 1, 1},
                           {NAN, 1, 1}, {0.5, NAN, 1}, {0.5, 1, NAN}};
  for (const auto& c : bad) {
    auto o = evaluate(c[0], c[1], c[2]);
    EXPECT_EQ(o.status, -1);
    EXPECT_EQ(o.result, -1.0);
    EXPECT_EQ(o.density, 0.0);
  }
}

TEST(IncompleteBeta, UnderflowingDensityGivesTheSideOfTheMean) {
  auto o = evaluate(0.999, 1.0, 2000.0);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.result, 1.0);
  EXPECT_EQ(o.density, 0.0);
}

TEST(IncompleteBeta, NormalFallbackForLargeShapes) {
  auto o = evaluate(0.5, 1e6, 1e6);
  ASSERT_EQ(o.status, 0);
  EXPECT_EQ(o.result, 0.5);
  const double sigma = std::sqrt(1.0 / (4.0 * (2e6 + 1.0)));
  EXPECT_NEAR(o.density * sigma * std::sqrt(2 * M_PI), 1.0, 1e-6);
}

}  // namespace
