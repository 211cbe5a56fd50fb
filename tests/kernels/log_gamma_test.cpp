// The log-gamma family.
#include "kernels/log_gamma.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "tests/support/hostile.hpp"
#include "tests/support/strict_control_word.hpp"
#include "tests/support/zeld_arguments.hpp"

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

// A memo shared along a sequence of calls (hits and misses, arguments on
// both sides of the Stirling switch) changes no bit of any result.
TEST(StirlingMemo, ResultsAsWithoutIt) {
  const double xs[] = {51, 51, 48, 101, 101, 15, 1e300, 0.5, 14.9, 51, 101};
  vorlanx::StirlingMemo memo;
  for (double x : xs) {
    const long double with = log_gamma(x, &memo), without = log_gamma(x);
    EXPECT_EQ(std::memcmp(&with, &without, 10), 0) << "log_gamma(" << x << ")";
  }
  const double pairs[][2] = {{2, 49},   {49, 2},      {2, 99},      {3, 98}, {1, 100}, {0.5, 14},
                             {7, 7.25}, {30, 1e-310}, {1e-310, 30}, {2, 99}, {40, 61}};
  for (const auto& pair : pairs) {
    const long double with = log_beta(pair[0], pair[1], &memo),
                      without = log_beta(pair[0], pair[1]);
    EXPECT_EQ(std::memcmp(&with, &without, 10), 0)
        << "log_beta(" << pair[0] << ", " << pair[1] << ")";
  }
}

TEST(LogOnePlus, EndsOfTheDomain) {
  EXPECT_EQ(log_one_plus(0.0), 0.0L);
  EXPECT_EQ(log_one_plus(-1.0), -INFINITY);
  EXPECT_TRUE(std::isnan(log_one_plus(-1.5)));
}

// ln Gamma(n + 1) and ln(1 - p) over the sizes and fractions an evaluation
// of ZELD hands them, under the strict host control word; a trap ends the
// test process with SIGFPE.
TEST(LogGamma, ZeldArgumentsRaiseNoTrap) {
  volatile long double sink = 0;
  testing_support::under_strict_control_word([&] {
    for (double n : testing_support::kZeldSizes) sink = log_gamma(n + 1.0);
  });
  (void)sink;
}

TEST(LogOnePlus, ZeldArgumentsRaiseNoTrap) {
  volatile long double sink = 0;
  testing_support::under_strict_control_word([&] {
    for (double p : testing_support::kZeldFractions) sink = log_one_plus(-p);
  });
  (void)sink;
}

}  // namespace

namespace hostile_tables {

using hostile::behaves;
using hostile::call;
using hostile::exactly;
using hostile::finite;
using hostile::kInf;
using hostile::kMax;
using hostile::kNaN;
using hostile::kSubnormal;
using hostile::near;

struct Case {
  double x;
  hostile::Expected expected;
};
struct PairCase {
  double a, b;
  hostile::Expected expected;
};

// glibc's extended ln Gamma, for the values here an oracle to 1e-17.
hostile::Expected near_lgamma(double x) { return near(lgammal(x), 1e-15L); }

TEST(LogGamma, HostileArgumentsRaiseNothing) {
  const Case cases[] = {
      {0.0, exactly(-99)},
      {-0.0, exactly(-99)},
      {-kSubnormal, exactly(-99)},
      {-kInf, exactly(-99)},
      {NAN, exactly(-99)},
      {kInf, exactly(kInf)},
      // Within 2^-53 (and two units) of 1 or 2 the value is 0; the nearest
      // doubles outside are computed.
      {1.0 - 0x1p-52, near_lgamma(1.0 - 0x1p-52)},
      {1.0 - 0x1p-53, exactly(0.0L)},
      {1.0 + 0x1p-52, near_lgamma(1.0 + 0x1p-52)},
      {2.0 - 0x1p-52, near_lgamma(2.0 - 0x1p-52)},
      {2.0 + 0x1p-51, near_lgamma(2.0 + 0x1p-51)},
      {kSubnormal, near_lgamma(kSubnormal)},
      {1e-310, near_lgamma(1e-310)},
      {DBL_MIN, near_lgamma(DBL_MIN)},
      {2147483648.0, near_lgamma(2147483648.0)},
      {1e300, near_lgamma(1e300)},
      {kMax, near_lgamma(kMax)},  // beyond the double range
  };
  for (const auto& c : cases)
    EXPECT_TRUE(behaves(
        call("log_gamma", c.x), [&] { return vorlanx::log_gamma(c.x); }, c.expected));
}

// The series y (c1 + y^2 (c2 + ...)), y = 1/x: where 1/x leaves the double
// range (|x| <= 2^-1024) it is the series' limit, an infinity of the sign
// of -x, without the overflow or the zero-divide of forming it.
TEST(LogGammaCorrection, HostileArgumentsRaiseNothing) {
  const double edge = 0x1p-1024;
  const Case cases[] = {
      {0.0, exactly(-kInf)},
      {-0.0, exactly(kInf)},
      {kSubnormal, exactly(-kInf)},
      {-kSubnormal, exactly(kInf)},
      {1e-310, exactly(-kInf)},
      {edge, exactly(-kInf)},
      {-edge, exactly(kInf)},
      {std::nextafter(edge, 1.0), finite()},
      {kMax, near(1.0L / (12.0L * kMax), 1e-15L)},
      {kInf, exactly(0.0L)},
      {-kInf, exactly(-0.0L)},
      {NAN, exactly(kNaN)},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(behaves(
        call("log_gamma_correction", c.x), [&] { return vorlanx::log_gamma_correction(c.x); },
        c.expected));
}

TEST(LogOnePlus, HostileArgumentsRaiseNothing) {
  const Case cases[] = {
      {-1.0, exactly(-kInf)},
      {std::nextafter(-1.0, -2.0), exactly(kNaN)},
      {-kInf, exactly(kNaN)},
      {kInf, exactly(kInf)},
      {NAN, exactly(kNaN)},
      {0.0, exactly(0.0L)},
      {-0.0, exactly(-0.0L)},
      {kSubnormal, exactly(kSubnormal)},
      {-kSubnormal, exactly(-kSubnormal)},
      {std::nextafter(-1.0, 0.0), near(log1pl(std::nextafter(-1.0, 0.0)), 1e-18L)},
      {kMax, near(logl(kMax), 1e-18L)},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(behaves(
        call("log_one_plus", c.x), [&] { return vorlanx::log_one_plus(c.x); }, c.expected));
}

// Infinite shapes give -inf, bad shapes the sentinel. Shapes whose sum
// leaves the double range and a smaller shape above about 2.5e305 take the
// large-parameter form in extended precision, finite (beyond the double
// range for two shapes near DBL_MAX; log_beta.csv measures the others).
TEST(LogBeta, HostileShapesRaiseNothing) {
  const PairCase cases[] = {
      {kInf, 1.0, exactly(-kInf)},
      {1.0, kInf, exactly(-kInf)},
      {kInf, kInf, exactly(-kInf)},
      {kInf, kSubnormal, exactly(-kInf)},
      {kMax, 1e293, finite()},  // the sum rounds to inf
      {1e308, 1e308, finite()},
      {3e305, 3e305, finite()},  // the first sum about -2.1e308
      {kMax, kMax, finite()},    // ln B = -2.49e308
      {2e305, 2e305, finite()},
      {kMax, 1e291, finite()},
      {kMax, 1.0, near(-logl(kMax), 1e-15L)},  // B(p, 1) = 1/p
      {kSubnormal, 1.0, near(-logl(kSubnormal), 1e-15L)},
      {kSubnormal, kSubnormal, near(logl(2.0L / kSubnormal), 1e-15L)},  // B(a, a) ~ 2/a
      {2147483648.0, 2147483648.0, finite()},
      {NAN, kInf, exactly(99)},
      {-kInf, 1.0, exactly(99)},
      {0.0, kInf, exactly(99)},
      {-0.0, 1.0, exactly(99)},
      {1.0, -kSubnormal, exactly(99)},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(behaves(
        call("log_beta", c.a, c.b), [&] { return vorlanx::log_beta(c.a, c.b); }, c.expected));
}

}  // namespace hostile_tables
