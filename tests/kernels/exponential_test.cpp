// exponential, power, split_exponent and the truncating conversion.
#include "kernels/exponential.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <csetjmp>
#include <cstring>

#include "host/host.hpp"
#include "kernels/x87.hpp"
#include "tests/support/attached_host.hpp"
#include "tests/support/hostile.hpp"
#include "tests/support/strict_control_word.hpp"
#include "tests/support/zeld_arguments.hpp"

namespace {

using vorlanx::exponential;
using vorlanx::power;

// floor_extended rounds under the current rounding control and steps down
// where that went up: floor under each of the four rounding fields (traps
// enabled), with the control word left as it was.
TEST(FloorExtended, FloorUnderEveryRoundingControl) {
  // The values sit where a rounded integer can land above its argument. Under round-to-nearest
  // -0x1p-70 becomes -0, which is greater than the argument, so the step down must give -1; 1 -
  // 2^-64, the last extended value below 1, rounds to 1 and must come back to 0. At 2^62 the
  // 64-bit significand still has one fraction bit, worth 0.5, and from 2^63 on each value is
  // already an integer.
  const long double cases[] = {2.5L,
                               -2.5L,
                               3.0L,
                               -3.0L,
                               0.5L,
                               -0.5L,
                               0.0L,
                               -0.0L,
                               0x1p-70L,
                               -0x1p-70L,
                               1.0L - 0x1p-64L,
                               -(1.0L - 0x1p-64L),
                               0x1p62L + 0.5L,
                               -0x1p62L - 0.5L,
                               0x1p63L,
                               1e300L,
                               -1e300L,
                               LDBL_TRUE_MIN,
                               -LDBL_TRUE_MIN,
                               __builtin_infl(),
                               -__builtin_infl(),
                               __builtin_nanl("")};
  // Kept for the last check of the test: the lambda below loads another control word and does not
  // put this one back itself.
  const uint16_t own = vorlanx::x87::store_control_word();
  // Bits 10 and 11 of the x87 control word: to nearest, down, up, toward zero. The OR below
  // reaches all four only while the rounding field of kEvaluationControlWord is itself zero.
  for (uint16_t rounding : {0x0000, 0x0400, 0x0800, 0x0C00}) {
    const uint16_t word = static_cast<uint16_t>(qexhost::kEvaluationControlWord | rounding);
    for (long double t : cases) {
      volatile long double got = 0;
      uint16_t after = 0;
      const bool ran = testing_support::runs_without_trap([&] {
        vorlanx::x87::load_control_word(word);
        got = vorlanx::floor_extended(t);
        // Read inside the lambda, straight after the call, so that it shows what floor_extended
        // left behind and not what the wrapper restores.
        after = vorlanx::x87::store_control_word();
      });
      EXPECT_TRUE(ran) << hostile::text(t) << " under " << std::hex << word;
      // EXPECT_EQ would not do here: the NaN row is unequal even to itself, and a +0 would pass
      // for the -0 that floorl keeps.
      EXPECT_TRUE(hostile::identical(static_cast<long double>(got), floorl(t)))
          << hostile::text(t) << " under " << std::hex << word << ": " << hostile::text(got);
      EXPECT_EQ(after, word);
    }
  }
  // Holds only if runs_without_trap puts the caller's control word back after each run; otherwise
  // the rounding of one case would leak into the reference floorl of the next.
  EXPECT_EQ(vorlanx::x87::store_control_word(), own);
}

// The extended result outlives the double range at both ends. e^-745 is about 2^-1074.8, an
// ordinary extended number that becomes subnormal or zero only in the conversion to double; e^710
// is about 2.2e308, above DBL_MAX, so it is finite as long double and infinite once converted.
TEST(Exponential, ExactAndRangeEnds) {
  EXPECT_EQ(exponential(0.0), 1.0L);
  const double underflow = static_cast<double>(exponential(-745.0));
  EXPECT_TRUE(underflow == 0 || std::fpclassify(underflow) == FP_SUBNORMAL);
  const long double big = exponential(710.0);
  EXPECT_TRUE(std::isfinite(big));
  // The quotient is rounded to double before the comparison, and the doubles next to 1 are about
  // 1.1e-16 and 2.2e-16 away, so a bound of 1e-17 demands that it round to exactly 1.
  EXPECT_NEAR(static_cast<double>(big / expl(710.0L)), 1.0, 1e-17);
  EXPECT_TRUE(std::isinf(static_cast<double>(big)));
}

using hostile::behaves;
using hostile::call;
using hostile::exactly;
using hostile::finite;
using hostile::kInf;
using hostile::kMax;
using hostile::kNaN;
using hostile::kSubnormal;
using hostile::near;

// 2^t leaves the extended range from t = 16384 on, which e^x reaches at
// x = 16384 ln 2 = 11356.5234...: +inf from a range test, no overflow; the
// last double below that x still gives its finite value.
TEST(Exponential, HostileArgumentsRaiseNothing) {
  // The bound 16384 ln 2 falls between two adjacent doubles, ...9ef and ...9f0, hence the
  // hexadecimal rows: the first must still be finite, the second already +inf. References are
  // taken at the double's own value, cast to long double, because an error in x becomes a relative
  // error of the same size in e^x; 709.8L differs from the double 709.8 by far more than 1e-17. At
  // -11355 the result is about 2^-16381.8, just above the least normal extended number, 2^-16382.
  const struct {
    double x;
    hostile::Expected expected;
  } cases[] = {
      {kInf, exactly(kInf)},
      {-kInf, exactly(0.0L)},
      {NAN, exactly(kNaN)},
      {0.0, exactly(1.0L)},
      {-0.0, exactly(1.0L)},
      {kSubnormal, exactly(1.0L)},
      {-kSubnormal, exactly(1.0L)},
      {709.8, near(expl(static_cast<long double>(709.8)), 1e-17L)},  // beyond the double range
      {11356.0, near(expl(11356.0L), 1e-15L)},
      {11356.5234, near(expl(static_cast<long double>(11356.5234)), 1e-15L)},
      {0x1.62e42fefa39efp+13, near(expl(0x1.62e42fefa39efp+13L), 1e-15L)},  // 11356.523406294144
      {0x1.62e42fefa39fp+13, exactly(kInf)},
      {0x1.62e42fefa39f1p+13, exactly(kInf)},
      {11356.5235, exactly(kInf)},
      {11400.0, exactly(kInf)},
      {2147483648.0, exactly(kInf)},
      {kMax, exactly(kInf)},
      {-11355.0, near(expl(-11355.0L), 1e-15L)},
      {-11400.0, exactly(0.0L)},  // 2^-16446.8, below half the least extended subnormal
      {-12000.0, exactly(0.0L)},
      {-kMax, exactly(0.0L)},
  };
  // The expected values were computed while the table was built, so only the call under test runs
  // inside behaves.
  for (const auto& c : cases)
    EXPECT_TRUE(behaves(
        call("exponential", c.x), [&] { return vorlanx::exponential(c.x); }, c.expected));
}

// Results beyond the extended range are +inf (with the sign of an odd
// power of a negative base); non-finite operands take the limits of
// 2^(y log2|x|), NaN where there is none (1^inf, inf^0).
TEST(Power, HostileArgumentsRaiseNothing) {
  // With t = y log2|x|, the finite rows bracket the ends of the extended range: kSubnormal is
  // 2^-1074, so the power -2 gives 2^2148, while -16 gives t = 17184, past 16384, and +inf.
  // std::pow cannot supply the expected values throughout: it returns 1 for 1^inf, 1^NaN and
  // NaN^0, where NaN is expected here, and keeps the sign in (-0)^3, where +0 is expected. A
  // negative base takes its sign from the parity of y, up to the last odd and even exponents in
  // the int32 range.
  const struct {
    double x, y;
    hostile::Expected expected;
  } cases[] = {
      {2.0, kInf, exactly(kInf)},
      {2.0, -kInf, exactly(0.0L)},
      {0.5, kInf, exactly(0.0L)},
      {0.5, -kInf, exactly(kInf)},
      {kSubnormal, kInf, exactly(0.0L)},
      {kSubnormal, -kInf, exactly(kInf)},
      {kMax, kInf, exactly(kInf)},
      {1.0, kInf, exactly(kNaN)},
      {1.0, -kInf, exactly(kNaN)},
      {kInf, 2.0, exactly(kInf)},
      {kInf, 0.5, exactly(kInf)},
      {kInf, -2.0, exactly(0.0L)},
      {kInf, 0.0, exactly(kNaN)},
      {kInf, kInf, exactly(kInf)},
      {kInf, -kInf, exactly(0.0L)},
      {kInf, NAN, exactly(kNaN)},
      {2.0, NAN, exactly(kNaN)},
      {1.0, NAN, exactly(kNaN)},
      {NAN, 2.0, exactly(kNaN)},
      {NAN, 0.0, exactly(kNaN)},
      {kMax, 2.0, finite()},
      {kMax, 16.0, finite()},  // t = 16 log2(DBL_MAX), just below 16384
      {kMax, 17.0, exactly(kInf)},
      {1e300, 100.0, exactly(kInf)},
      {1e-300, -100.0, exactly(kInf)},
      {1e-300, 100.0, exactly(0.0L)},
      {kSubnormal, -2.0, finite()},
      {kSubnormal, -16.0, exactly(kInf)},
      {2.0, 16383.0, exactly(ldexpl(1.0L, 16383))},
      {2.0, std::nextafter(16384.0, 0.0), near(powl(2.0L, std::nextafter(16384.0, 0.0)), 1e-15L)},
      {2.0, 16384.0, exactly(kInf)},  // t = 16384 exactly
      {2.0, std::nextafter(16384.0, kInf), exactly(kInf)},
      // |t| < 1 by 2^t - 1 alone, from t = 1 on with the scaling.
      {2.0, std::nextafter(1.0, 0.0), near(powl(2.0L, std::nextafter(1.0, 0.0)), 0x1p-63L)},
      {2.0, 1.0, exactly(2.0L)},
      {2.0, std::nextafter(1.0, 2.0), near(powl(2.0L, std::nextafter(1.0, 2.0)), 0x1p-63L)},
      {2.0, -16445.0, exactly(ldexpl(1.0L, -16445))},  // the least extended subnormal
      {2.0, -20000.0, exactly(0.0L)},
      {-2.0, 16383.0, exactly(-ldexpl(1.0L, 16383))},
      {-2.0, 16384.0, exactly(kInf)},
      {-2.0, 16385.0, exactly(-kInf)},
      {-kInf, 3.0, exactly(-kInf)},
      {-kInf, 2.0, exactly(kInf)},
      {-kInf, -3.0, exactly(-0.0L)},
      {-kInf, -2.0, exactly(0.0L)},
      {-kInf, 0.0, exactly(kNaN)},
      {-kMax, 17.0, exactly(-kInf)},
      {-kSubnormal, -2147483647.0, exactly(-kInf)},
      {-1.0, 2147483646.0, exactly(1.0L)},
      {-1.0, 2147483647.0, exactly(-1.0L)},  // 2147483648: a domain error (PowerDomain)
      {-1.0, -2147483647.0, exactly(-1.0L)},
      {-1.0, -2147483648.0, exactly(1.0L)},  // -2147483649: a domain error
      {0.0, kSubnormal, exactly(0.0L)},      // 0 and below: a domain error
      {0.0, kInf, exactly(0.0L)},
      {-0.0, 3.0, exactly(0.0L)},
      {-0.0, kInf, exactly(0.0L)},
  };
  for (const auto& c : cases)
    EXPECT_TRUE(behaves(
        call("power", c.x, c.y), [&] { return vorlanx::power(c.x, c.y); }, c.expected));
}

// Results that are exact in binary are compared with EXPECT_EQ, with no tolerance to hide a
// rounding error in the logarithm or the scaling.
TEST(Power, ExactCases) {
  EXPECT_EQ(power(2.0, 10.0), 1024.0L);
  EXPECT_EQ(power(-2.0, 3.0), -8.0L);
  EXPECT_EQ(power(-2.0, 2.0), 4.0L);
  EXPECT_EQ(power(-2.0, -3.0), -0.125L);
  EXPECT_EQ(power(1.0, 12345.678), 1.0L);
  // A finite nonzero base of either sign gives 1 for exponent 0; a zero base does not, 0^0 being a
  // domain error (PowerDomain).
  for (double x : {1e-300, 0.3, 7.5, -3.25, 1e300}) EXPECT_EQ(power(x, 0.0), 1.0L) << x;
  const long double zero = power(0.0, 2.5);
  EXPECT_EQ(zero, 0.0L);
  // Needed beside the comparison above, which -0 would also pass.
  EXPECT_FALSE(std::signbit(zero));
  // The exponent is about 1.85e-17 short of 1/3, so the exact power is about 3 - 1.8e-16. Doubles
  // near 3 are 4.4e-16 apart, so that rounds to 3, and the 4e-16 bound accepts no neighbouring
  // double.
  EXPECT_NEAR(static_cast<double>(power(27.0, 0.3333333333333333)), 3.0, 4e-16);
}

// A math-error service that remembers the record and leaves power by
// longjmp, as a host does.
std::jmp_buf math_error_exit;
// Holds the last record seen by catch_math_error. It is a copy because the jump abandons the
// frames of the call that reported it, and a record living there would be gone.
vorlanx::MathErrorRecord reported;
// Declared with a result but never returns one: control goes from here straight back to the setjmp
// in reports_domain_error, so whatever power would do after the service returns is not exercised.
int32_t catch_math_error(int32_t, int32_t, vorlanx::MathErrorRecord* record) {
  std::memcpy(&reported, record, sizeof reported);
  // The value 1 becomes the second return of setjmp, which tells a report from the first, direct
  // return of 0. math_error_exit must have been set by a caller that is still active.
  std::longjmp(math_error_exit, 1);
}

// Routes domain errors of power to catch_math_error by way of the attached host's service table,
// and turns each report into a plain bool for the tests.
class PowerDomain : public testing_support::AttachedHost {
 protected:
  void SetUp() override {
    // The slot type is generic, hence the cast; catch_math_error must keep the signature through
    // which the service is called, as the compiler can no longer check it.
    host_.context()->service_tables[vorlanx::kMathErrorTable][vorlanx::kMathErrorSlot] =
        reinterpret_cast<vorlanx::ServiceSlot>(catch_math_error);
  }
  // True when power(x, y) was reported as a domain error.
  bool reports_domain_error(double x, double y) {
    // Cleared first, so that fields left from an earlier case cannot satisfy the checks on this
    // one.
    std::memset(&reported, 0, sizeof reported);
    // The jump runs no destructors, so nothing that needs one should be alive between this point
    // and the service call.
    if (setjmp(math_error_exit) == 0) {
      // Stored in a volatile so that the call is not dropped as unused.
      volatile long double r = power(x, y);
      (void)r;
      return false;
    }
    return true;
  }
};

// Covers the kinds of domain error: a zero base with an exponent of 0 or below, and a negative
// base with an exponent that is fractional, NaN or an integer outside int32. The record carries
// the operands in reverse, y as operand_1 and x as operand_2.
TEST_F(PowerDomain, ReportsExponentFirstThenBase) {
  struct Case {
    double x, y;
  } cases[] = {
      {0.0, 0.0},           {0.0, -1.0},           {-0.0, -2.5}, {-8.0, 0.3333333333333333},
      {-2.0, 2147483648.0}, {-2.0, -2147483649.0}, {-2.0, NAN}};
  for (const auto& c : cases) {
    ASSERT_TRUE(reports_domain_error(c.x, c.y)) << c.x << "^" << c.y;
    EXPECT_EQ(reported.kind, 1);
    EXPECT_STREQ(reported.routine_name, "POW");
    // Compared as bytes, so that -0 and 0 stay distinct. For a NaN exponent the content of
    // operand_1 is left open, since its payload may change on the way.
    EXPECT_TRUE(std::memcmp(&reported.operand_1, &c.y, 8) == 0 || std::isnan(c.y)) << c.y;
    EXPECT_EQ(std::memcmp(&reported.operand_2, &c.x, 8), 0) << c.x;
    uint64_t bits;
    std::memcpy(&bits, &reported.result_value, 8);
    // The same bit pattern is expected for every row, whatever the operands; comparing bits rather
    // than a decimal value leaves no room for rounding.
    EXPECT_EQ(bits, 0x7FEFFFFFD7B96099ull);
  }
  // The last exponents accepted on each side for a negative base. One step further out, 2147483648
  // and -2147483649, are rows of the table above.
  EXPECT_FALSE(reports_domain_error(-2.0, 2147483647.0));
  EXPECT_FALSE(reports_domain_error(-2.0, -2147483648.0));
}

// Every domain error, non-finite operands among them, reaches the host's
// service without an exception on the way.
TEST_F(PowerDomain, ReportsHostileOperandsWithoutATrap) {
  // Pairs with a negative infinite base and an infinite or NaN exponent belong here, while the
  // same exponents with +inf as base return a limit or NaN (HostileArgumentsRaiseNothing). 1e10 is
  // an integer, but outside int32; kSubnormal as exponent is a fraction, however close to 0.
  const struct {
    double x, y;
  } cases[] = {{0.0, NAN},        {-0.0, -kInf}, {0.0, -kSubnormal},  {-2.0, NAN},
               {-2.0, kInf},      {-2.0, -kInf}, {-kInf, 0.5},        {-kInf, kInf},
               {-kInf, NAN},      {-kMax, 0.5},  {-kSubnormal, 1e10}, {-2.0, 2147483648.0},
               {-2.0, kSubnormal}};
  for (const auto& c : cases) {
    // A flag local to the loop, which hides the record of the same name. It stays false if a trap
    // cuts the call short.
    bool reported = false;
    // Both setjmp and longjmp happen within the lambda, so the jump never leaves runs_without_trap
    // and its own clean-up still runs.
    EXPECT_TRUE(testing_support::runs_without_trap([&] {
      reported = reports_domain_error(c.x, c.y);
    })) << call("power", c.x, c.y)
        << " traps";
    // Checked apart from the trap, because a power that simply returned a value would pass the
    // check above.
    EXPECT_TRUE(reported) << call("power", c.x, c.y);
  }
}

// x = m 2^e with |m| in [0.5, 1), and 0 for both when x is 0. The subnormal 3 * 2^-1074 must be
// normalised first: 0.75 * 2^-1072. An exact power of two takes m = 0.5, so 8 gives e = 4, not 3.
TEST(SplitExponent, MantissaAndExponent) {
  struct Case {
    double x, m;
    int32_t e;
  } cases[] = {{8.0, 0.5, 4}, {-0.75, -0.75, 0},
               {0.0, 0.0, 0}, {3 * std::ldexp(1.0, -1074), 0.75, -1072},
               {1.0, 0.5, 1}, {-std::ldexp(1.0, 1023), -0.5, 1024}};
  for (const auto& c : cases) {
    // No row expects 99, so an exponent that was never written shows up as a failure.
    int32_t e = 99;
    EXPECT_EQ(vorlanx::split_exponent(c.x, &e), c.m) << c.x;
    EXPECT_EQ(e, c.e) << c.x;
  }
}

// Zeros, subnormals, the ends of the double range, infinities and NaN, in
// both the exponent-field split and the unit's extraction.
TEST(SplitExponent, HostileArgumentsRaiseNothing) {
  // One table serves both functions, which must therefore agree on it, down to e = 0 for
  // infinities and NaN. The quotient kMax / 2^1024 is 1 - 2^-53, exact in extended precision.
  const struct {
    double x;
    long double m;
    int32_t e;
  } cases[] = {{0.0, 0.0L, 0},
               {-0.0, -0.0L, 0},
               {kSubnormal, 0.5L, -1073},
               {-kSubnormal, -0.5L, -1073},
               {DBL_MIN, 0.5L, -1021},
               {kMax, kMax / ldexpl(1.0L, 1024), 1024},
               {-kMax, -kMax / ldexpl(1.0L, 1024), 1024},
               {kInf, kInf, 0},
               {-kInf, -kInf, 0},
               {NAN, kNaN, 0}};
  for (const auto& c : cases) {
    // Separate variables, so that the second function cannot pass on an exponent written by the
    // first.
    int32_t e = 99, e_extracted = 99;
    EXPECT_TRUE(behaves(
        call("split_exponent", c.x), [&] { return vorlanx::split_exponent(c.x, &e); },
        exactly(c.m)));
    EXPECT_EQ(e, c.e) << c.x;
    EXPECT_TRUE(behaves(
        call("split_exponent_extracted", c.x),
        [&] { return vorlanx::split_exponent_extracted(c.x, &e_extracted); }, exactly(c.m)));
    EXPECT_EQ(e_extracted, c.e) << c.x;
  }
}

// Beyond the int32 range, infinities included, the conversion saturates; a
// NaN gives INT32_MIN; nothing raises invalid.
TEST(TruncateToInt32, HostileArgumentsRaiseNothing) {
  // Truncation puts the bounds a whole unit beyond int32 on the negative side: everything above
  // -2147483649 still truncates to INT32_MIN or more, and everything below 2147483648 to INT32_MAX
  // or less. The nextafterl rows therefore expect the same number as the saturated ones beside
  // them.
  const struct {
    long double x;
    int32_t expected;
  } cases[] = {{kInf, INT32_MAX},
               {-kInf, INT32_MIN},
               {kNaN, INT32_MIN},
               {LDBL_MAX, INT32_MAX},
               {-LDBL_MAX, INT32_MIN},
               {kMax, INT32_MAX},
               {-kMax, INT32_MIN},
               {2147483648.0L, INT32_MAX},
               {nextafterl(2147483648.0L, 0.0L), INT32_MAX},  // converted, not saturated
               {-2147483649.0L, INT32_MIN},
               {nextafterl(-2147483649.0L, 0.0L), INT32_MIN},
               {2147483647.0L, INT32_MAX},
               {-2147483648.0L, INT32_MIN},
               {0.0L, 0},
               {-0.0L, 0},
               {kSubnormal, 0},
               {-kSubnormal, 0},
               {LDBL_TRUE_MIN, 0}};
  for (const auto& c : cases)
    EXPECT_TRUE(behaves(
        "truncate_to_int32(" + hostile::text(c.x) + ")",
        [&] { return vorlanx::truncate_to_int32(c.x); }, exactly(c.expected)));
}

// Runs all conversions in one stretch under a control word that traps, and leaves every
// expectation until the caller's word is back, so that the test framework never runs under the
// strict one.
TEST(TruncateToInt32, TowardZeroSaturatingAndRestoringTheControlWord) {
  const uint16_t before = vorlanx::x87::store_control_word();
  struct Case {
    long double x;
    int32_t expected;
  } cases[] = {{2.9L, 2},
               {-2.9L, -2},
               {0.5L, 0},
               {-0.5L, 0},
               {2147483647.9L, INT32_MAX},
               {-2147483648.9L, INT32_MIN},
               {1e10L, INT32_MAX},
               {-1e10L, INT32_MIN},
               {NAN, INT32_MIN}};
  // Must come before the load: an exception flag left set from earlier would trap at a following
  // x87 instruction once its mask is lifted.
  vorlanx::x87::clear_exceptions();
  vorlanx::x87::load_control_word(qexhost::kEvaluationControlWord);  // traps on invalid
  int32_t got[std::size(cases)];
  for (size_t i = 0; i < std::size(cases); ++i) got[i] = vorlanx::truncate_to_int32(cases[i].x);
  // Read before the caller's word is restored below, otherwise the comparison would say nothing
  // about truncate_to_int32.
  const uint16_t after = vorlanx::x87::store_control_word();
  vorlanx::x87::load_control_word(before);
  EXPECT_EQ(after, qexhost::kEvaluationControlWord);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(got[i], cases[i].expected) << i;
}

// e^(-n p) and p^n, the binomial terms' factors, over the fractions and
// sizes an evaluation of ZELD hands them, under the strict host control
// word; a trap ends the test process with SIGFPE.
TEST(Exponential, ZeldArgumentsRaiseNoTrap) {
  // Writing each result to a volatile keeps the calls from being optimised away. The values are
  // not checked here, only that computing them raises no trap.
  volatile long double sink = 0;
  testing_support::under_strict_control_word([&] {
    for (double p : testing_support::kZeldFractions)
      for (double n : testing_support::kZeldSizes) sink = vorlanx::exponential(-(n * p));
  });
  (void)sink;
}

// Takes the same pairs of fraction and size as the exponential test above, with p as base and n as
// exponent.
TEST(Power, ZeldArgumentsRaiseNoTrap) {
  volatile long double sink = 0;
  testing_support::under_strict_control_word([&] {
    for (double p : testing_support::kZeldFractions)
      for (double n : testing_support::kZeldSizes) sink = power(p, n);
  });
  (void)sink;
}

}  // namespace
