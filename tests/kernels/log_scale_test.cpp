// The log-scale helpers: ln(e^a + e^b), with and without the clamp at 0,
// and ln(1 - e^L).
#include "kernels/log_scale.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "tests/support/hostile.hpp"

namespace {

using hostile::behaves;
using hostile::call;
using hostile::exactly;
using hostile::kInf;
using hostile::kMax;
using hostile::kNaN;
using hostile::kSubnormal;
using hostile::near;
using vorlanx::kLogZero;
using vorlanx::log_add_exp;
using vorlanx::log_add_exp_clamped;
using vorlanx::log_one_minus_exp;

TEST(LogAddExp, EqualAndDistantArguments) {
  EXPECT_EQ(static_cast<double>(log_add_exp(-3.0, -3.0)), -3.0 + 0.6931471805599453);
  EXPECT_EQ(static_cast<double>(log_add_exp(0.0, -1000.0)), 0.0);
  EXPECT_NEAR(static_cast<double>(log_add_exp(-1000.0, -1001.0)),
              -1000.0 + std::log1p(std::exp(-1.0)), 1e-13);
}

TEST(LogAddExp, HostileArgumentsRaiseNothing) {
  const struct {
    double a, b;
    hostile::Expected expected;
  } cases[] = {
      {kInf, kInf, exactly(kInf)},
      {kInf, -kInf, exactly(kInf)},
      {-kInf, kInf, exactly(kInf)},
      {-kInf, -kInf, exactly(-kInf)},
      {NAN, 1.0, exactly(kNaN)},
      {1.0, NAN, exactly(1.0 + 0.6931471805599453)},  // unordered: a + ln 2, as for a = b
      {kMax, kMax, exactly(kMax)},
      {kMax, -kMax, exactly(kMax)},
      {-kMax, kMax, exactly(kMax)},
      {1e300, 0.0, exactly(1e300)},
      {kSubnormal, -kSubnormal, near(0.6931471805599453L, 1e-16L)},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(behaves(
        call("log_add_exp", c.a, c.b), [&] { return log_add_exp(c.a, c.b); }, c.expected));
}

// With clamp = 1 a sum above 0 (a log probability beyond 1 by rounding)
// is 0; the log of zero on either side leaves the other.
TEST(LogAddExpClamped, PositiveSumIsZeroWithTheClamp) {
  EXPECT_EQ(log_add_exp_clamped(-0.1, -0.1, 1), 0.0);
  EXPECT_NEAR(log_add_exp_clamped(-0.1, -0.1, 0), -0.1 + std::log(2.0), 1e-16);
  EXPECT_EQ(log_add_exp_clamped(kLogZero, -3.5, 1), -3.5);
  EXPECT_EQ(log_add_exp_clamped(-3.5, kLogZero, 0), -3.5);
  EXPECT_NEAR(log_add_exp_clamped(-800.0, -801.0, 1), -800.0 + std::log1p(std::exp(-1.0)), 1e-13);
  EXPECT_EQ(log_add_exp_clamped(-1e-17, -2.0, 1), 0.0);
}

// From L = 0 on the other tail is ln 0; below 0 it keeps its digits, also
// where e^L is 1 in double (L within 1e-16 of 0), and inside the range.
// At the switch, L = -2^-14, the form in double is still within the
// library's 1e-12 (e^L rounded to double costs up to 9.1e-13 there); just
// above it 2^t - 1 holds every digit.
TEST(LogOneMinusExp, KeepsItsDigitsBelowZero) {
  for (double log_tail : {0.0, 1e-17}) EXPECT_EQ(log_one_minus_exp(log_tail), kLogZero);
  EXPECT_NEAR(log_one_minus_exp(-1e-17), std::log(1e-17), 1e-14);
  EXPECT_NEAR(log_one_minus_exp(-1e-10), std::log(-std::expm1(-1e-10)), 1e-14);
  EXPECT_NEAR(log_one_minus_exp(-0x1p-14), std::log(-std::expm1(-0x1p-14)), 1e-12);
  const double above = std::nextafter(-0x1p-14, 0.0);
  EXPECT_NEAR(log_one_minus_exp(above), std::log(-std::expm1(above)), 1e-14);
  EXPECT_NEAR(log_one_minus_exp(std::log(0.25)), std::log(0.75), 1e-16);
}

// L at or above 0, up to +inf and extended values beyond the double range,
// gives kLogZero; L far below -746, down to -inf, gives 0; a NaN passes on.
// L just below 0, down to the least subnormal and to extended values below
// the double range, gives the finite ln(-L) of its tiny tail. None of them
// raises an exception on the way to the double e^L or to 2^t - 1.
TEST(LogOneMinusExp, HostileLogProbabilitiesRaiseNothing) {
  const struct {
    long double log_probability;
    hostile::Expected expected;
  } cases[] = {
      {kInf, exactly(kLogZero)},
      {1e400L, exactly(kLogZero)},
      {DBL_MAX, exactly(kLogZero)},
      {709.8L, exactly(kLogZero)},
      {1.0L, exactly(kLogZero)},
      {4.9406564584124654e-324, exactly(kLogZero)},
      {0.0L, exactly(kLogZero)},
      {-0.0L, exactly(kLogZero)},
      {-1e-20L, near(logl(1e-20L), 0x1p-52L)},  // e^L rounds to 1 in double; within an ulp
      {-4.9406564584124654e-324L, near(logl(4.9406564584124654e-324L), 0x1p-52L)},
      {-1e-4000L, near(logl(1e-4000L), 0x1p-52L)},
      {-1e-10L, near(logl(-expm1l(-1e-10L)), 0x1p-52L)},
      {logl(0.25L), near(logl(0.75L), 1e-16L)},
      // e^L rounds to 0 in double from L = -746 down (half the least
      // subnormal is e^-745.13): ln(1 - 0) = -0 at and above -746, and
      // below it, where e^L is not formed, +0.
      {nextafterl(-746.0L, 0.0L), exactly(-0.0)},
      {-746.0L, exactly(-0.0)},
      {std::nextafter(-746.0, -kInf), exactly(0.0)},
      {-746.5L, exactly(0.0)},
      {-DBL_MAX, exactly(0.0)},
      {-1e400L, exactly(0.0)},
      {-kInf, exactly(0.0)},
      {kNaN, exactly(kNaN)},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(hostile::behaves(
        "log_one_minus_exp(" + hostile::text(c.log_probability) + ")",
        [&] { return log_one_minus_exp(c.log_probability); }, c.expected));
}

}  // namespace
