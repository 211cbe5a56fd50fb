// exponential, power, split_exponent and the truncating conversion.
#include <gtest/gtest.h>

#include <cmath>
#include <csetjmp>
#include <cstring>

#include "host/host.hpp"
#include "kernels/exponential.hpp"
#include "kernels/x87.hpp"

namespace {

using vorlanx::exponential;
using vorlanx::power;

TEST(Exponential, ExactAndRangeEnds) {
  EXPECT_EQ(exponential(0.0), 1.0L);
  const double underflow = static_cast<double>(exponential(-745.0));
  EXPECT_TRUE(underflow == 0 || std::fpclassify(underflow) == FP_SUBNORMAL);
  const long double big = exponential(710.0);
  EXPECT_TRUE(std::isfinite(big));
  EXPECT_NEAR(static_cast<double>(big / expl(710.0L)), 1.0, 1e-17);
  EXPECT_TRUE(std::isinf(static_cast<double>(big)));
}

TEST(Power, ExactCases) {
  EXPECT_EQ(power(2.0, 10.0), 1024.0L);
  EXPECT_EQ(power(-2.0, 3.0), -8.0L);
  EXPECT_EQ(power(-2.0, 2.0), 4.0L);
  EXPECT_EQ(power(-2.0, -3.0), -0.125L);
  EXPECT_EQ(power(1.0, 12345.678), 1.0L);
  for (double x : {1e-300, 0.3, 7.5, -3.25, 1e300}) EXPECT_EQ(power(x, 0.0), 1.0L) << x;
  const long double zero = power(0.0, 2.5);
  EXPECT_EQ(zero, 0.0L);
  EXPECT_FALSE(std::signbit(zero));
  EXPECT_NEAR(static_cast<double>(power(27.0, 0.3333333333333333)), 3.0, 4e-16);
}

// A math-error service that remembers the record and leaves power by
// longjmp, as a host does.
std::jmp_buf math_error_exit;
vorlanx::MathErrorRecord reported;
int32_t catch_math_error(int32_t, int32_t, vorlanx::MathErrorRecord* record) {
  std::memcpy(&reported, record, sizeof reported);
  std::longjmp(math_error_exit, 1);
}

class PowerDomain : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.attach_directly();
    host_.context()->service_tables[vorlanx::kMathErrorTable][vorlanx::kMathErrorSlot] =
        reinterpret_cast<vorlanx::ServiceSlot>(catch_math_error);
  }
  // True when power(x, y) was reported as a domain error.
  bool reports_domain_error(double x, double y) {
    std::memset(&reported, 0, sizeof reported);
    if (setjmp(math_error_exit) == 0) {
      volatile long double r = power(x, y);
      (void)r;
      return false;
    }
    return true;
  }
  qexhost::Host host_;
};

TEST_F(PowerDomain, ReportsExponentFirstThenBase) {
  struct Case {
    double x, y;
  } cases[] = {{0.0, 0.0}, {0.0, -1.0}, {-0.0, -2.5}, {-8.0, 0.3333333333333333},
               {-2.0, 2147483648.0}, {-2.0, -2147483649.0}, {-2.0, NAN}};
  for (const auto& c : cases) {
    ASSERT_TRUE(reports_domain_error(c.x, c.y)) << c.x << "^" << c.y;
    EXPECT_EQ(reported.kind, 1);
    EXPECT_STREQ(reported.routine_name, "POW");
    EXPECT_TRUE(std::memcmp(&reported.operand_1, &c.y, 8) == 0 || std::isnan(c.y)) << c.y;
    EXPECT_EQ(std::memcmp(&reported.operand_2, &c.x, 8), 0) << c.x;
    uint64_t bits;
    std::memcpy(&bits, &reported.result_value, 8);
    EXPECT_EQ(bits, 0x7FEFFFFFD7B96099ull);
  }
  EXPECT_FALSE(reports_domain_error(-2.0, 2147483647.0));
  EXPECT_FALSE(reports_domain_error(-2.0, -2147483648.0));
}

TEST(SplitExponent, MantissaAndExponent) {
  struct Case {
    double x, m;
    int32_t e;
  } cases[] = {{8.0, 0.5, 4}, {-0.75, -0.75, 0}, {0.0, 0.0, 0}, {3 * std::ldexp(1.0, -1074), 0.75, -1072},
               {1.0, 0.5, 1}, {-std::ldexp(1.0, 1023), -0.5, 1024}};
  for (const auto& c : cases) {
    int32_t e = 99;
    EXPECT_EQ(vorlanx::split_exponent(c.x, &e), c.m) << c.x;
    EXPECT_EQ(e, c.e) << c.x;
  }
}

TEST(TruncateToInt32, TowardZeroSaturatingAndRestoringTheControlWord) {
  const uint16_t before = vorlanx::x87::store_control_word();
  struct Case {
    long double x;
    int32_t expected;
  } cases[] = {{2.9L, 2},          {-2.9L, -2},         {0.5L, 0},
               {-0.5L, 0},         {2147483647.9L, INT32_MAX}, {-2147483648.9L, INT32_MIN},
               {1e10L, INT32_MAX}, {-1e10L, INT32_MIN}, {NAN, INT32_MIN}};
  vorlanx::x87::clear_exceptions();
  vorlanx::x87::load_control_word(qexhost::kEvaluationControlWord);  // traps on invalid
  int32_t got[std::size(cases)];
  for (size_t i = 0; i < std::size(cases); ++i) got[i] = vorlanx::truncate_to_int32(cases[i].x);
  const uint16_t after = vorlanx::x87::store_control_word();
  vorlanx::x87::load_control_word(before);
  EXPECT_EQ(after, qexhost::kEvaluationControlWord);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(got[i], cases[i].expected) << i;
}

}  // namespace
