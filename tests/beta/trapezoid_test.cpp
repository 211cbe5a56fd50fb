// The trapezoidal integrator with exponential substitution, and under the
// strict host control word on its test integrals and on work records with
// every input field hostile, each row run through hostile::behaves so that
// an input that traps is named.
#include "beta/trapezoid.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "kernels/double_bits.hpp"
#include "tests/support/hostile.hpp"
#include "tools/accuracy/fixtures.hpp"

namespace {

using hostile::behaves;
using hostile::finite;
using hostile::kInf;
using hostile::kNaN;
using hostile::kSignallingNaN;
using hostile::kSubnormal;
using hostile::kUnwritten;
using hostile::Outcome;
using hostile::unwritten;
using testing_support::under_strict_control_word;
using vorlanx::bits_of;
using vorlanx::QuadratureWork;

// An integrand that counts its calls and can fail from a given call on.
struct Counted {
  double (*f)(double);
  int calls = 0;
  int fail_from = -1;    // call number (1-based) from which status 3 is returned
  double first_x = NAN;  // the point of the first call
};
int32_t counted_integrand(double x, void* user, double* value) {
  auto* c = static_cast<Counted*>(user);
  if (++c->calls == 1) c->first_x = x;
  if (c->fail_from > 0 && c->calls >= c->fail_from) return 3;
  *value = c->f(x);
  return 0;
}

QuadratureWork work_for(Counted* c, int32_t kind, double lower, double upper, double centre) {
  QuadratureWork w{};
  w.integrand = counted_integrand;
  w.user = c;
  w.range_kind = kind;
  w.lower = lower;
  w.upper = upper;
  w.centre = centre;
  w.initial_step = 1.0;
  w.tolerance = 1e-13;
  w.test_kind = vorlanx::kTestRelative;
  w.max_halvings = 12;
  return w;
}

double square(double x) { return x * x; }
double decay(double x) { return std::exp(-x); }
double gauss(double x) { return std::exp(-0.5 * x * x); }
// A kink away from every node: the trapezoidal error falls only as h^2, so
// each halving cuts the change between estimates by about four.
double kink(double x) { return std::exp(-std::fabs(x - 0.37)); }
double huge(double) { return 1e200; }

constexpr double kUntouched = 42.0;

TEST(Trapezoid, ScaledResultIsInUnitsOfTheBasePowerLeftInTheRecord) {
  accuracy::QuadratureCase c;
  accuracy::set_up_quadrature_case("scaled_gamma_2001", &c);
  const long double log_integral = accuracy::integrate_case(&c);
  ASSERT_FALSE(std::isnan(log_integral));
  // The integrand raised the exponent from -2147483647 to the integer part
  // of the largest log value it met, 2000 ln 2000 - 2000 = 13201.8 at the
  // peak; the integral itself is e^13206.5.
  EXPECT_EQ(c.work.exponent, 13201);
  EXPECT_EQ(c.work.sum_exponent, c.work.exponent);
}

TEST(Trapezoid, AbsoluteTestAcceptsAScaledLogBelowTheTolerance) {
  // The normal density integrates to 1, whose log is 0 to rounding: with
  // the absolute test the first halving pass is accepted at once.
  accuracy::QuadratureCase c;
  accuracy::set_up_quadrature_case("scaled_normal_density", &c);
  EXPECT_NEAR(static_cast<double>(accuracy::integrate_case(&c)), 0.0, 1e-13);
  EXPECT_EQ(c.work.halvings, 1);
  accuracy::set_up_quadrature_case("scaled_normal_density", &c);
  c.work.absolute_test = 0;
  EXPECT_NEAR(static_cast<double>(accuracy::integrate_case(&c)), 0.0, 1e-13);
  EXPECT_GT(c.work.halvings, 1);
}

TEST(Trapezoid, CentreTermOfZeroFailsAtOnce) {
  Counted c{square};
  QuadratureWork w = work_for(&c, vorlanx::kRangeWholeLine, 0, 0, 0.0);
  double result = kUntouched;
  EXPECT_EQ(vorlanx::trapezoid_integrate(&w, &result), 1);
  EXPECT_EQ(c.calls, 1);
  EXPECT_EQ(result, kUntouched);
}

TEST(Trapezoid, UnknownTestKindNeverConverges) {
  Counted c{gauss};
  QuadratureWork w = work_for(&c, vorlanx::kRangeWholeLine, 0, 0, 0.0);
  w.test_kind = 2;
  w.max_halvings = 5;
  double result = kUntouched;
  EXPECT_EQ(vorlanx::trapezoid_integrate(&w, &result), 1);
  EXPECT_EQ(w.halvings, 6);
  EXPECT_EQ(result, kUntouched);
}

TEST(Trapezoid, MixedTestAcceptsAnAbsoluteChangeBelowTheTolerance) {
  // The integral of x e^-x^2/2 over the line is 0: only the absolute part
  // of test 0 can accept it.
  Counted c{[](double x) { return x * std::exp(-0.5 * x * x); }};
  QuadratureWork w = work_for(&c, vorlanx::kRangeWholeLine, 0, 0, 0.5);
  double result = kUntouched;
  EXPECT_EQ(vorlanx::trapezoid_integrate(&w, &result), 1);
  w = work_for(&c, vorlanx::kRangeWholeLine, 0, 0, 0.5);
  w.test_kind = vorlanx::kTestMixed;
  ASSERT_EQ(vorlanx::trapezoid_integrate(&w, &result), 0);
  EXPECT_NEAR(result, 0.0, 1e-13);
}

// With tolerance 1e-13 the threshold on the relative change is 3.16e-7, or
// 1.78e-10 (tolerance^(3/4)) in tight mode; with h^2 convergence the error
// of the accepted estimate is of the order of the last change.
TEST(Trapezoid, TightModeUsesTheThreeQuarterPower) {
  const double exact = 2.0;
  Counted c{kink};
  QuadratureWork plain = work_for(&c, vorlanx::kRangeWholeLine, 0, 0, 0.0);
  plain.max_halvings = 30;
  plain.evaluation_limit = 100000000;
  QuadratureWork tight = plain;
  tight.tight_mode = vorlanx::kTightMode;
  double plain_result, tight_result;
  ASSERT_EQ(vorlanx::trapezoid_integrate(&plain, &plain_result), 0);
  ASSERT_EQ(vorlanx::trapezoid_integrate(&tight, &tight_result), 0);
  EXPECT_LT(plain.relative_change, std::sqrt(1e-13));
  EXPECT_GT(plain.relative_change, std::pow(1e-13, 0.75));
  EXPECT_LT(tight.relative_change, std::pow(1e-13, 0.75));
  EXPECT_GT(tight.halvings, plain.halvings);
  EXPECT_LT(std::fabs(plain_result / exact - 1), 1e-6);
  EXPECT_GT(std::fabs(plain_result / exact - 1), 1e-9);
  EXPECT_LT(std::fabs(tight_result / exact - 1), 1e-9);
}

TEST(Trapezoid, NodeLimitIsAtLeast32767PerSide) {
  // A test that never converges ends on the node limit; the pass at which
  // it does depends only on the effective limit.
  auto halvings_at_failure = [](int32_t limit) {
    Counted c{kink};
    QuadratureWork w = work_for(&c, vorlanx::kRangeWholeLine, 0, 0, 0.0);
    w.test_kind = 2;
    w.max_halvings = 40;
    w.evaluation_limit = limit;
    double result = kUntouched;
    EXPECT_EQ(vorlanx::trapezoid_integrate(&w, &result), 1);
    EXPECT_EQ(result, kUntouched);
    EXPECT_TRUE(w.left_count > std::max(limit, 32767) || w.right_count > std::max(limit, 32767));
    return w.halvings;
  };
  const int at_default = halvings_at_failure(0);
  EXPECT_LT(at_default, 40);
  EXPECT_EQ(halvings_at_failure(1000), at_default);
  EXPECT_EQ(halvings_at_failure(32767), at_default);
  EXPECT_GT(halvings_at_failure(1000000), at_default);
}

// The halving passes allowed, at the pass that converges and one either
// side: with max_halvings one short the integration fails, its result
// unwritten.
TEST(Trapezoid, HalvingLimitOnBothSides) {
  Counted c{kink};
  QuadratureWork free = work_for(&c, vorlanx::kRangeWholeLine, 0, 0, 0.0);
  free.max_halvings = 30;
  free.evaluation_limit = 100000000;
  double result;
  ASSERT_EQ(vorlanx::trapezoid_integrate(&free, &result), 0);
  const int32_t needed = free.halvings;
  ASSERT_GT(needed, 1);
  for (const int32_t allowed : {needed - 1, needed, needed + 1}) {
    QuadratureWork w = work_for(&c, vorlanx::kRangeWholeLine, 0, 0, 0.0);
    w.evaluation_limit = free.evaluation_limit;
    w.max_halvings = allowed;
    result = kUntouched;
    EXPECT_EQ(vorlanx::trapezoid_integrate(&w, &result), allowed < needed ? 1 : 0) << allowed;
    EXPECT_EQ(result, allowed < needed ? kUntouched : free.estimate) << allowed;
  }
}

// The per-side node limit at a side's count and one either side: a pass
// runs while no side's count so far exceeds the limit, so a limit equal to
// the count reached lets one more pass run than a limit one below it.
TEST(Trapezoid, NodeLimitOnBothSides) {
  auto run = [](int32_t max_halvings, int32_t limit) {
    static Counted c{kink};
    QuadratureWork w = work_for(&c, vorlanx::kRangeWholeLine, 0, 0, 0.0);
    w.test_kind = 2;  // never converges
    w.max_halvings = max_halvings;
    w.evaluation_limit = limit;
    double result = kUntouched;
    EXPECT_EQ(vorlanx::trapezoid_integrate(&w, &result), 1);
    EXPECT_EQ(result, kUntouched);
    return w;
  };
  // The counts that the check of pass 11 meets, with no node limit in
  // reach.
  const QuadratureWork reached = run(10, 100000000);
  const int32_t count = std::max(reached.left_count, reached.right_count);
  ASSERT_GT(count, 32767);
  EXPECT_EQ(run(40, count - 1).halvings, 11);
  EXPECT_EQ(run(40, count).halvings, 12);
  EXPECT_EQ(run(40, count + 1).halvings, 12);
}

// A tolerance must be above 0: at -0, 0 and below nothing is evaluated; the
// smallest positive tolerance starts (and fails at the centre term, below
// 1 / tolerance / DBL_MAX = inf). A centre term at that bound passes: with
// tolerance 1 and a constant integrand on the line, whose first halving
// repeats the estimate exactly, the term 1 / DBL_MAX converges and the
// double below it fails at once.
TEST(Trapezoid, ToleranceAndCentreTermOnBothSides) {
  const double subnormal = std::numeric_limits<double>::denorm_min();
  for (const double tolerance : {-subnormal, -0.0, 0.0, subnormal}) {
    Counted c{gauss};
    QuadratureWork w = work_for(&c, vorlanx::kRangeWholeLine, 0, 0, 0.0);
    w.tolerance = tolerance;
    double result = kUntouched;
    EXPECT_EQ(vorlanx::trapezoid_integrate(&w, &result), 1) << tolerance;
    EXPECT_EQ(c.calls, tolerance > 0 ? 1 : 0) << tolerance;
  }
  static double value;
  const double bound = 1.0 / 1.0 / DBL_MAX;
  for (const double term : {std::nextafter(bound, 0.0), bound, std::nextafter(bound, 1.0)}) {
    value = term;
    QuadratureWork w{};
    w.integrand = [](double, void*, double* v) {
      *v = value;
      return 0;
    };
    w.range_kind = vorlanx::kRangeWholeLine;
    w.initial_step = 1.0;
    w.tolerance = 1.0;
    w.test_kind = vorlanx::kTestRelative;
    w.max_halvings = 4;
    double result = kUntouched;
    EXPECT_EQ(vorlanx::trapezoid_integrate(&w, &result), term < bound ? 1 : 0) << term;
  }
}

TEST(Trapezoid, CentreIsConvertedToTheSubstitutionVariable) {
  const struct {
    int32_t kind;
    double lower, upper, centre, converted;
  } cases[] = {
      {vorlanx::kRangeHalfLine, 3.0, 0, 5.0, 2.0},
      {vorlanx::kRangeHalfLine, 3.0, 0, 2.0, 0.75},  // not above a: the initial step
      {vorlanx::kRangeHalfLine, 3.0, 0, 3.0, 0.75},
      {vorlanx::kRangeInterval, 1.0, 4.0, 2.0, 0.5},  // (c - a) / (b - c)
      {vorlanx::kRangeInterval, 1.0, 4.0, 0.5, 1.0},  // outside [a, b]: the midpoint
      {vorlanx::kRangeInterval, 1.0, 4.0, 5.0, 1.0},
      {vorlanx::kRangeInterval, 1.0, 4.0, 4.0 * (1 - 1e-9), 1.0},  // nearly b
      {vorlanx::kRangeWholeLine, 0, 0, 0.25, 0.25},
  };
  for (const auto& k : cases) {
    Counted c{decay};
    QuadratureWork w = work_for(&c, k.kind, k.lower, k.upper, k.centre);
    w.initial_step = 0.75;
    double result;
    vorlanx::trapezoid_integrate(&w, &result);
    EXPECT_DOUBLE_EQ(w.centre, k.converted) << k.kind << " " << k.centre;
  }
}

// The first term is the centre's: the substitution of each kind maps t_c
// back to the centre given in x (on an interval x = (a + b t) / (1 + t)).
TEST(Trapezoid, FirstNodeIsTheCentre) {
  const struct {
    int32_t kind;
    double lower, upper, centre;
  } cases[] = {
      {vorlanx::kRangeInterval, 1.0, 4.0, 2.0},
      {vorlanx::kRangeInterval, 0.0, 1.0, 0.4},
      {vorlanx::kRangeHalfLine, 3.0, 0, 5.0},
      {vorlanx::kRangeWholeLine, 0, 0, 0.25},
  };
  for (const auto& k : cases) {
    Counted c{decay};
    QuadratureWork w = work_for(&c, k.kind, k.lower, k.upper, k.centre);
    double result;
    vorlanx::trapezoid_integrate(&w, &result);
    EXPECT_DOUBLE_EQ(c.first_x, k.centre) << k.kind << " " << k.centre;
  }
}

TEST(Trapezoid, SignificantTermAtTheEndOfTheRange) {
  // e^-x / sqrt(x - 1) on [1, inf): its terms t f(1 + t) ~ sqrt(t) are still
  // significant when 1 + t rounds to 1.
  const auto table = reference::load(VORLANX_TEST_DATA, "beta_quadrature.csv");
  const auto rows = reference::select(
      table, [](const reference::Row& r) { return r.text("case") == "endpoint_root_singularity"; });
  ASSERT_EQ(rows.rows.size(), 1u);
  accuracy::QuadratureCase c;
  accuracy::set_up_quadrature_case("endpoint_root_singularity", &c);
  c.work.endpoint_status = 7;
  double result = kUntouched;
  EXPECT_EQ(vorlanx::trapezoid_integrate(&c.work, &result), 1);
  EXPECT_EQ(result, kUntouched);
  // With endpoint_status 0 the end contributes zeros: the part below
  // t = 2^-53, about 2 e^-1 2^-26.5 = 8e-9, is missing.
  accuracy::set_up_quadrature_case("endpoint_root_singularity", &c);
  const long double log_integral = accuracy::integrate_case(&c);
  ASSERT_FALSE(std::isnan(log_integral));
  const long double relative = std::expm1(log_integral - rows.rows[0].extended("log_value"));
  EXPECT_LT(std::fabs(relative), 3e-8);
  EXPECT_LT(relative, 0.0L);
}

TEST(Trapezoid, RunningSumBeyondTwoToThe512Overflows) {
  Counted c{huge};
  QuadratureWork w = work_for(&c, vorlanx::kRangeInterval, 0.0, 1.0, 0.5);
  double result = kUntouched;
  EXPECT_EQ(vorlanx::trapezoid_integrate(&w, &result), 1);
  EXPECT_EQ(w.overflow, 1);
  EXPECT_EQ(result, kUntouched);
}

TEST(Trapezoid, IntegrandFailureEndsTheIntegration) {
  for (int fail_from : {1, 2, 40}) {
    Counted c{gauss};
    c.fail_from = fail_from;
    QuadratureWork w = work_for(&c, vorlanx::kRangeWholeLine, 0, 0, 0.0);
    double result = kUntouched;
    EXPECT_EQ(vorlanx::trapezoid_integrate(&w, &result), 1) << fail_from;
    EXPECT_EQ(c.calls, fail_from);
    EXPECT_EQ(result, kUntouched);
  }
}

TEST(Trapezoid, RescalingBeyondTheDoubleRangeFails) {
  // In base e^-1 a rise of the exponent by 1000 would multiply the sums by
  // beta^-1000 = e^1000, beyond the double range.
  struct Jump {
    QuadratureWork* w;
    int calls;
  };
  QuadratureWork w{};
  Jump jump{&w, 0};
  w.integrand = [](double, void* user, double* value) -> int32_t {
    auto* j = static_cast<Jump*>(user);
    if (++j->calls == 3) j->w->exponent += 1000;
    *value = 1.0;
    return 0;
  };
  w.user = &jump;
  w.range_kind = vorlanx::kRangeWholeLine;
  w.initial_step = 1.0;
  w.tolerance = 1e-13;
  w.max_halvings = 12;
  w.log_scaled = 1;
  w.scale_base = std::exp(-1.0);
  double result = kUntouched;
  EXPECT_EQ(vorlanx::trapezoid_integrate(&w, &result), 1);
  EXPECT_EQ(jump.calls, 3);
  EXPECT_EQ(result, kUntouched);
}

// The integrator writes its working fields and the centre (converted to
// the substitution variable); the caller's other inputs keep their bits on
// every integral of beta_quadrature.csv (all three range kinds, scaled and
// not).
TEST(Trapezoid, KeepsTheCallersInputs) {
#define FIELD(name) \
  { #name, offsetof(QuadratureWork, name), sizeof(QuadratureWork::name) }
  const struct {
    const char* name;
    size_t offset, size;
  } inputs[] = {FIELD(tolerance),        FIELD(lower),         FIELD(upper),
                FIELD(endpoint_status),  FIELD(initial_step),  FIELD(max_halvings),
                FIELD(range_kind),       FIELD(test_kind),     FIELD(scale_base),
                FIELD(log_scaled),       FIELD(user),          FIELD(integrand),
                FIELD(evaluation_limit), FIELD(absolute_test), FIELD(tight_mode)};
#undef FIELD
  const auto integrals = reference::load(VORLANX_TEST_DATA, "beta_quadrature.csv");
  for (const auto& r : integrals.rows) {
    accuracy::QuadratureCase c;
    accuracy::set_up_quadrature_case(r.text("case"), &c);
    const QuadratureWork before = c.work;
    ASSERT_FALSE(std::isnan(accuracy::integrate_case(&c))) << r.text("case");
    for (const auto& field : inputs) {
      EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&c.work) + field.offset,
                            reinterpret_cast<const char*>(&before) + field.offset, field.size),
                0)
          << r.text("case") << ": " << field.name;
    }
  }
}

// ---- hostile inputs under the strict host control word ---------------------

// The test integrals of beta_quadrature.csv under the strict host control
// word; a trap ends the test process with SIGFPE.
TEST(Trapezoid, TestIntegralsRaiseNoTrap) {
  const auto integrals = reference::load(VORLANX_TEST_DATA, "beta_quadrature.csv");
  under_strict_control_word([&] {
    for (const auto& r : integrals.rows) {
      accuracy::QuadratureCase c;
      accuracy::set_up_quadrature_case(r.text("case"), &c);
      accuracy::integrate_case(&c);
    }
  });
}

// Integrands of the integrator's table, in SSE arithmetic only (no x87
// instruction of their own, which could trap).
int32_t reciprocal_quartic(double x, void*, double* v) {
  const double y = 1.0 + x * x;
  *v = 1.0 / (y * y);
  return 0;
}
// Stores the value that `user` points to, whatever x.
int32_t constant_value(double, void* user, double* v) {
  *v = *static_cast<double*>(user);
  return 0;
}
// Moves the work record's exponent to INT_MAX and INT_MIN in turn.
int32_t exponent_swinger(double x, void* user, double* v) {
  auto* w = static_cast<QuadratureWork*>(user);
  w->exponent = w->exponent == INT_MAX ? INT_MIN : INT_MAX;
  return reciprocal_quartic(x, nullptr, v);
}

// trapezoid_integrate on work records with every input field hostile, and
// with its own working fields poisoned on entry: status 1 with the result
// unwritten where the integral cannot be formed.
TEST(Trapezoid, HostileWorkRecordsRaiseNothing) {
  static double value;  // of constant_value
  auto base = [](int32_t kind) {
    QuadratureWork w;
    std::memset(&w, 0, sizeof w);
    w.integrand = reciprocal_quartic;
    w.range_kind = kind;
    w.lower = kind == vorlanx::kRangeWholeLine ? 0.0 : 0.5;
    w.upper = 2.0;
    w.centre = kind == vorlanx::kRangeWholeLine ? 0.0 : 1.0;
    w.initial_step = 1.0;
    w.tolerance = 1e-13;
    w.test_kind = vorlanx::kTestMixed;
    w.max_halvings = 12;
    return w;
  };
  using Change = std::function<void(QuadratureWork&)>;
  const struct {
    const char* what;
    int32_t kind;
    Change change;
    int32_t status;
  } rows[] = {
      {"as set up, whole line", 1, [](QuadratureWork&) {}, 0},
      {"as set up, half line", 2, [](QuadratureWork&) {}, 0},
      {"as set up, interval", 3, [](QuadratureWork&) {}, 0},
      {"tolerance -1", 2, [](QuadratureWork& w) { w.tolerance = -1.0; }, 1},
      {"tolerance 0", 2, [](QuadratureWork& w) { w.tolerance = 0.0; }, 1},
      {"tolerance -0", 2, [](QuadratureWork& w) { w.tolerance = -0.0; }, 1},
      {"tolerance NaN", 2, [](QuadratureWork& w) { w.tolerance = kNaN; }, 1},
      {"tolerance signalling NaN", 2, [](QuadratureWork& w) { w.tolerance = kSignallingNaN; }, 1},
      {"tolerance -inf", 2, [](QuadratureWork& w) { w.tolerance = -kInf; }, 1},
      {"tolerance +inf", 2, [](QuadratureWork& w) { w.tolerance = kInf; }, 0},
      {"tolerance subnormal", 1, [](QuadratureWork& w) { w.tolerance = kSubnormal; }, 1},
      {"tight tolerance subnormal", 1,
       [](QuadratureWork& w) {
         w.tolerance = kSubnormal;
         w.tight_mode = vorlanx::kTightMode;
       },
       1},
      {"scale base -1", 2,
       [](QuadratureWork& w) {
         w.log_scaled = 1;
         w.scale_base = -1.0;
       },
       1},
      {"scale base 0", 2,
       [](QuadratureWork& w) {
         w.log_scaled = 1;
         w.scale_base = 0.0;
         w.exponent = w.sum_exponent = 5;
       },
       1},
      {"scale base 1", 2,
       [](QuadratureWork& w) {
         w.log_scaled = 1;
         w.scale_base = 1.0;
       },
       1},
      {"scale base inf", 2,
       [](QuadratureWork& w) {
         w.log_scaled = 1;
         w.scale_base = kInf;
         w.exponent = w.sum_exponent = 5;
       },
       1},
      {"scale base NaN", 2,
       [](QuadratureWork& w) {
         w.log_scaled = 1;
         w.scale_base = kSignallingNaN;
       },
       1},
      {"scale base subnormal", 2,
       [](QuadratureWork& w) {
         w.log_scaled = 1;
         w.scale_base = kSubnormal;
       },
       0},
      {"scale base DBL_MAX", 2,
       [](QuadratureWork& w) {
         w.log_scaled = 1;
         w.scale_base = DBL_MAX;
       },
       0},
      {"scale base 1 ignored unscaled", 2, [](QuadratureWork& w) { w.scale_base = 1.0; }, 0},
      {"step 710", 2, [](QuadratureWork& w) { w.initial_step = 710.0; }, 1},
      {"step 800, interval", 3, [](QuadratureWork& w) { w.initial_step = 800.0; }, 0},
      {"step 12000", 2, [](QuadratureWork& w) { w.initial_step = 12000.0; }, 1},
      {"step 1e300", 2, [](QuadratureWork& w) { w.initial_step = 1e300; }, 1},
      {"step DBL_MAX, whole line", 1, [](QuadratureWork& w) { w.initial_step = DBL_MAX; }, 1},
      {"step inf", 2, [](QuadratureWork& w) { w.initial_step = kInf; }, 1},
      {"step -inf", 2, [](QuadratureWork& w) { w.initial_step = -kInf; }, 1},
      {"step NaN", 2, [](QuadratureWork& w) { w.initial_step = kSignallingNaN; }, 1},
      {"step -1", 2, [](QuadratureWork& w) { w.initial_step = -1.0; }, 1},
      {"step 0", 2, [](QuadratureWork& w) { w.initial_step = 0.0; }, 1},
      {"centre inf", 2, [](QuadratureWork& w) { w.centre = kInf; }, 1},
      {"centre NaN, interval", 3, [](QuadratureWork& w) { w.centre = kSignallingNaN; }, 0},
      {"centre -inf, whole line", 1, [](QuadratureWork& w) { w.centre = -kInf; }, 1},
      {"lower NaN", 2, [](QuadratureWork& w) { w.lower = kSignallingNaN; }, 1},
      {"lower -DBL_MAX", 2, [](QuadratureWork& w) { w.lower = -DBL_MAX; }, 1},
      {"interval upper inf", 3, [](QuadratureWork& w) { w.upper = kInf; }, 1},
      {"interval reversed", 3, [](QuadratureWork& w) { w.upper = -2.0; }, 0},
      {"interval empty", 3, [](QuadratureWork& w) { w.upper = w.lower; }, 1},
      {"range kind 0", 0, [](QuadratureWork&) {}, 1},
      {"range kind 4", 4, [](QuadratureWork&) {}, 1},
      {"range kind INT_MIN", INT_MIN, [](QuadratureWork&) {}, 1},
      {"test kind INT_MAX", 2, [](QuadratureWork& w) { w.test_kind = INT_MAX; }, 1},
      {"max halvings INT_MIN", 2, [](QuadratureWork& w) { w.max_halvings = INT_MIN; }, 1},
      {"max halvings INT_MAX", 2, [](QuadratureWork& w) { w.max_halvings = INT_MAX; }, 0},
      {"never converging, limit INT_MAX", 1,
       [](QuadratureWork& w) {
         w.test_kind = 2;
         w.max_halvings = 3;
         w.evaluation_limit = INT_MAX;
       },
       1},
      {"evaluation limit INT_MIN", 2, [](QuadratureWork& w) { w.evaluation_limit = INT_MIN; }, 0},
      {"overflow set on entry", 2, [](QuadratureWork& w) { w.overflow = 1; }, 1},
      {"endpoint status INT_MIN", 2, [](QuadratureWork& w) { w.endpoint_status = INT_MIN; }, 0},
      {"scaled, exponents at the int32 ends", 2,
       [](QuadratureWork& w) {
         w.log_scaled = 1;
         w.scale_base = 2.0;
         w.exponent = INT_MAX;
         w.sum_exponent = INT_MIN;
       },
       0},
      {"scaled, exponent swinging between the int32 ends", 1,
       [](QuadratureWork& w) {
         w.log_scaled = 1;
         w.scale_base = 2.0;
         w.integrand = exponent_swinger;
         w.user = &w;
       },
       1},
      {"integrand values NaN", 2,
       [](QuadratureWork& w) {
         value = kNaN;
         w.integrand = constant_value;
         w.user = &value;
       },
       1},
      {"integrand values inf", 2,
       [](QuadratureWork& w) {
         value = kInf;
         w.integrand = constant_value;
         w.user = &value;
       },
       1},
      {"integrand values DBL_MAX, scaled", 3,
       [](QuadratureWork& w) {
         value = DBL_MAX;
         w.integrand = constant_value;
         w.user = &value;
         w.log_scaled = 1;
         w.scale_base = 2.0;
       },
       1},
      {"integrand values subnormal, scaled", 3,
       [](QuadratureWork& w) {
         value = kSubnormal;
         w.integrand = constant_value;
         w.user = &value;
         w.log_scaled = 1;
         w.scale_base = 0.5;
       },
       1},
  };
  for (const auto& c : rows) {
    for (bool poisoned : {false, true}) {
      const std::string what = std::string("trapezoid_integrate, ") + c.what +
                               (poisoned ? " (working fields poisoned)" : "");
      QuadratureWork w;
      double result;
      EXPECT_TRUE(behaves(what,
                          [&] {
                            w = base(c.kind);
                            if (poisoned) {
                              // The fields the integrator sets before it reads them.
                              for (double* field :
                                   {&w.sum, &w.tail_tolerance, &w.last_term, &w.reference, &w.width,
                                    &w.estimate, &w.step, &w.next_step, &w.relative_change,
                                    &w.inv_log_base, &w.log_base})
                                *field = kSignallingNaN;
                              w.left_count = w.right_count = w.halvings = INT_MIN;
                            }
                            c.change(w);
                            result = kUnwritten;
                            const int32_t status = vorlanx::trapezoid_integrate(&w, &result);
                            return Outcome<double>{status, {{"result", result}}};
                          },
                          c.status, {c.status == 0 ? finite() : unwritten()}));
      if (c.status == 0) {
        EXPECT_EQ(bits_of(result), bits_of(w.estimate)) << what;
      }
    }
  }
}

}  // namespace
