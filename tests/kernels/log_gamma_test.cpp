// The log-gamma family.
#include "kernels/log_gamma.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using vorlanx::log_beta;
using vorlanx::log_gamma;
using vorlanx::log_one_plus;

TEST(LogGamma, ExactValuesAndSentinel) {
  EXPECT_EQ(log_gamma(1.0), 0.0L);
  EXPECT_EQ(log_gamma(2.0), 0.0L);
  EXPECT_NEAR(static_cast<double>(log_gamma(3.0)), std::log(2.0), 1e-16);
  EXPECT_NEAR(static_cast<double>(log_gamma(0.5)), 0.5 * std::log(M_PI), 2e-16);
  EXPECT_NEAR(static_cast<double>(log_gamma(2.5)), std::log(0.75 * std::sqrt(M_PI)), 2e-16);
  EXPECT_NEAR(static_cast<double>(log_gamma(1e-300)), -std::log(1e-300), 1e-13);
  for (double x : {0.0, -1.0, -0.5, -1e300, static_cast<double>(NAN)})
    EXPECT_EQ(log_gamma(x), -99.0L) << x;
}

TEST(LogGamma, BothSidesOfTheStirlingSwitch) {
  for (double x : {std::nextafter(15.0, 0.0), 15.0}) {
    const long double exact = lgammal(static_cast<long double>(x));
    EXPECT_NEAR(static_cast<double>((log_gamma(x) - exact) / exact), 0.0, 1e-14) << x;
  }
}

TEST(LogBeta, SymmetryAndSentinel) {
  EXPECT_EQ(log_beta(3.0, 4.0), log_beta(4.0, 3.0));
  EXPECT_NEAR(static_cast<double>(log_beta(3.0, 4.0)), std::log(1.0 / 60.0), 1e-15);
  EXPECT_EQ(log_beta(1.0, 1.0), 0.0L);
  EXPECT_EQ(log_beta(20.0, 0.1), log_beta(0.1, 20.0));
  for (auto [a, b] : {std::pair{0.0, 1.0}, {1.0, -2.0}, {static_cast<double>(NAN), 1.0}})
    EXPECT_EQ(log_beta(a, b), 99.0L) << a << " " << b;
}

TEST(LogOnePlus, EndsOfTheDomain) {
  EXPECT_EQ(log_one_plus(0.0), 0.0L);
  EXPECT_EQ(log_one_plus(-1.0), -INFINITY);
  EXPECT_TRUE(std::isnan(log_one_plus(-1.5)));
}

TEST(LogAddExp, EqualAndDistantArguments) {
  EXPECT_EQ(static_cast<double>(vorlanx::log_add_exp(-3.0, -3.0)), -3.0 + 0.6931471805599453);
  EXPECT_EQ(static_cast<double>(vorlanx::log_add_exp(0.0, -1000.0)), 0.0);
  EXPECT_NEAR(static_cast<double>(vorlanx::log_add_exp(-1000.0, -1001.0)),
              -1000.0 + std::log1p(std::exp(-1.0)), 1e-13);
}

}  // namespace
