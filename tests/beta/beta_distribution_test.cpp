// The beta distribution's request record: the log density, the dispatcher
// and the quantile search, each also on hostile inputs under the strict
// host control word (extreme magnitudes, subnormals, +-0, +-inf, NaN,
// shapes up to beyond 2147483647, points and probabilities at and next to
// 0 and 1, records whose other fields hold signalling NaNs), each row run
// through hostile::behaves so that an input that traps is named, with the
// status and the values it documents.
#include "beta/beta_distribution.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "beta/beta_log_tails.hpp"
#include "kernels/double_bits.hpp"
#include "tests/support/attached_host.hpp"
#include "tests/support/hostile.hpp"
#include "tests/support/hostile_beta.hpp"
#include "tools/accuracy/accuracy.hpp"
#include "tools/accuracy/fixtures.hpp"

namespace {

using hostile::behaves;
using hostile::call;
using hostile::exactly;
using hostile::Expected;
using hostile::finite;
using hostile::kAboveOne;
using hostile::kBelowOne;
using hostile::kept;
using hostile::kInf;
using hostile::kNaN;
using hostile::kSignallingNaN;
using hostile::kSubnormal;
using hostile::kUnwritten;
using hostile::missing;
using hostile::near;
using hostile::Outcome;
using hostile::unwritten;
using hostile_beta::describe;
using hostile_beta::kLimit;
using hostile_beta::record_for;
using hostile_beta::Request;
using testing_support::under_strict_control_word;
using vorlanx::BETA_LOG_DENSITY;
using vorlanx::BETA_QUANTILE;
using vorlanx::BETA_TAILS;
using vorlanx::BetaDistribution;
using vorlanx::bits_of;

constexpr double kSentinel = 12345.0;
constexpr double kXLow = 2.2250738585072014e-293;
constexpr double kXHigh = 0.9999999999999889;

class BetaDistributionTest : public testing_support::AttachedHost {};

BetaDistribution request(int32_t flags, double a, double b) {
  BetaDistribution r{};
  r.flags = flags;
  r.a = a;
  r.b = b;
  r.log_lower = r.log_upper = r.log_density = kSentinel;
  return r;
}

BetaDistribution quantile_of(double a, double b, double p) {
  BetaDistribution r = request(BETA_QUANTILE, a, b);
  r.p = p;
  return r;
}

// ---- beta_log_density ------------------------------------------------------

TEST_F(BetaDistributionTest, LogDensityAtTheEnds) {
  double out = kSentinel;
  ASSERT_EQ(vorlanx::beta_log_density(0.0, 1.0, 3.0, &out), 0);
  EXPECT_DOUBLE_EQ(out, std::log(3.0));
  ASSERT_EQ(vorlanx::beta_log_density(1.0, 2.0, 1.0, &out), 0);
  EXPECT_DOUBLE_EQ(out, std::log(2.0));
  ASSERT_EQ(vorlanx::beta_log_density(0.5, 2.0, 2.0, &out), 0);
  EXPECT_DOUBLE_EQ(out, std::log(1.5));
  // No finite logarithm: the host's missing value, bit for bit (a copy
  // through the floating-point unit would quiet the signalling NaN).
  for (auto [x, a, b] :
       {std::tuple{0.0, 2.0, 3.0}, {0.0, 0.5, 3.0}, {1.0, 2.0, 3.0}, {1.0, 2.0, 0.5}}) {
    out = kSentinel;
    ASSERT_EQ(vorlanx::beta_log_density(x, a, b, &out), 0);
    EXPECT_EQ(bits_of(out), qexhost::kMissingValueBits) << x << " " << a << " " << b;
  }
}

TEST_F(BetaDistributionTest, LogDensityRejectsItsDomain) {
  const double cases[][3] = {{1.5, 2, 2}, {-0.5, 2, 2},  {0.5, 0, 2},  {0.5, 2, -1},
                             {NAN, 2, 2}, {0.5, NAN, 2}, {0.5, 2, NAN}};
  for (const auto& c : cases) {
    double out = kSentinel;
    EXPECT_EQ(vorlanx::beta_log_density(c[0], c[1], c[2], &out), 1);
    EXPECT_EQ(out, kSentinel);
  }
}

// A log density without a finite double is a failure, status 1 with
// nothing written, through the routine and through the dispatcher:
// ln B(a, inf) is undefined (at a subnormal x too); at x = 0 with a = 1 the
// logarithm ln b is +inf; (b - 1) ln(1 - x) at x = 0.999, b = 1e308 and
// (a - 1) ln x at x = 1e-300, a = 1e308 lie beyond the double range.
TEST_F(BetaDistributionTest, LogDensityWithoutAFiniteLogarithmFails) {
  const double cases[][3] = {{2.1219957909652723e-314, 0.3, INFINITY},
                             {0.0, 1, INFINITY},
                             {1.0, INFINITY, 1},
                             {0.5, INFINITY, 2},
                             {0.5, INFINITY, INFINITY},
                             {0.999, 0.3, 1e308},
                             {1e-300, 1e308, 0.5}};
  for (const auto& c : cases) {
    double out = kSentinel;
    EXPECT_EQ(vorlanx::beta_log_density(c[0], c[1], c[2], &out), 1) << c[0] << " " << c[1];
    EXPECT_EQ(out, kSentinel);
    BetaDistribution r = request(BETA_LOG_DENSITY, c[1], c[2]);
    r.x = c[0];
    EXPECT_EQ(vorlanx::beta_distribution(&r), 1);
    EXPECT_EQ(r.log_density, kSentinel);
  }
  // The largest shapes the tails accept still have a finite log density.
  double out = kSentinel;
  ASSERT_EQ(vorlanx::beta_log_density(0.999, 2147483647.0, 2147483647.0, &out), 0);
  EXPECT_TRUE(std::isfinite(out));
}

// The log density within max(1e-12, 4 ulps) of mpmath, through the routine
// and through the dispatcher, at the cases that pin each method's region
// (beta_cases.csv) and beyond the tails' shape limit (beta_density_designs
// .csv: shapes to 1e308, a + b beyond DBL_MAX among them, where the direct
// form's terms of 1e308 cancel to 355 and the saddle-point form takes
// over; 29.2933 at x = 0.9918 for a = 5.0e24, b = 4.1e22, where the direct
// form gives 6.3e7).
TEST_F(BetaDistributionTest, LogDensityWithinTheBound) {
  for (const char* name : {"beta_cases.csv", "beta_density_designs.csv"}) {
    const auto table = reference::load(VORLANX_TEST_DATA, name);
    ASSERT_FALSE(table.rows.empty()) << name;
    for (const auto& row : table.rows) {
      const double x = row.number("x"), a = row.number("a"), b = row.number("b");
      SCOPED_TRACE(::testing::Message() << name << " line " << row.line << ": x " << row.text("x")
                                        << " a " << row.text("a") << " b " << row.text("b"));
      const long double exact = row.extended("log_density");
      double out = kSentinel;
      ASSERT_EQ(vorlanx::beta_log_density(x, a, b, &out), 0);
      EXPECT_LE(fabsl(out - exact), accuracy::log_bound(exact));
      BetaDistribution r = request(BETA_LOG_DENSITY, a, b);
      r.x = x;
      ASSERT_EQ(vorlanx::beta_distribution(&r), 0);
      EXPECT_EQ(r.log_density, out);
    }
  }
}

// beta_log_density: its domain, the ends, infinite shapes, shapes whose sum
// overflows, and logarithms beyond the double range.
TEST_F(BetaDistributionTest, LogDensityOnHostileArgumentsRaisesNothing) {
  const struct {
    double x, a, b;
    int32_t status;
    Expected out;
  } rows[] = {
      {0.5, 2, 2, 0, finite()},
      {-0.0, 1, 3, 0, finite()},  // -0 is the end 0: ln 3
      {0.0, 2, kInf, 0, missing()},
      {0.0, kInf, 1, 0, missing()},
      {1.0, 0.5, kInf, 0, missing()},
      {0.0, 1, kInf, 1, unwritten()},  // ln b = inf
      {1.0, kInf, 1, 1, unwritten()},
      {0.0, 1, DBL_MAX, 0, finite()},
      {0.5, kInf, 2, 1, unwritten()},
      {0.5, 2, kInf, 1, unwritten()},
      {kSubnormal, kSubnormal, kInf, 1, unwritten()},
      {kSubnormal, kInf, kInf, 1, unwritten()},
      // a + b beyond DBL_MAX: the saddle-point form in extended precision;
      // for a = b at 1/2, ln 2 + ln(a / pi) / 2 (the rest below 1e-300).
      {0.5, 1e308, 1e308, 0, near(logl(2.0L) + 0.5L * logl(1e308L / M_PIl), 1e-15L)},
      // a (ln x - ln a + 1 + ln b + a / (2 b)), the rest below 1e-290 of it.
      {kSubnormal, 1e300, DBL_MAX, 0,
       near(
           1e300L * (logl(kSubnormal) - logl(1e300L) + 1.0L + logl(DBL_MAX) + 1e300L / 2 / DBL_MAX),
           1e-15L)},
      {1e-300, 1e308, 0.5, 1, unwritten()},  // (a - 1) ln x = -6.9e310
      // (a - 1) ln x = -6.9e309, whatever ln B(1e307, 1e307) comes to.
      {1e-300, 1e307, 1e307, 1, unwritten()},
      {kSubnormal, DBL_MAX, kSubnormal, 1, unwritten()},
      {kBelowOne, 0.5, DBL_MAX, 1, unwritten()},
      {0.5, DBL_MAX, kSubnormal, 0, finite()},  // -1.2e308
      {0.5, kSubnormal, kSubnormal, 0, finite()},
      {0.5, 1e-308, 1e-308, 0, finite()},
      {kSubnormal, 0.5, 0.5, 0, finite()},
      {kSubnormal, kSubnormal, 1, 0, finite()},
      {kBelowOne, 0.5, kLimit, 0, finite()},
      {0.5, kLimit + 1, kLimit + 1, 0, finite()},
      {1e-20, 1e10, 1e-10, 0, finite()},
      {kAboveOne, 2, 2, 1, unwritten()},
      {-kSubnormal, 2, 2, 1, unwritten()},
      {kInf, 2, 2, 1, unwritten()},
      {kNaN, 2, 2, 1, unwritten()},
      {kSignallingNaN, 2, 2, 1, unwritten()},
      {0.5, kSignallingNaN, 2, 1, unwritten()},
      {0.5, 2, kSignallingNaN, 1, unwritten()},
      {0.5, -0.0, 2, 1, unwritten()},
      {0.5, 2, -kInf, 1, unwritten()},
  };
  for (const auto& c : rows) {
    EXPECT_TRUE(behaves(call("beta_log_density", c.x, c.a, c.b),
                        [&] {
                          double out = kUnwritten;
                          const int32_t status = vorlanx::beta_log_density(c.x, c.a, c.b, &out);
                          return Outcome<double>{status, {{"out", out}}};
                        },
                        c.status, {c.out}));
  }
}

// ---- beta_distribution -----------------------------------------------------

TEST_F(BetaDistributionTest, FlagsZeroMeansTails) {
  BetaDistribution r = request(0, 2.0, 3.0);
  r.x = 0.3;
  ASSERT_EQ(vorlanx::beta_distribution(&r), 0);
  EXPECT_EQ(r.flags, BETA_TAILS);
  EXPECT_NEAR(std::exp(r.log_lower), 1 - std::pow(0.7, 4) - 4 * 0.3 * std::pow(0.7, 3), 1e-15);
}

TEST_F(BetaDistributionTest, TailsAndQuantileValidateBothRunTails) {
  BetaDistribution r = request(BETA_TAILS | BETA_QUANTILE, 2.0, 3.0);
  r.x = 0.3;
  r.p = 1.5;
  EXPECT_EQ(vorlanx::beta_distribution(&r), 1);
  EXPECT_EQ(r.log_lower, kSentinel);
  r.p = 0.9;
  r.x = -0.1;
  EXPECT_EQ(vorlanx::beta_distribution(&r), 1);
  EXPECT_EQ(r.log_lower, kSentinel);
  r.x = 0.3;
  ASSERT_EQ(vorlanx::beta_distribution(&r), 0);
  EXPECT_EQ(r.x, 0.3);  // no quantile
  EXPECT_NE(r.log_lower, kSentinel);
}

TEST_F(BetaDistributionTest, DensityRequestFailsInTheDensity) {
  BetaDistribution r = request(BETA_LOG_DENSITY, 2.0, 2.0);
  r.x = 1.5;  // not validated by the dispatcher for a density request
  EXPECT_EQ(vorlanx::beta_distribution(&r), 1);
  EXPECT_EQ(r.log_density, kSentinel);
  r.x = 0.5;
  ASSERT_EQ(vorlanx::beta_distribution(&r), 0);
  EXPECT_DOUBLE_EQ(r.log_density, std::log(1.5));
  EXPECT_EQ(r.log_lower, kSentinel);
}

TEST_F(BetaDistributionTest, UnknownFlagComputesNothing) {
  BetaDistribution r = request(8, 2.0, 2.0);
  r.x = 0.5;
  EXPECT_EQ(vorlanx::beta_distribution(&r), 0);
  EXPECT_EQ(r.log_lower, kSentinel);
  EXPECT_EQ(r.log_density, kSentinel);
  EXPECT_EQ(r.x, 0.5);
}

TEST_F(BetaDistributionTest, BadShapesFailEveryRequest) {
  for (int32_t flags : {0, BETA_TAILS, BETA_LOG_DENSITY, BETA_QUANTILE, 8}) {
    for (auto [a, b] : {std::pair{0.0, 2.0}, {2.0, 0.0}, {-1.0, 2.0}, {NAN, 2.0}, {2.0, NAN}}) {
      BetaDistribution r = request(flags, a, b);
      r.x = 0.5;
      r.p = 0.5;
      EXPECT_EQ(vorlanx::beta_distribution(&r), 1) << flags << " " << a << " " << b;
      EXPECT_EQ(r.x, 0.5);
      EXPECT_EQ(r.log_lower, kSentinel);
      EXPECT_EQ(r.log_density, kSentinel);
    }
  }
}

// What each request writes of the record: a tails request its three logs,
// the raised tolerance and lower bound, the moment cache and the tails'
// working fields, and none of the quantile's fields; a density request its
// log density alone; a quantile request x and every working field, but
// not the flags, the shapes or p; a record without a request bit, or one
// that fails validation, nothing. Every field it does not write keeps its
// bits (the flags' other bits, and the unwritten fields, holding a
// pattern).
TEST_F(BetaDistributionTest, RequestsWriteOnlyTheirFields) {
#define FIELD(name) \
  { #name, offsetof(BetaDistribution, name), sizeof(BetaDistribution::name) }
  const struct {
    const char* name;
    size_t offset, size;
  } fields[] = {
      FIELD(flags),
      FIELD(x),
      FIELD(a),
      FIELD(b),
      FIELD(log_lower),
      FIELD(log_upper),
      FIELD(log_density),
      FIELD(tolerance),
      FIELD(cf_value),
      FIELD(one_minus_x),
      FIELD(a_aux),
      FIELD(b_minus_1),
      FIELD(shape_sum),
      FIELD(log_beta_ab),
      FIELD(integrand_shape_sum),
      FIELD(saved_x),
      FIELD(saved_a),
      FIELD(saved_b),
      FIELD(p),
      FIELD(shifted),
      FIELD(swapped),
      FIELD(use_halley),
      FIELD(quadrature),
      FIELD(moments_cached),
      FIELD(mean),
      FIELD(sd),
      FIELD(lower_bound),
      FIELD(search_tolerance),
      FIELD(start_value),
      FIELD(work_p),
      FIELD(work_a),
      FIELD(work_b),
      FIELD(clamp_side),
      FIELD(reflected),
      FIELD(x_low),
      FIELD(x_high),
      FIELD(log_p),
      FIELD(cdf_at_x_low),
      FIELD(cdf_at_x_high),
  };
#undef FIELD
  const std::string tails_work =
      " tolerance lower_bound moments_cached mean sd cf_value one_minus_x a_aux b_minus_1"
      " shape_sum log_beta_ab integrand_shape_sum saved_x saved_a saved_b shifted swapped"
      " quadrature ";
  const std::string tails = " log_lower log_upper log_density" + tails_work;
  const std::string quantile =
      " x use_halley search_tolerance start_value work_p work_a work_b"
      " clamp_side reflected x_low x_high log_p cdf_at_x_low"
      " cdf_at_x_high" +
      tails;
  const struct {
    const char* what;
    int32_t flags;
    double x, a, b, p;
    std::string written;
  } cases[] = {
      {"tails by the fraction", BETA_TAILS, 0.3, 2, 5, 0, tails},
      {"tails at a shape below 1", BETA_TAILS, 0.9, 0.5, 3, 0, tails},
      {"tails of large shapes", BETA_TAILS, 0.5, 1e5, 1.2e5, 0, tails},
      {"log density", BETA_LOG_DENSITY, 0.3, 2, 5, 0, " log_density "},
      {"quantile", BETA_QUANTILE, 0, 2, 5, 0.3, quantile},
      {"no request bit", 8, 0.3, 2, 5, 0.3, " "},
      {"tails refused at x > 1", BETA_TAILS, 1.5, 2, 5, 0, " "},
  };
  constexpr int32_t kOtherFlagBits = 0x5A5A0000;
  for (const auto& c : cases) {
    BetaDistribution r;
    auto* bytes = reinterpret_cast<unsigned char*>(&r);
    for (size_t i = 0; i < sizeof r; ++i) bytes[i] = static_cast<unsigned char>(0xC5 + 3 * i);
    // The caller clears what the routines read before they write it.
    r.moments_cached = 0;
    r.quadrature = nullptr;
    r.flags = c.flags | kOtherFlagBits;
    r.x = c.x;
    r.a = c.a;
    r.b = c.b;
    r.p = c.p;
    r.tolerance = 1e-15;
    r.lower_bound = 0;
    const BetaDistribution before = r;
    vorlanx::beta_distribution(&r);
    for (const auto& field : fields) {
      if (c.written.find(std::string(" ") + field.name + " ") != std::string::npos) continue;
      EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&r) + field.offset,
                            reinterpret_cast<const char*>(&before) + field.offset, field.size),
                0)
          << c.what << ": " << field.name;
    }
  }
}

// ---- the quantile ----------------------------------------------------------

TEST_F(BetaDistributionTest, QuantileOfZeroAndOneWithoutEvaluation) {
  for (double p : {0.0, 1.0}) {
    BetaDistribution r = quantile_of(2.0, 3.0, p);
    ASSERT_EQ(vorlanx::beta_distribution(&r), 0);
    EXPECT_EQ(r.x, p);
    EXPECT_EQ(r.log_lower, kSentinel);  // no tails evaluated
    EXPECT_EQ(r.moments_cached, 0);
  }
  for (double p : {-0.1, 1.1, std::nan("")}) {
    BetaDistribution r = quantile_of(2.0, 3.0, p);
    r.x = kSentinel;
    EXPECT_EQ(vorlanx::beta_distribution(&r), 1);
    EXPECT_EQ(r.x, kSentinel);
  }
}

// The reference grid: every quantile inside [x_low, x_high] is found. The
// bound is on the probability: |x - x_ref| f(x_ref) / min(p, 1 - p), the
// relative change of the smaller tail that the error in x makes, beyond two
// ulps of x (where the double grid is coarse against the distribution).
// The Newton stage stops within 1e-7 of p and takes one more step; its
// results carry the error of incomplete_beta (2e-11 at a = b = 1e5). The
// search in u stops when u changes by less than 1e-7 relative, the last
// step is then about 1e-6 in x, and the result is within 1.2e-8 of p.
// Outside the interval stage 3 searches beyond the end that was crossed:
// the double nearest the root where that is a normal double, within the
// tails' rounding (2e-12 of the smaller tail's relative change, and two
// ulps of x), status 1 where the root lies below DBL_MIN.
TEST_F(BetaDistributionTest, QuantileAgreesWithReference) {
  const auto table = reference::load(VORLANX_TEST_DATA, "beta_quantile.csv");
  int inside = 0, outside = 0;
  for (const auto& row : table.rows) {
    const double a = row.number("a"), b = row.number("b"), p = row.number("p");
    SCOPED_TRACE("line " + std::to_string(row.line));
    BetaDistribution r = quantile_of(a, b, p);
    const int32_t status = vorlanx::beta_distribution(&r);
    if (!accuracy::quantile_inside_interval(row)) {
      ++outside;
      const long double exact = row.extended("x");
      if (exact < DBL_MIN) {
        EXPECT_EQ(status, 1);
        continue;
      }
      ASSERT_EQ(status, 0);
      EXPECT_LE(std::fabs(r.x - exact),
                2e-12L * row.extended("scale") + 2 * accuracy::ulp_of_double(exact))
          << "a=" << a << " b=" << b << " p=" << p << " x=" << r.x;
      continue;
    }
    ++inside;
    ASSERT_EQ(status, 0);
    const long double exact = row.extended("x");
    const bool searched = r.search_tolerance != 0;
    const long double allowed =
        (searched ? 1e-7L : 1e-10L) * row.extended("scale") + 2 * accuracy::ulp_of_double(exact);
    EXPECT_LE(std::fabs(r.x - exact), allowed)
        << "a=" << a << " b=" << b << " p=" << p << " x=" << r.x;
    const long double cdf_low = std::exp(row.extended("log_cdf_x_low"));
    const long double cdf_high = std::exp(row.extended("log_cdf_x_high"));
    EXPECT_NEAR(r.cdf_at_x_low, cdf_low, 1e-9L * cdf_low + 4 * DBL_TRUE_MIN);
    EXPECT_NEAR(r.cdf_at_x_high, cdf_high, 1e-15L);
  }
  EXPECT_GT(inside, 0);
  EXPECT_GT(outside, 0);
}

// The analytic start value of the Newton stage against the same closed
// forms (Abramowitz and Stegun 26.2.22 turned into x by 26.5.22, or by the
// normal approximation, or q^(1/alpha) below 1e-9) evaluated by mpmath: the
// two differ only by the rounding of the double and extended arithmetic
// (measured: 6.5e-14 relative, for a = 1.0000001, b = 3, p = 1e-100, where
// e^(2w) magnifies the rounding of w), while a change in the last digit of
// any constant of the formulas moves 87 to 116 of the start values by more
// than 1e-12 relative (the largest by 1e-4 to 6.5e-4).
TEST_F(BetaDistributionTest, QuantileStartValueAgreesWithClosedForms) {
  const auto table = reference::load(VORLANX_TEST_DATA, "beta_quantile_start.csv");
  ASSERT_GT(table.rows.size(), 100u);
  for (const auto& row : table.rows) {
    SCOPED_TRACE("line " + std::to_string(row.line));
    BetaDistribution r = quantile_of(row.number("a"), row.number("b"), row.number("p"));
    vorlanx::beta_distribution(&r);
    EXPECT_EQ(r.use_halley, row.text("formula") == "26.5.22");
    const long double exact = row.extended("start_value");
    const double relative = static_cast<double>(std::fabs(r.start_value - exact) / exact);
    EXPECT_LE(relative, 2e-13) << r.start_value;
  }
}

TEST_F(BetaDistributionTest, QuantileClosedForms) {
  BetaDistribution r = quantile_of(1.0, 1.0, 0.3);  // uniform
  ASSERT_EQ(vorlanx::beta_distribution(&r), 0);
  EXPECT_NEAR(r.x, 0.3, 1e-16);
  EXPECT_EQ(r.reflected, 0);
  r = quantile_of(2.0, 5.0, 0.7);  // reflected: (5, 2) at q = 0.3, Halley steps
  ASSERT_EQ(vorlanx::beta_distribution(&r), 0);
  EXPECT_EQ(r.reflected, 1);
  EXPECT_EQ(r.use_halley, 1);
  EXPECT_EQ(r.work_a, 5.0);
  EXPECT_EQ(r.work_b, 2.0);
  EXPECT_NEAR(r.work_p, 0.3, 1e-16);
  // Beta(0.001, 1): I_x = x^0.001, and x = 0.9^1000 = 1.75e-46; the Newton
  // stage fails on the flat distribution function, the search in
  // u = -ln(-ln x) finds it.
  r = quantile_of(0.001, 1.0, 0.9);
  ASSERT_EQ(vorlanx::beta_distribution(&r), 0);
  EXPECT_EQ(r.search_tolerance, 1e-7);
  EXPECT_NEAR(r.x / std::pow(0.9, 1000.0), 1.0, 1e-9);
}

// Each documented failure, with the x it leaves.
TEST_F(BetaDistributionTest, QuantileFailures) {
  const struct {
    const char* what;
    double a, b, p;
    double x;
  } cases[] = {
      // The tails cannot be evaluated (a above 2^31 - 1) at x_low.
      {"tails fail at x_low", 3e9, 2.0, 0.5, kXLow},
      // (2 / pi) sqrt(x) = 1e-300 at x = 2.5e-600, no normal double:
      // stage 3 stops at DBL_MIN, whose tail is above p.
      {"root below DBL_MIN", 0.5, 0.5, 1e-300, DBL_MIN},
  };
  for (const auto& c : cases) {
    BetaDistribution r = quantile_of(c.a, c.b, c.p);
    EXPECT_EQ(vorlanx::beta_distribution(&r), 1) << c.what;
    EXPECT_EQ(r.x, c.x) << c.what;
  }
}

// Stage 3 (the search in ln x or ln(1 - x) with a bracket) where the other
// stages leave the quantile, against beta_design_quantiles.csv: beyond the
// ends of the interval (P(X <= x_low) = x_low^0.01 = 1.2e-3 above
// p = 0.001; half the mass of (1000, 0.03) within 1e-14 of 1, where the
// quantile of 0.7 is 1; 1 - 1e-657 for (2.4e7, 0.02) at p = 1 - 9.7e-14),
// where stage 1 fails and stage 2 is excluded (a below 0.001, p above
// 0.9999999894632878), and where stage 2 stops without the quantile (out of
// its 30 secant steps where the lower tail's log is 0 to double precision;
// equal log-odds at p = 1/2; two points clamped to x_low). The result within
// the tails' rounding (2e-12 of the smaller tail's relative change) and two
// ulps of x.
TEST_F(BetaDistributionTest, QuantileWhereStage3TakesOver) {
  const auto table = reference::load(VORLANX_TEST_DATA, "beta_design_quantiles.csv");
  int cases = 0;
  for (const auto& row : table.rows) {
    const std::string region = row.text("region");
    if (region != "beyond the ends" && region != "search in u excluded" &&
        region != "search in u stopped")
      continue;
    ++cases;
    const double a = row.number("a"), b = row.number("b"), p = row.number("p");
    SCOPED_TRACE("line " + std::to_string(row.line) + " (" + region + ")");
    BetaDistribution r = quantile_of(a, b, p);
    ASSERT_EQ(vorlanx::beta_distribution(&r), 0);
    const long double exact = row.extended("x");
    EXPECT_LE(std::fabs(r.x - exact),
              2e-12L * row.extended("scale") + 2 * accuracy::ulp_of_double(exact))
        << "x=" << r.x;
  }
  EXPECT_EQ(cases, 9);
}

// Where the Newton stage fails, the search in u is excluded for a shape
// below 0.001 and for p above 0.9999999894632878, and the search in the log
// of the side takes over: each limit at its value and one double either
// side, all with the quantile. Beta(a, 1) at p = 0.9 has the quantile
// p^(1/a) (about 1.7e-46), which Newton misses on its flat distribution
// function; Beta(0.0012, 0.5) near p = 1 is missed by Newton too.
TEST_F(BetaDistributionTest, QuantileSearchLimitsOnBothSides) {
  const double limit = 0.9999999894632878;
  const struct {
    double a, b, p;
  } cases[] = {
      {std::nextafter(0.001, 0.0), 1.0, 0.9},
      {0.001, 1.0, 0.9},
      {std::nextafter(0.001, 1.0), 1.0, 0.9},
      {0.0012, 0.5, std::nextafter(limit, 0.0)},
      {0.0012, 0.5, limit},
      {0.0012, 0.5, std::nextafter(limit, 1.0)},
  };
  for (const auto& c : cases) {
    BetaDistribution r = quantile_of(c.a, c.b, c.p);
    ASSERT_EQ(vorlanx::beta_distribution(&r), 0) << c.a << " " << c.p;
    if (c.b == 1.0) {
      EXPECT_NEAR(r.x / std::pow(c.p, 1.0 / c.a), 1.0, 1e-9) << c.a;
    } else {
      EXPECT_GT(r.x, 0.99) << c.p;
      EXPECT_LT(r.x, 1.0) << c.p;
    }
  }
}

// The search's interval ends: a probe whose point equals x_low or x_high is
// clamped (the side reported), the double inside it is not.
TEST_F(BetaDistributionTest, ProbeClampsFromTheIntervalsEndsOn) {
  BetaDistribution r = request(BETA_QUANTILE, 2.0, 3.0);
  r.log_p = std::log(0.5);
  r.x_low = kXLow;
  r.x_high = kXHigh;
  ASSERT_EQ(vorlanx::beta_probe(&r, 0.0), 0);
  const double x = r.x;  // exp(-exp(-0)), as the probe forms it
  const struct {
    double x_low, x_high;
    uint8_t side;
  } cases[] = {
      {std::nextafter(x, 0.0), kXHigh, 0}, {x, kXHigh, 1}, {std::nextafter(x, 1.0), kXHigh, 1},
      {kXLow, std::nextafter(x, 1.0), 0},  {kXLow, x, 2},  {kXLow, std::nextafter(x, 0.0), 2},
  };
  for (const auto& c : cases) {
    r.x_low = c.x_low;
    r.x_high = c.x_high;
    vorlanx::beta_probe(&r, 0.0);
    EXPECT_EQ(r.clamp_side, c.side) << c.x_low << " " << c.x_high;
    EXPECT_EQ(r.x, c.side == 1 ? c.x_low : c.side == 2 ? c.x_high : x);
  }
}

TEST_F(BetaDistributionTest, ProbeClampsAndReportsTheSide) {
  BetaDistribution r = request(BETA_QUANTILE, 2.0, 3.0);
  r.x_low = kXLow;
  r.x_high = kXHigh;
  r.log_p = std::log(0.5);
  // u = -ln(-ln x): x = exp(-exp(-u)).
  ASSERT_EQ(vorlanx::beta_probe(&r, 0.0), 0);
  EXPECT_DOUBLE_EQ(r.x, std::exp(-1.0));
  EXPECT_EQ(r.clamp_side, 0);
  EXPECT_EQ(vorlanx::beta_probe(&r, -1e6), 0);  // clamped, on the right side
  EXPECT_EQ(r.x, kXLow);
  EXPECT_EQ(r.clamp_side, 1);
  EXPECT_EQ(vorlanx::beta_probe(&r, 40.0), 0);
  EXPECT_EQ(r.x, kXHigh);
  EXPECT_EQ(r.clamp_side, 2);
  r.log_p = -1e4;  // the quantile lies below x_low
  EXPECT_EQ(vorlanx::beta_probe(&r, -10.0), 2);
  r.log_p = -1e-300;  // ... above x_high
  EXPECT_EQ(vorlanx::beta_probe(&r, 50.0), 3);
  r.b = -1.0;  // the tails fail
  EXPECT_EQ(vorlanx::beta_probe(&r, 0.0), 1);
}

TEST_F(BetaDistributionTest, QuantileRestoresTheShapes) {
  for (double p : {1e-300, 0.3, 0.9, 1 - 1e-12}) {
    BetaDistribution r = quantile_of(0.3, 7.0, p);
    vorlanx::beta_distribution(&r);
    EXPECT_EQ(r.a, 0.3);
    EXPECT_EQ(r.b, 7.0);
    EXPECT_EQ(r.p, p);
  }
}

// The reference quantiles and the failure cases under the strict host
// control word; a trap ends the test process with SIGFPE.
TEST_F(BetaDistributionTest, QuantileGridAndFailuresRaiseNoTrap) {
  const auto quantiles = reference::load(VORLANX_TEST_DATA, "beta_quantile.csv");
  const double odd_quantiles[][3] = {{0.0005, 1.0, 0.9},   {0.0012, 1e7, 0.7}, {1000.0, 0.03, 0.5},
                                     {0.001, 0.03, 0.495}, {3e9, 2.0, 0.5},    {0.01, 1.0, 0.001}};
  int calls = 0;
  under_strict_control_word([&] {
    auto quantile = [&](double a, double b, double p) {
      vorlanx::BetaDistribution d{};
      d.flags = vorlanx::BETA_QUANTILE;
      d.a = a;
      d.b = b;
      d.p = p;
      vorlanx::beta_distribution(&d);
      ++calls;
    };
    for (const auto& r : quantiles.rows) quantile(r.number("a"), r.number("b"), r.number("p"));
    for (const auto& c : odd_quantiles) quantile(c[0], c[1], c[2]);
  });
  EXPECT_GT(calls, 100);
}

// The quantile: x as documented for each outcome (NAN below: a point
// inside [x_low, x_high]); a, b and p as the caller left them.
TEST_F(BetaDistributionTest, QuantileOnHostileRequestsRaisesNothing) {
  const double kInside = NAN;
  const struct {
    Request q;
    int32_t status;
    double x;
  } rows[] = {
      {{BETA_QUANTILE, 0, 2, 3, 0.3}, 0, kInside},
      {{BETA_QUANTILE, 0, 2, 3, 0.0}, 0, 0.0},
      {{BETA_QUANTILE, 0, 2, 3, -0.0}, 0, -0.0},
      {{BETA_QUANTILE, 0, 2, 3, 1.0}, 0, 1.0},
      {{BETA_QUANTILE, 0, kInf, 3, 1.0}, 0, 1.0},  // p = 1 needs no evaluation
      {{BETA_QUANTILE, 0, 2, 3, kSubnormal}, 0, kInside},
      {{BETA_QUANTILE, 0, 2, 3, 1e-300}, 0, kInside},
      {{BETA_QUANTILE, 0, 2, 3, kBelowOne}, 0, kInside},
      {{BETA_QUANTILE, 0, 2, 3, 1 - 1e-12}, 0, kInside},
      {{BETA_QUANTILE, 0, 0.5, 0.5, std::nextafter(0.5, 1.0)}, 0, kInside},
      {{BETA_QUANTILE, 0, kLimit, kLimit, 0.5}, 0, kInside},
      {{BETA_QUANTILE, 0, kLimit, kLimit, 1e-300}, 0, kInside},
      {{BETA_QUANTILE, 0, kLimit, 2, 0.3}, 0, kInside},
      // Roots beyond the interval: 1 - x of e^-huge (x = 1), and 0.6^(1/a)
      // or less below, which no normal double holds (status 1 at DBL_MIN).
      {{BETA_QUANTILE, 0, kLimit, 1e-308, 0.3}, 0, 1.0},
      {{BETA_QUANTILE, 0, kLimit + 1, 2, 0.3}, 1, kXLow},
      {{BETA_QUANTILE, 0, 2, kLimit + 1, 0.3}, 1, kXLow},
      {{BETA_QUANTILE, 0, kInf, kInf, 0.3}, 1, kXLow},
      {{BETA_QUANTILE, 0, 1e300, 1e300, 0.3}, 1, kXLow},
      {{BETA_QUANTILE, 0, kSubnormal, kSubnormal, 0.3}, 1, DBL_MIN},
      {{BETA_QUANTILE, 0, kSubnormal, 2, 0.3}, 1, DBL_MIN},
      {{BETA_QUANTILE, 0, 2, kSubnormal, 0.3}, 0, 1.0},
      {{BETA_QUANTILE, 0, 1e-5, 1e-5, 0.5}, 0, kInside},
      {{BETA_QUANTILE, 0, 0.001, 0.03, 0.495}, 0, kInside},
      {{BETA_QUANTILE, 0, 2, 3, 0.3, kInf}, 0, kInside},
      {{BETA_QUANTILE, 0, 2, 3, 0.3, kSignallingNaN}, 0, kInside},
      {{BETA_QUANTILE, 0, 2, 3, kAboveOne}, 1, kUnwritten},
      {{BETA_QUANTILE, 0, 2, 3, -kSubnormal}, 1, kUnwritten},
      {{BETA_QUANTILE, 0, 2, 3, kSignallingNaN}, 1, kUnwritten},
      {{BETA_QUANTILE, 0, 2, 3, kInf}, 1, kUnwritten},
      {{BETA_QUANTILE, 0, -0.0, 3, 0.3}, 1, kUnwritten},
  };
  for (const auto& c : rows) {
    for (bool poisoned : {false, true}) {
      const bool inside = c.x != c.x;
      BetaDistribution r;
      EXPECT_TRUE(behaves(
          describe(c.q, poisoned),
          [&] {
            r = record_for(c.q, poisoned);
            r.x = kUnwritten;
            const int32_t status = vorlanx::beta_distribution(&r);
            return Outcome<double>{status, {{"x", r.x}, {"a", r.a}, {"b", r.b}, {"p", r.p}}};
          },
          c.status, {inside ? finite() : exactly(c.x), kept(c.q.a), kept(c.q.b), kept(c.q.p)}));
      if (inside) {
        EXPECT_GE(r.x, kXLow) << describe(c.q, poisoned);
        EXPECT_LE(r.x, kXHigh) << describe(c.q, poisoned);
      }
    }
  }
}

// The density request and a request with no known bit, through the
// dispatcher; a probe of the quantile search at any u.
TEST_F(BetaDistributionTest, DensityNoRequestAndProbeOnHostileInputsRaiseNothing) {
  const struct {
    Request q;
    int32_t status;
    Expected density;
  } rows[] = {
      {{BETA_LOG_DENSITY, 0.5, 2, 2, 0}, 0, finite()},
      {{BETA_LOG_DENSITY, kInf, 2, 2, 0}, 1, unwritten()},
      {{BETA_LOG_DENSITY, kSignallingNaN, 2, 2, 0}, 1, unwritten()},
      {{BETA_LOG_DENSITY, 0.5, kInf, 2, 0}, 1, unwritten()},
      {{BETA_LOG_DENSITY, 1e-300, 1e308, 0.5, 0}, 1, unwritten()},
      {{BETA_LOG_DENSITY, 0.0, 2, 3, 0}, 0, missing()},
      {{BETA_LOG_DENSITY, 0.5, kSubnormal, kSubnormal, 0}, 0, finite()},
      {{8, kSignallingNaN, 2, 2, kSignallingNaN}, 0, unwritten()},
      {{INT_MIN, kInf, 2, 2, kInf}, 0, unwritten()},
      {{8, 0.5, kInf, kInf, 0}, 0, unwritten()},
      {{8, 0.5, kSignallingNaN, 2, 0}, 1, unwritten()},
  };
  for (const auto& c : rows) {
    for (bool poisoned : {false, true}) {
      BetaDistribution r;
      EXPECT_TRUE(behaves(describe(c.q, poisoned),
                          [&] {
                            r = record_for(c.q, poisoned);
                            const int32_t status = vorlanx::beta_distribution(&r);
                            return Outcome<double>{status, {{"log_density", r.log_density}}};
                          },
                          c.status, {c.density}));
      // Nothing written where there is no request or it fails.
      if (c.q.flags == 8 || c.q.flags == INT_MIN || c.status != 0) {
        const BetaDistribution before = record_for(c.q, poisoned);
        EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0) << describe(c.q, poisoned);
      }
    }
  }
  // The probe maps u to x = exp(-exp(-u)), clamped to [x_low, x_high]; a
  // NaN u gives a NaN x, which the tails reject.
  const struct {
    double u;
    int32_t status;
    Expected x;
  } probes[] = {
      {0.0, 0, near(std::exp(-1.0L), 0x1p-51L)},
      {-kInf, 0, exactly(kXLow)},
      {-DBL_MAX, 0, exactly(kXLow)},
      {-1e300, 0, exactly(kXLow)},
      {-20000.0, 0, exactly(kXLow)},
      {20000.0, 0, exactly(kXHigh)},
      {DBL_MAX, 0, exactly(kXHigh)},
      {kInf, 0, exactly(kXHigh)},
      {kNaN, 1, exactly(kNaN)},
      {kSignallingNaN, 1, exactly(kNaN)},
  };
  const double log_half = std::log(0.5);
  for (const auto& c : probes) {
    EXPECT_TRUE(
        behaves(call("beta_probe", c.u),
                [&] {
                  BetaDistribution r = record_for({BETA_QUANTILE, 0.0, 2.0, 3.0, 0.5}, false);
                  r.x_low = kXLow;
                  r.x_high = kXHigh;
                  r.log_p = log_half;
                  const int32_t status = vorlanx::beta_probe(&r, c.u);
                  return Outcome<double>{status, {{"x", r.x}}};
                },
                c.status, {c.x}));
  }
}

}  // namespace
