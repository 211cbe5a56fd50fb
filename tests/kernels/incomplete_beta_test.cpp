// The regularized incomplete beta function.
#include "kernels/incomplete_beta.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "kernels/beta_fraction.hpp"
#include "kernels/error_function.hpp"
#include "tests/support/hostile.hpp"
#include "tests/support/strict_control_word.hpp"
#include "tests/support/zeld_arguments.hpp"
#include "tools/accuracy/kernel_rows.hpp"
#include "tools/reference_table.hpp"

namespace {

using vorlanx::incomplete_beta;

struct Outcome {
  int32_t status;
  double result, density;
};

Outcome evaluate(double x, double a, double b) {
  Outcome o{0, hostile::kUnwritten, hostile::kUnwritten};
  o.status = incomplete_beta(x, a, b, &o.result, &o.density);
  return o;
}

// The fallback's reference points lie where the continued fraction settles
// on neither tail within its 399 passes (incomplete_beta takes the longer
// fraction there, before Paulson's approximation), and Paulson's
// approximation, the last resort, is good to 2e-8 of the result there: its
// corrections 1/(9a) and 1/(9b) each belong to their own shape (exchanged,
// the result at the mean of a = 2e9, b = 1e6 moves by 5e-4).
TEST(IncompleteBeta, FallbackReferencePointsAreWhereTheFractionSettlesOnNeitherTail) {
  constexpr double kTolerance = 0x1.0000000000002p-50;  // incomplete_beta's
  const auto table = reference::load(VORLANX_TEST_DATA, "incomplete_beta_fallback.csv");
  ASSERT_FALSE(table.rows.empty());
  for (const auto& r : table.rows) {
    const double x = r.number("x"), a = r.number("a"), b = r.number("b");
    double f;
    EXPECT_FALSE(vorlanx::beta_continued_fraction(a, b, x, 1 - x, kTolerance, &f) ||
                 vorlanx::beta_continued_fraction(b, a, 1 - x, x, kTolerance, &f))
        << "line " << r.line << ": the fraction settles";
    EXPECT_TRUE(vorlanx::paulson_applies(a, b)) << "line " << r.line;
    const double approximation = vorlanx::normal_cdf(vorlanx::paulson_deviate(x, a, b));
    EXPECT_NEAR(approximation, r.number("ibeta"), 2e-8 * r.number("ibeta")) << "line " << r.line;
  }
}

// Paulson's approximation applies where one shape exceeds 5000 and the
// other 100: each bound at its value and one double either side, with the
// shapes in both orders.
TEST(PaulsonApplies, OnBothSidesOfItsShapeBounds) {
  const struct {
    double large, small;
    bool applies;
  } cases[] = {
      {std::nextafter(5000.0, 0.0), 200, false},
      {5000, 200, false},
      {std::nextafter(5000.0, 1e4), 200, true},
      {6000, std::nextafter(100.0, 0.0), false},
      {6000, 100, false},
      {6000, std::nextafter(100.0, 1e4), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vorlanx::paulson_applies(c.large, c.small), c.applies) << c.large << " " << c.small;
    EXPECT_EQ(vorlanx::paulson_applies(c.small, c.large), c.applies) << c.small << " " << c.large;
  }
}

// A tiny first shape puts the mass at 0: I_x(a, 1) = x^a and
// I_x(a, 2) = x^a (1 + a (1 - x)) are about 1 already at tiny x, which lies
// far above the mean. Where 1 - x rounds to 1 (x <= 2^-54) the direct tail
// is taken, whatever the tail-choice test says. The error is the rounding
// of the log density, up to about 745 in size.
TEST(IncompleteBeta, TinyFirstShapeAtTinyX) {
  for (double a : {1e-40, 1e-300, 4.9406564584124654e-324}) {
    for (double x : {1e-300, 1e-20, 1e-17, 0x1p-54, 0.3}) {
      const long double x_to_a = expl(a * logl(x));
      const auto one = evaluate(x, a, 1.0);
      ASSERT_EQ(one.status, 0) << x << " " << a;
      EXPECT_NEAR(one.result, static_cast<double>(x_to_a), 1e-13) << x << " " << a;
      const auto two = evaluate(x, a, 2.0);
      ASSERT_EQ(two.status, 0) << x << " " << a;
      EXPECT_NEAR(two.result, static_cast<double>(x_to_a * (1 + a * (1 - x))), 1e-13)
          << x << " " << a;
    }
  }
  // Shapes of 5e-324 and 7e-304: the mass at 0 is b / (a + b), about 1.
  const auto o = evaluate(5.4182997526723365e-20, 4.9406564584124654e-324, 7.0632779306828688e-304);
  ASSERT_EQ(o.status, 0);
  EXPECT_NEAR(o.result, 1.0, 1e-13);
}

// The cases that pin each method's region (beta_cases.csv, each named for
// its method): I_x(a, b) and the density within 1e-12 relative of mpmath
// where they are normal doubles, the result not where Paulson's
// approximation takes over (its own rows in docs/accuracy.md). The lower
// tail comes directly where the upper one is nearly 1 (a = 26.68,
// b = 2.6e-5 at x = 0.9134, 1 - I within 8e-7 of 1), from the series of a
// tiny second shape where the fraction cannot give it (b = 1.5e-294 at
// x = 0.99998: I = 1.7e-293); the density from the saddle-point form for
// huge shapes (I = 0.0347 at a = 2.6e8, b = 9.4e8), the fraction in
// extended precision there.
TEST(IncompleteBeta, CasesOfEachMethodWithinTheBound) {
  const auto cases = reference::load(VORLANX_TEST_DATA, "beta_cases.csv");
  ASSERT_FALSE(cases.rows.empty());
  for (const auto& row : cases.rows) {
    const auto o = evaluate(row.number("x"), row.number("a"), row.number("b"));
    SCOPED_TRACE(::testing::Message()
                 << "line " << row.line << " (" << row.text("case") << "): x " << row.text("x")
                 << " a " << row.text("a") << " b " << row.text("b"));
    ASSERT_EQ(o.status, 0);
    const bool normal =
        accuracy::normal_approximation_taken(row.number("x"), row.number("a"), row.number("b"));
    const struct {
      double got;
      const char* column;
      bool measured;
    } outputs[] = {{o.result, "log_lower", !normal}, {o.density, "log_density", true}};
    for (const auto& [got, column, measured] : outputs) {
      if (!measured) continue;
      const long double exact = expl(row.extended(column));
      if (!(exact >= DBL_MIN && exact <= DBL_MAX)) continue;
      EXPECT_LE(fabsl(got - exact), 1e-12L * exact) << column;
    }
  }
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
  const double cases[][3] = {{0.3, 2, 3},   {0.9, 2, 3},      {0.05, 50, 950}, {0.07, 50, 950},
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
    EXPECT_EQ(o.result, hostile::kUnwritten);  // untouched
    EXPECT_EQ(o.density, hostile::kUnwritten);
  }
  const double bad[][3] = {{0.5, 0, 1}, {0.5, 1, -1},  {1.5, 1, 1},  {-0.1, 1, 1},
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

// The end value replaces the tail where the log density is below
// -708.3964185, the logarithm of the least normal double: for Beta(2, 1),
// density 2x, at the first double x whose computed log density is that
// bound itself the tail (x^2, 0 in double) comes with its density, just
// below it with the end value 0 and no density.
TEST(IncompleteBeta, EndValueOnBothSidesOfTheLogDensityBound) {
  const double first = 0x0.800000454963bp-1022;  // 1.1125369651486294e-308
  const struct {
    double x;
    double density;
  } cases[] = {
      {std::nextafter(first, 0.0), 0.0},
      {first, 2 * first},
      {std::nextafter(first, 1.0), 2 * std::nextafter(first, 1.0)},
  };
  for (const auto& c : cases) {
    const Outcome o = evaluate(c.x, 2.0, 1.0);
    EXPECT_EQ(o.status, 0) << c.x;
    EXPECT_EQ(o.result, 0.0) << c.x;
    // The density carries the rounding of its log, 708 ulps of 2^-53.
    EXPECT_NEAR(o.density, c.density, 1e-13 * c.density) << c.x;
    if (c.density == 0.0) {
      EXPECT_EQ(o.density, 0.0) << c.x;
    }
  }
}

// At the mean of two shapes of 1e6 the fraction needs about 700 passes:
// the longer cap gives the symmetric point's 1/2 within the bound.
TEST(IncompleteBeta, LongFractionAtTheMeanOfLargeShapes) {
  auto o = evaluate(0.5, 1e6, 1e6);
  ASSERT_EQ(o.status, 0);
  EXPECT_NEAR(o.result, 0.5, 0.5e-12);
  const double sigma = std::sqrt(1.0 / (4.0 * (2e6 + 1.0)));
  EXPECT_NEAR(o.density * sigma * std::sqrt(2 * M_PI), 1.0, 1e-6);
}

using hostile::exactly;
using hostile::finite;
using hostile::kInf;
using hostile::kNaN;
using hostile::kSubnormal;
using hostile::near;
using hostile::unwritten;

constexpr double kLimit = 2147483647.0;

// Arguments at and beyond the ends of the domain, subnormal points, shapes
// from the least subnormal to beyond the limit: no exception under the
// strict word, the same outcome with every exception masked, and the
// expected one. At a subnormal x a shape below 1 puts the density beyond
// the double range: it is +inf, and the result comes from its extended value.
// At a point formed once and with a memo kept across the calls, as the
// binomial tails of an evaluation use them: every output bit for bit as
// from the plain entry, at the ends, outside the domain and beyond the
// parameter limit included.
TEST(IncompleteBeta, AtAPreparedPointAsFromThePlainEntry) {
  const double xs[] = {0.02, 0.05, 0.5, 0.999, 1e-300, 0.0, 1.0, -0.5, 1.5, NAN};
  const double pairs[][2] = {{2, 49},   {2, 99},    {3, 98},           {1, 100},        {0.5, 0.5},
                             {30, 1e4}, {1e6, 1e6}, {1, 2000},         {0, 1},          {1, -1},
                             {3, 98},   {2, 99},    {2147483648.0, 1}, {1e-310, 1e-310}};
  for (double x : xs) {
    const vorlanx::BetaPoint point = vorlanx::beta_point(x);
    vorlanx::StirlingMemo memo;
    for (const auto& pair : pairs) {
      double r1 = 7, d1 = 7, r2 = 7, d2 = 7;
      const int32_t s1 = vorlanx::incomplete_beta(x, pair[0], pair[1], &r1, &d1);
      const int32_t s2 = vorlanx::incomplete_beta(point, pair[0], pair[1], &memo, &r2, &d2);
      const std::string call = hostile::call("incomplete_beta", x, pair[0], pair[1]);
      EXPECT_EQ(s1, s2) << call;
      EXPECT_EQ(std::memcmp(&r1, &r2, sizeof r1), 0) << call;
      EXPECT_EQ(std::memcmp(&d1, &d2, sizeof d1), 0) << call;
    }
  }
}

TEST(IncompleteBeta, HostileArgumentsRaiseNothing) {
  const struct {
    double x, a, b;
    int32_t status;
    hostile::Expected result, density;
  } cases[] = {
      {kSubnormal, 0.01, 1.0, 0, near(expl(0.01L * logl(kSubnormal)), 1e-13L), exactly(kInf)},
      {kSubnormal, 0.5, 0.5, 0, near(2 / M_PI * asinl(sqrtl(kSubnormal)), 1e-13L),
       near(1 / (M_PI * sqrtl(kSubnormal)), 1e-13L)},
      {kSubnormal, 0.001, 0.001, 0, finite(), exactly(kInf)},
      {kSubnormal, 1e-300, 1.0, 0, near(expl(1e-300L * logl(kSubnormal)), 1e-13L),
       near(1e-300L / kSubnormal, 1e-13L)},
      {1e-320, 0.001, 3.0, 0, finite(), exactly(kInf)},
      {1 - 0x1p-53, 1.0, 0.01, 0, near(1 - expl(0.01L * logl(0x1p-53L)), 1e-13L), finite()},
      {0.5, 1e-308, 1e-308, 0, near(0.5L, 1e-12L), finite()},
      {0.5, kSubnormal, kSubnormal, 0, near(0.5L, 1e-12L), finite()},
      {0.3, 1e-308, 3e-308, 0, near(0.75L, 1e-12L), finite()},
      {0.5, 5e-309, 0.5, 0, exactly(1.0L), exactly(0.0L)},  // mass at 0: 1 - 1e-308
      {0.5, kLimit, kLimit, 0, near(0.5L, 1e-12L), finite()},
      {1e-300, kLimit, kLimit, 0, exactly(0.0L), exactly(0.0L)},
      {0.5, 1e-308, kLimit, 0, exactly(1.0L), exactly(0.0L)},
      {kSubnormal, kLimit, kSubnormal, 0, exactly(0.0L), exactly(0.0L)},
      {0.0, kSubnormal, kSubnormal, 0, exactly(0.0L), exactly(0.0L)},
      {1.0, kSubnormal, kLimit, 0, exactly(1.0L), exactly(0.0L)},
      {0.5, 2147483648.0, 1.0, 1, unwritten(), unwritten()},
      {0.5, kInf, 1.0, 1, unwritten(), unwritten()},
      {0.5, 1.0, DBL_MAX, 1, unwritten(), unwritten()},
      {NAN, 1.0, 1.0, -1, exactly(-1.0L), exactly(0.0L)},
      {kInf, 1.0, 1.0, -1, exactly(-1.0L), exactly(0.0L)},
      {-kInf, 1.0, 1.0, -1, exactly(-1.0L), exactly(0.0L)},
      {-kSubnormal, 1.0, 1.0, -1, exactly(-1.0L), exactly(0.0L)},
      {1 + 0x1p-52, 1.0, 1.0, -1, exactly(-1.0L), exactly(0.0L)},
      {0.5, NAN, 1.0, -1, exactly(-1.0L), exactly(0.0L)},
      {0.5, 1.0, -0.0, -1, exactly(-1.0L), exactly(0.0L)},
      {0.5, -kInf, 1.0, -1, exactly(-1.0L), exactly(0.0L)},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(hostile::behaves(
        hostile::call("incomplete_beta", c.x, c.a, c.b),
        [&] {
          const Outcome o = evaluate(c.x, c.a, c.b);
          return hostile::Outcome<double>{o.status, {{"result", o.result}, {"density", o.density}}};
        },
        c.status, {c.result, c.density}));
  }
}

// The binomial tails I_p(k + 1, n - k) at k = 0, 1, n/2 and n - 1 over the
// fractions and sizes an evaluation of ZELD hands them, under the strict
// host control word; a trap ends the test process with SIGFPE.
TEST(IncompleteBeta, ZeldArgumentsRaiseNoTrap) {
  int calls = 0;
  testing_support::under_strict_control_word([&] {
    for (double p : testing_support::kZeldFractions) {
      for (double n : testing_support::kZeldSizes) {
        for (double k : {0.0, 1.0, n / 2, n - 1}) {
          if (!(k < n)) continue;
          double r, d;
          vorlanx::incomplete_beta(p, k + 1, n - k, &r, &d);
          ++calls;
        }
      }
    }
  });
  EXPECT_GT(calls, 300);
}

}  // namespace
