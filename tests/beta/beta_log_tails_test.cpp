// Logarithms of both beta tails: the reference grid, the three methods, the
// end points and boundaries, and hostile inputs under the strict host
// control word (extreme magnitudes, subnormals, +-0, +-inf, NaN, shapes up
// to beyond 2147483647, points at and next to 0 and 1, records whose other
// fields hold signalling NaNs), each row run through hostile::behaves so
// that an input that traps is named, with the status and the values it
// documents.
#include "beta/beta_log_tails.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

#include "beta/beta_distribution.hpp"
#include "kernels/incomplete_beta.hpp"
#include "kernels/log_scale.hpp"
#include "tests/support/attached_host.hpp"
#include "tests/support/hostile.hpp"
#include "tests/support/hostile_beta.hpp"
#include "tools/accuracy/fixtures.hpp"

namespace {

using hostile::behaves;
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
using hostile::Outcome;
using hostile::text;
using hostile::unwritten;
using hostile_beta::describe;
using hostile_beta::kLimit;
using hostile_beta::poisoned_record;
using hostile_beta::record_for;
using hostile_beta::Request;
using testing_support::under_strict_control_word;
using vorlanx::BETA_TAILS;
using vorlanx::BetaDistribution;
using vorlanx::kLogZero;
using vorlanx::QuadratureWork;

class BetaLogTails : public testing_support::AttachedHost {
 protected:
  static const reference::Table& grid() {
    static const reference::Table table = reference::load(VORLANX_TEST_DATA, "beta_tails.csv");
    return table;
  }
};

constexpr double kSentinel = 12345.0;

BetaDistribution record_at(double x, double a, double b) {
  BetaDistribution r{};
  r.x = x;
  r.a = a;
  r.b = b;
  r.log_lower = r.log_upper = r.log_density = kSentinel;
  return r;
}

// A larger tail within e^-1e-308 of 1 has a log below the normal double
// range, where the routine can only return 0 or a subnormal (at the
// points where it computes the tails).
TEST_F(BetaLogTails, LargerTailBelowTheDoubleRangeIsZero) {
  for (const auto& r : grid().rows) {
    const auto t = accuracy::beta_tails_at(r.number("x"), r.number("a"), r.number("b"));
    if (t.status != 0) continue;
    for (const char* column : {"log_lower", "log_upper"}) {
      const long double exact = r.extended(column);
      if (exact == 0 || std::fabs(exact) >= DBL_MIN) continue;
      const double got = column[4] == 'l' ? t.log_lower : t.log_upper;
      EXPECT_LE(std::fabs(got), DBL_MIN) << "line " << r.line << " " << column;
    }
  }
}

// Every point of the reference grid has both tails. Where the fraction on
// the tail that the test chooses converges too slowly and the beta-prime
// density's s^-(1 + a) tail defeats the integration (a = 0.001 with
// b >= 1000 just above two standard deviations from the mean, and the
// points after the grid), the other tail's fraction gives the larger tail,
// and the smaller keeps its digits in ln(1 - e^L); the accuracy rows
// measure both against the references.
TEST_F(BetaLogTails, EveryGridPointHasBothTails) {
  for (const auto& r : grid().rows) {
    BetaDistribution record = record_at(r.number("x"), r.number("a"), r.number("b"));
    EXPECT_EQ(vorlanx::beta_log_tails(&record), 0) << "line " << r.line;
  }
}

// Status 1 where the methods give the larger tail alone. For a tiny shape
// neither the chosen tail's fraction (in t = y / (1 - y), y next to 1) nor
// the integration settles, and the other tail's fraction gives a tail of
// nearly 1 within the rounding of the log density (about 1e-13 here),
// which leaves nothing of the smaller one (e^-304 at the first point,
// 3.7e-39 at the second). incomplete_beta, which returns the probability
// itself, has its value there (at least x^a, about 1); the record holds
// the caller's x, a and b.
TEST_F(BetaLogTails, FailsWhereOnlyTheLargerTailIsKnown) {
  const double cases[][3] = {
      {1.1493305060917016e-50, 5.062155826764622e-223, 5.125610249823723e-91},
      {5.6e-17, 1e-40, 1.0},
  };
  for (const auto& c : cases) {
    const double x = c[0], a = c[1], b = c[2];
    SCOPED_TRACE(std::to_string(x) + " " + std::to_string(a) + " " + std::to_string(b));
    BetaDistribution record = record_at(x, a, b);
    EXPECT_EQ(vorlanx::beta_log_tails(&record), 1);
    EXPECT_EQ(record.x, x);
    EXPECT_EQ(record.a, a);
    EXPECT_EQ(record.b, b);
    double p, d;
    EXPECT_EQ(vorlanx::incomplete_beta(x, a, b, &p, &d), 0);
    EXPECT_GE(p, 1.0 - 1e-12);
  }
}

TEST_F(BetaLogTails, CallersValuesRestoredOnEveryReturn) {
  for (const auto& r : grid().rows) {
    const double x = r.number("x"), a = r.number("a"), b = r.number("b");
    BetaDistribution record = record_at(x, a, b);
    vorlanx::beta_log_tails(&record);
    ASSERT_EQ(record.x, x) << "line " << r.line;
    ASSERT_EQ(record.a, a) << "line " << r.line;
    ASSERT_EQ(record.b, b) << "line " << r.line;
  }
}

TEST_F(BetaLogTails, ClosedForms) {
  // Uniform: ln x and ln(1 - x), whichever tail is computed. The log L of
  // the smaller tail carries an error of a few ulps of L, which is the
  // relative error of e^L and so of the other log, ln(1 - e^L) ~ -e^L.
  for (double x : {1e-300, 0.1, 0.5, 0.9, 1 - 1e-12}) {
    BetaDistribution r = record_at(x, 1.0, 1.0);
    ASSERT_EQ(vorlanx::beta_log_tails(&r), 0);
    const double lower = std::log(x), upper = std::log1p(-x);
    const double large = std::max(std::fabs(lower), std::fabs(upper));
    const double relative = 4e-16 * (1 + large);
    EXPECT_NEAR(r.log_lower, lower, relative * std::fabs(lower)) << x;
    EXPECT_NEAR(r.log_upper, upper, relative * std::fabs(upper)) << x;
    EXPECT_EQ(r.log_density, 0.0);
  }
  // a = 0.5, b = 1: I = sqrt(x), through the shifted fraction.
  BetaDistribution r = record_at(0.25, 0.5, 1.0);
  ASSERT_EQ(vorlanx::beta_log_tails(&r), 0);
  EXPECT_NEAR(r.log_lower, std::log(0.5), 2e-16);
  EXPECT_NEAR(r.log_upper, std::log(0.5), 2e-16);
  // a = b at x = 0.5: neither tail test holds; both logs are ln 0.5, up to
  // the rounding of the log density's terms, each about a ln 2.
  for (double a : {0.3, 2.5, 40.0, 3000.0}) {
    BetaDistribution s = record_at(0.5, a, a);
    ASSERT_EQ(vorlanx::beta_log_tails(&s), 0);
    EXPECT_NEAR(s.log_lower, std::log(0.5), 1e-15 * (1 + a)) << a;
    EXPECT_NEAR(s.log_upper, std::log(0.5), 1e-15 * (1 + a)) << a;
  }
}

TEST_F(BetaLogTails, EndPointsAreExact) {
  BetaDistribution r = record_at(0.0, 1.0, 3.0);
  ASSERT_EQ(vorlanx::beta_log_tails(&r), 0);
  EXPECT_EQ(r.log_lower, kLogZero);
  EXPECT_EQ(r.log_upper, 0.0);
  EXPECT_DOUBLE_EQ(r.log_density, std::log(3.0));
  r = record_at(1.0, 2.5, 1.0);
  ASSERT_EQ(vorlanx::beta_log_tails(&r), 0);
  EXPECT_EQ(r.log_lower, 0.0);
  EXPECT_EQ(r.log_upper, kLogZero);
  EXPECT_DOUBLE_EQ(r.log_density, std::log(2.5));
  EXPECT_EQ(r.x, 1.0);
  EXPECT_EQ(r.a, 2.5);
}

TEST_F(BetaLogTails, RejectedArgumentsLeaveTheResults) {
  const double cases[][3] = {
      {0.0, 2.0, 3.0},  // x = 0 needs a = 1
      {1.0, 2.0, 0.5},  // x = 1 needs b = 1
      {-0.1, 1, 1},    {1.5, 1, 1},   {0.5, 0.0, 1},          {0.5, 1, -2},           {NAN, 1, 1},
      {0.5, NAN, 1},   {0.5, 1, NAN}, {0.5, 2147483648.0, 1}, {0.5, 1, 2147483648.0},
  };
  for (const auto& c : cases) {
    BetaDistribution r = record_at(c[0], c[1], c[2]);
    EXPECT_EQ(vorlanx::beta_log_tails(&r), 1) << c[0] << " " << c[1] << " " << c[2];
    EXPECT_EQ(r.log_lower, kSentinel);
    EXPECT_EQ(r.log_upper, kSentinel);
    EXPECT_EQ(r.log_density, kSentinel);
  }
  BetaDistribution r = record_at(0.5, 2147483647.0, 1.0);  // the largest shape accepted
  EXPECT_EQ(vorlanx::beta_log_tails(&r), 0);
  EXPECT_NEAR(r.log_lower, -2147483647.0 * std::log(2.0), 1e-6);
}

TEST_F(BetaLogTails, ToleranceAndLowerBoundAreRaisedInPlace) {
  BetaDistribution r = record_at(0.3, 2.0, 3.0);
  r.tolerance = 0.0;
  r.lower_bound = 0.0;
  ASSERT_EQ(vorlanx::beta_log_tails(&r), 0);
  EXPECT_EQ(r.tolerance, 5.551115123125785e-16);
  EXPECT_EQ(r.lower_bound, 1.491668147e-154);
  r.tolerance = NAN;
  ASSERT_EQ(vorlanx::beta_log_tails(&r), 0);
  EXPECT_EQ(r.tolerance, 5.551115123125785e-16);
  r.tolerance = 1e-10;  // a looser tolerance stays
  ASSERT_EQ(vorlanx::beta_log_tails(&r), 0);
  EXPECT_EQ(r.tolerance, 1e-10);
}

TEST_F(BetaLogTails, MomentsAreCachedOnce) {
  BetaDistribution r = record_at(0.3, 2.0, 3.0);
  ASSERT_EQ(vorlanx::beta_log_tails(&r), 0);
  EXPECT_EQ(r.moments_cached, 1);
  EXPECT_DOUBLE_EQ(r.mean, 0.4);
  EXPECT_DOUBLE_EQ(r.sd, std::sqrt(6.0 / 25.0 / 6.0));
  r.a = 7.0;  // not recomputed while moments_cached is 1
  ASSERT_EQ(vorlanx::beta_log_tails(&r), 0);
  EXPECT_DOUBLE_EQ(r.mean, 0.4);
}

// Where the tail computed directly is 1 in double, the other is ln 0, and
// the log of the direct tail lies at or just below 0, never above it. With
// a tiny first shape a the lower tail x^a (1 + O(a)) is the one computed:
// 1 - 4.6e-298 for a = 1e-300 at x = 1e-200, and 1 - O(a ln x) at a
// subnormal x with a = 5.6e-308, where the continued fraction's rounding
// puts the log at +1.6e-14 before it is limited to 0. The upper tail
// (4.6e-298, whose log is finite) is lost where the log of the direct tail
// comes out as 0, as in both. Through the routine and through the
// dispatcher. ln(1 - e^L) itself is finite for every L below 0.
TEST_F(BetaLogTails, OtherTailOfAProbabilityOneIsLnZero) {
  const double cases[][3] = {{1e-200, 1e-300, 1.0},
                             {6.0231424308751364e-317, 5.6017972726870852e-308, 33.0}};
  for (const auto& c : cases) {
    for (bool dispatched : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "x " << c[0] << " a " << c[1] << " b " << c[2]
                                        << (dispatched ? " beta_distribution" : " beta_log_tails"));
      BetaDistribution r = record_at(c[0], c[1], c[2]);
      r.flags = vorlanx::BETA_TAILS;
      ASSERT_EQ(dispatched ? vorlanx::beta_distribution(&r) : vorlanx::beta_log_tails(&r), 0);
      EXPECT_LE(r.log_lower, 0.0);
      EXPECT_GT(r.log_lower, -1e-13);
      EXPECT_EQ(r.log_upper, kLogZero);
    }
  }
}

// ---- hostile inputs under the strict host control word ---------------------

// The reference grid and the failure cases under the strict host control
// word; a trap ends the test process with SIGFPE.
TEST_F(BetaLogTails, GridAndFailuresRaiseNoTrap) {
  const auto& tails = grid();
  const double odd[][3] = {{0.0, 1.0, 3.0}, {1.0, 2.0, 1.0}, {0.0, 2.0, 3.0},      {NAN, 1, 1},
                           {0.5, NAN, 1},   {0.5, -1, 1},    {1e-200, 1e-300, 1.0}};
  int calls = 0;
  under_strict_control_word([&] {
    for (const auto& r : tails.rows) {
      accuracy::beta_tails_at(r.number("x"), r.number("a"), r.number("b"));
      ++calls;
    }
    for (const auto& c : odd) {
      accuracy::beta_tails_at(c[0], c[1], c[2]);
      double out;
      vorlanx::beta_log_density(c[0], c[1], c[2], &out);
    }
  });
  EXPECT_GT(calls, 1000);
}

// Tails through the dispatcher and directly: both logs (and the log
// density) as documented, the caller's x, a and b restored.
TEST_F(BetaLogTails, HostileRequestsRaiseNothing) {
  const struct {
    Request q;
    int32_t status;
    Expected lower, upper;
  } rows[] = {
      {{BETA_TAILS, 0.3, 2, 3, 0}, 0, finite(), finite()},
      {{BETA_TAILS, 0.5, kLimit, kLimit, 0}, 0, finite(), finite()},
      {{BETA_TAILS, 0.5, kLimit + 1, 2, 0}, 1, unwritten(), unwritten()},
      {{BETA_TAILS, 0.5, 2, 1e300, 0}, 1, unwritten(), unwritten()},
      {{BETA_TAILS, 0.5, kInf, 2, 0}, 1, unwritten(), unwritten()},
      {{BETA_TAILS, 0.5, 2, kInf, 0}, 1, unwritten(), unwritten()},
      {{BETA_TAILS, 0.0, 1, kLimit, 0}, 0, exactly(kLogZero), exactly(0.0)},
      {{BETA_TAILS, -0.0, 1, 3, 0}, 0, exactly(kLogZero), exactly(0.0)},
      {{BETA_TAILS, 1.0, kLimit, 1, 0}, 0, exactly(0.0), exactly(kLogZero)},
      {{BETA_TAILS, 1.0, kSubnormal, 1, 0}, 0, exactly(0.0), exactly(kLogZero)},
      {{BETA_TAILS, 0.0, kSubnormal, 1, 0}, 1, unwritten(), unwritten()},
      {{BETA_TAILS, kSubnormal, 0.5, 0.5, 0}, 0, finite(), finite()},
      {{BETA_TAILS, kSubnormal, 2, 2, 0}, 0, finite(), exactly(0.0)},
      {{BETA_TAILS, kSubnormal, kSubnormal, kLimit, 0}, 0, exactly(0.0), exactly(kLogZero)},
      {{BETA_TAILS, kBelowOne, kLimit, kSubnormal, 0}, 0, exactly(kLogZero), exactly(0.0)},
      {{BETA_TAILS, kBelowOne, 1e-308, 1e-308, 0}, 0, finite(), finite()},
      {{BETA_TAILS, 0.5, 1e-308, 1e-308, 0}, 0, finite(), finite()},
      {{BETA_TAILS, 1e-300, kLimit, kLimit, 0}, 0, finite(), exactly(0.0)},
      {{BETA_TAILS, kBelowOne, kLimit, kLimit, 0}, 0, exactly(0.0), finite()},
      {{BETA_TAILS, 0.5, 1e-5, kLimit, 0}, 0, exactly(0.0), finite()},
      {{BETA_TAILS, kAboveOne, 2, 2, 0}, 1, unwritten(), unwritten()},
      {{BETA_TAILS, kSignallingNaN, 2, 2, 0}, 1, unwritten(), unwritten()},
      {{BETA_TAILS, 0.5, kSignallingNaN, 2, 0}, 1, unwritten(), unwritten()},
      {{BETA_TAILS, -kInf, 2, 2, 0}, 1, unwritten(), unwritten()},
      // Tolerances: raised to 5.551115123125785e-16 when below it or NaN;
      // a loose one is the caller's to choose.
      {{BETA_TAILS, 0.3, 2, 3, 0, -1.0}, 0, finite(), finite()},
      {{BETA_TAILS, 0.3, 2, 3, 0, kNaN}, 0, finite(), finite()},
      {{BETA_TAILS, 0.3, 2, 3, 0, kSignallingNaN}, 0, finite(), finite()},
      {{BETA_TAILS, 0.3, 2, 3, 0, kInf}, 0, finite(), finite()},
      {{BETA_TAILS, 0.3, 2, 3, 0, DBL_MAX}, 0, finite(), finite()},
      // flags 0 is BETA_TAILS; every bit set runs the tails too.
      {{0, 0.3, 2, 3, 0}, 0, finite(), finite()},
      {{-1, 0.3, 2, 3, 0.5}, 0, finite(), finite()},
      {{-1, 0.3, 2, 3, kNaN}, 1, unwritten(), unwritten()},
  };
  for (const auto& c : rows) {
    for (bool poisoned : {false, true}) {
      for (bool direct : {false, true}) {
        // Only the dispatcher checks p (for a request with BETA_QUANTILE
        // set); the tails themselves succeed.
        const bool p_unread = direct && c.q.flags == -1 && c.q.p != c.q.p;
        const int32_t expected_status = p_unread ? 0 : c.status;
        EXPECT_TRUE(
            behaves(describe(c.q, poisoned) + (direct ? " beta_log_tails" : " beta_distribution"),
                    [&] {
                      BetaDistribution r = record_for(c.q, poisoned);
                      const int32_t status =
                          direct ? vorlanx::beta_log_tails(&r) : vorlanx::beta_distribution(&r);
                      return Outcome<double>{status,
                                             {{"log_lower", r.log_lower},
                                              {"log_upper", r.log_upper},
                                              {"log_density", r.log_density},
                                              {"x", r.x},
                                              {"a", r.a},
                                              {"b", r.b}}};
                    },
                    expected_status,
                    {p_unread ? finite() : c.lower, p_unread ? finite() : c.upper,
                     expected_status == 0 ? finite() : unwritten(), kept(c.q.x), kept(c.q.a),
                     kept(c.q.b)}));
      }
    }
  }
}

// beta_prime_integrand on points and records of every kind: a value where
// the log density is a finite number (+inf or 0 where its exponential
// leaves the double range), status 1 and no value elsewhere.
TEST_F(BetaLogTails, BetaPrimeIntegrandOnHostileRecordsRaisesNothing) {
  const struct {
    double s, b_minus_1, shape_sum, log_beta;
    int32_t log_scaled, exponent;
    int32_t status;
    Expected value;
  } rows[] = {
      {1.0, 1.0, 4.0, std::log(1.0 / 6), 0, 0, 0, finite()},  // Beta(2, 2) at x = 1/2
      {1.0, 1.0, 4.0, std::log(1.0 / 6), 1, -2147483647, 0, finite()},
      {kSubnormal, -0.5, 1.0, std::log(M_PI), 0, 0, 0, finite()},
      {kSubnormal, -0.5, 1.0, std::log(M_PI), 1, INT_MIN, 0, finite()},
      {DBL_MAX, 1.0, 4.0, 0.0, 0, 0, 0, exactly(0.0)},
      {DBL_MAX, 1e300, 1.0, 0.0, 0, 0, 0, exactly(kInf)},        // e^(7e302)
      {DBL_MAX, 1e300, 1.0, 0.0, 1, INT_MIN, 0, exactly(kInf)},  // beyond the int32 exponent
      {2.0, DBL_MAX, -DBL_MAX, -DBL_MAX, 0, 0, 0, exactly(kInf)},
      {2.0, DBL_MAX, -DBL_MAX, -DBL_MAX, 1, 0, 0, exactly(kInf)},
      {2.0, -DBL_MAX, DBL_MAX, DBL_MAX, 1, INT_MAX, 0, exactly(0.0)},
      // ln 0.5 - 4 ln 1.5 = -2.315: e^-712.3 is subnormal, e^-748.3 is 0,
      // e^709.685 is finite, e^709.785 beyond DBL_MAX, and so is e^710.7.
      {0.5, 1.0, 4.0, 710.0, 0, 0, 0, finite()},
      {0.5, 1.0, 4.0, 746.0, 0, 0, 0, exactly(0.0)},
      {0.5, 1.0, 4.0, -712.0, 0, 0, 0, finite()},
      {0.5, 1.0, 4.0, -712.1, 0, 0, 0, exactly(kInf)},
      {0.5, 1.0, 4.0, -713.0, 0, 0, 0, exactly(kInf)},
      {0.0, 1.0, 4.0, 0.0, 0, 0, 1, unwritten()},
      {-0.0, 1.0, 4.0, 0.0, 0, 0, 1, unwritten()},
      {-1.0, 1.0, 4.0, 0.0, 0, 0, 1, unwritten()},
      {kInf, 1.0, 4.0, 0.0, 0, 0, 1, unwritten()},
      {kNaN, 1.0, 4.0, 0.0, 0, 0, 1, unwritten()},
      {kSignallingNaN, 1.0, 4.0, 0.0, 1, 0, 1, unwritten()},
      {1.0, kInf, 4.0, 0.0, 0, 0, 1, unwritten()},
      {1.0, 1.0, -kInf, 0.0, 0, 0, 1, unwritten()},
      {1.0, 1.0, 4.0, kNaN, 1, 0, 1, unwritten()},
      {1.0, kSignallingNaN, 4.0, 0.0, 1, 0, 1, unwritten()},
      {1.0, 1.0, kSignallingNaN, 0.0, 1, 0, 1, unwritten()},
      {1.0, 1.0, 4.0, kSignallingNaN, 1, 0, 1, unwritten()},
  };
  for (const auto& c : rows) {
    const std::string what = "beta_prime_integrand at s " + text(c.s) + ", b' - 1 " +
                             text(c.b_minus_1) + ", a' + b' " + text(c.shape_sum) + ", ln B " +
                             text(c.log_beta) + ", scaled " + std::to_string(c.log_scaled) +
                             ", exponent " + std::to_string(c.exponent);
    QuadratureWork w;
    EXPECT_TRUE(behaves(what,
                        [&] {
                          w = QuadratureWork{};
                          w.log_scaled = c.log_scaled;
                          w.exponent = c.exponent;
                          BetaDistribution r = poisoned_record();
                          r.quadrature = &w;
                          r.b_minus_1 = c.b_minus_1;
                          r.integrand_shape_sum = c.shape_sum;
                          r.log_beta_ab = c.log_beta;
                          double value = kUnwritten;
                          const int32_t status = vorlanx::beta_prime_integrand(c.s, &r, &value);
                          return Outcome<double>{status, {{"value", value}}};
                        },
                        c.status, {c.value}));
    // The exponent is raised to the integer part of the log density, never
    // lowered.
    if (c.log_scaled) {
      EXPECT_GE(w.exponent, c.exponent) << what;
    } else {
      EXPECT_EQ(w.exponent, c.exponent) << what;
    }
  }
}

}  // namespace
