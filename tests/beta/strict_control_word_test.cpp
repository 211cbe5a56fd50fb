// The beta routines and the integrator under the strict host control word
// (invalid, zero-divide and overflow traps enabled): the reference grids and
// the failure cases, then a hostile table per routine (extreme magnitudes,
// subnormals, +-0, +-inf, NaN, shapes up to beyond 2147483647, points and
// probabilities at and next to 0 and 1, records whose other fields hold
// signalling NaNs), each row run through hostile::behaves so that an input
// that traps is named, with the status and the values it documents.
#include "tests/support/strict_control_word.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "beta/beta_distribution.hpp"
#include "beta/beta_log_tails.hpp"
#include "beta/trapezoid.hpp"
#include "host/host.hpp"
#include "kernels/double_bits.hpp"
#include "kernels/log_scale.hpp"
#include "kernels/x87.hpp"
#include "tests/support/hostile.hpp"
#include "tools/accuracy/fixtures.hpp"

namespace {

using hostile::behaves;
using hostile::call;
using hostile::exactly;
using hostile::Expected;
using hostile::finite;
using hostile::kInf;
using hostile::kNaN;
using hostile::kSubnormal;
using hostile::kUnwritten;
using hostile::missing;
using hostile::near;
using hostile::Outcome;
using hostile::text;
using hostile::unwritten;
using testing_support::under_strict_control_word;
using vorlanx::BETA_LOG_DENSITY;
using vorlanx::BETA_QUANTILE;
using vorlanx::BETA_TAILS;
using vorlanx::BetaDistribution;
using vorlanx::bits_of;
using vorlanx::double_from_bits;
using vorlanx::kLogZero;
using vorlanx::QuadratureWork;

// The calls' results and statuses are dropped: what is tested is that the whole lambda runs to its
// end, since a trap would stop the process before the check after it. The values themselves are
// compared in the tables below.
TEST(BetaStrictControlWord, GridsAndFailuresRaiseNoTrap) {
  qexhost::Host host;
  host.attach_directly();
  // The tables are loaded ahead of under_strict_control_word, so that opening and reading the
  // files is not part of what runs with the traps enabled.
  const auto tails = reference::load(VORLANX_TEST_DATA, "beta_tails.csv");
  const auto quantiles = reference::load(VORLANX_TEST_DATA, "beta_quantile.csv");
  const auto integrals = reference::load(VORLANX_TEST_DATA, "beta_quadrature.csv");
  // Triples of x, a and b. The first two are ends with a finite log density (shape 1 at that end),
  // the third an end where the tails fail because a is not 1, then come NaN and negative
  // arguments, and last a lower tail that rounds to 1.
  const double odd[][3] = {{0.0, 1.0, 3.0}, {1.0, 2.0, 1.0}, {0.0, 2.0, 3.0},      {NAN, 1, 1},
                           {0.5, NAN, 1},   {0.5, -1, 1},    {1e-200, 1e-300, 1.0}};
  // Triples of a, b and p, a different order from the one above. A shape of 3e9 is past the tails'
  // limit of 2147483647, so that search has to fail without trapping too.
  const double odd_quantiles[][3] = {{0.0005, 1.0, 0.9},   {0.0012, 1e7, 0.7}, {1000.0, 0.03, 0.5},
                                     {0.001, 0.03, 0.495}, {3e9, 2.0, 0.5},    {0.01, 1.0, 0.001}};
  // Counts the grid tails and all the quantile calls, the odd ones included. The odd tails and the
  // quadrature cases are not counted.
  int calls = 0;
  under_strict_control_word([&] {
    for (const auto& r : tails.rows) {
      accuracy::beta_tails_at(r.number("x"), r.number("a"), r.number("b"));
      ++calls;
    }
    for (const auto& c : odd) {
      accuracy::beta_tails_at(c[0], c[1], c[2]);
      // Only a place for beta_log_density to write to; it is not read afterwards, so it needs no
      // initial value here.
      double out;
      vorlanx::beta_log_density(c[0], c[1], c[2], &out);
    }
    auto quantile = [&](double a, double b, double p) {
      // Cleared at each call, so no cached moments or working fields pass from one quantile to the
      // next. With tolerance left at 0 the default applies.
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
    for (const auto& r : integrals.rows) {
      // A new case for each row, filled in by name before it is integrated, so no working state of
      // the previous integral is left in it.
      accuracy::QuadratureCase c;
      accuracy::set_up_quadrature_case(r.text("case"), &c);
      accuracy::integrate_case(&c);
    }
  });
  // Guards against a pass without work: with an empty or badly shortened grid the loops would run
  // few calls or none, and no trap could show.
  EXPECT_GT(calls, 1000);
}

// ---- the hostile tables -----------------------------------------------------

const double kBelowOne = std::nextafter(1.0, 0.0);
// The neighbours of 1 lie at unequal distances, 2^-52 above and 2^-53 below, because the spacing
// of doubles halves under 1.
const double kAboveOne = std::nextafter(1.0, 2.0);
// 2147483647 is exact in double, and so is kLimit + 1, which makes that sum the first whole number
// past the limit rather than a value that rounds back onto it.
constexpr double kLimit = 2147483647.0;  // the largest shape the tails accept
// The ends to which the quantile search limits x. kXLow is 1e15 times DBL_MIN, so it is a normal
// number, and kXHigh lies about 1.1e-14 below 1, so 1 - x keeps a nonzero value at both ends.
constexpr double kXLow = 2.2250738585072014e-293;
constexpr double kXHigh = 0.9999999999999889;
// A signalling NaN: loading it into the x87 unit raises invalid.
const double kSignallingNaN = double_from_bits(0x7FF0000000000001ull);

// The caller's value of an input field, bit for bit.
Expected kept(double input) { return hostile::bits(bits_of(input)); }

// GoogleTest builds a new fixture object for each test, so each table gets a host of its own,
// attached before the test body runs and destroyed after it.
class BetaHostileInputs : public ::testing::Test {
 protected:
  void SetUp() override { host_.attach_directly(); }
  qexhost::Host host_;
};

// beta_log_density: its domain, the ends, infinite shapes, shapes whose sum
// overflows, and logarithms beyond the double range.
TEST_F(BetaHostileInputs, LogDensity) {
  // At an end where that end's shape is above 1 the status is 0 with missing(), even if the other
  // shape is infinite. Where that shape is exactly 1 the result is the log of the other shape: ln
  // DBL_MAX is about 709.8 and passes, ln inf fails. Inside (0, 1) the size of the terms decides:
  // at kBelowOne, ln(1 - x) is about -36.7, so b = kLimit gives about -7.9e10, which is finite,
  // while b = DBL_MAX leaves the double range. Shapes above kLimit are accepted here, unlike in
  // the tails.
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
      {0.5, 1e308, 1e308, 1, unwritten()},  // the sum overflows
      {kSubnormal, 1e300, DBL_MAX, 1, unwritten()},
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
                          // The marker is put in before the call, so that a failing call which
                          // stored something anyway is told apart from one that left its output
                          // alone.
                          double out = kUnwritten;
                          const int32_t status = vorlanx::beta_log_density(c.x, c.a, c.b, &out);
                          return Outcome<double>{status, {{"out", out}}};
                        },
                        c.status, {c.out}));
  }
}

// A record whose fields other than the request's inputs hold signalling
// NaNs (and the integers and the pointer a fill pattern), which no routine
// may load: they carry nothing into a call.
BetaDistribution poisoned_record() {
  // Left uninitialised on purpose, as the memset that follows gives a value to all its bytes,
  // including the integers and the pointer that the loop over the doubles does not reach.
  BetaDistribution r;
  std::memset(&r, 0xA5, sizeof r);
  // A double added to the record has to be added to this list as well. Left out, it would keep the
  // 0xA5 bytes, which read as a small finite negative number, and a routine that loaded it by
  // mistake would not trap.
  for (double* field : {&r.x,
                        &r.a,
                        &r.b,
                        &r.log_lower,
                        &r.log_upper,
                        &r.log_density,
                        &r.tolerance,
                        &r.cf_value,
                        &r.one_minus_x,
                        &r.a_aux,
                        &r.b_minus_1,
                        &r.shape_sum,
                        &r.log_beta_ab,
                        &r.integrand_shape_sum,
                        &r.saved_x,
                        &r.saved_a,
                        &r.saved_b,
                        &r.p,
                        &r.mean,
                        &r.sd,
                        &r.lower_bound,
                        &r.search_tolerance,
                        &r.start_value,
                        &r.work_p,
                        &r.work_a,
                        &r.work_b,
                        &r.x_low,
                        &r.x_high,
                        &r.log_p,
                        &r.cdf_at_x_low,
                        &r.cdf_at_x_high})
    *field = kSignallingNaN;
  // With moments_cached at 1 the tails take mean and sd from the record as they are, which here
  // would be signalling NaNs. 0 makes the routine work them out from a and b, so this one field
  // has to be a real value.
  r.moments_cached = 0;
  return r;
}

// The tables fill this by position: flags, x, a, b, p and, if given, tolerance. A new member
// belongs at the end with a default, or the numbers in the rows shift to other fields.
struct Request {
  int32_t flags;
  double x, a, b, p;
  // 0 lies below the smallest tolerance the tails use, so a row without a sixth value runs with
  // 5.551115123125785e-16.
  double tolerance = 0.0;
};

// The request in a cleared record or in a poisoned one; the results start
// as kUnwritten.
BetaDistribution record_for(const Request& q, bool poisoned) {
  BetaDistribution r{};
  // The poisoned record replaces the cleared one whole, so it must come before the request's own
  // fields are stored; after them it would overwrite the inputs.
  if (poisoned) r = poisoned_record();
  r.flags = q.flags;
  r.x = q.x;
  r.a = q.a;
  r.b = q.b;
  r.p = q.p;
  r.tolerance = q.tolerance;
  // The three results are marked in both kinds of record, so unwritten() means the same for a
  // cleared and for a poisoned one.
  r.log_lower = r.log_upper = r.log_density = kUnwritten;
  return r;
}

// Gives all six inputs and the kind of record, enough to find the row again when a trap or a wrong
// value is reported.
std::string describe(const Request& q, bool poisoned) {
  return "flags " + std::to_string(q.flags) + " x " + text(q.x) + " a " + text(q.a) + " b " +
         text(q.b) + " p " + text(q.p) + " tolerance " + text(q.tolerance) +
         (poisoned ? " (poisoned record)" : "");
}

// Tails through the dispatcher and directly: both logs (and the log
// density) as documented, the caller's x, a and b restored.
TEST_F(BetaHostileInputs, Tails) {
  // Several rows have a tail too small for a double whose log is still finite. With a = b = 2 the
  // lower tail at a tiny x is about 3x^2; for a subnormal x that is below 1.6e-615, yet its log is
  // an ordinary number, and the upper log is exactly 0. With x = 0.5, a = 1e-5 and b = kLimit the
  // upper log is near (b - 1) ln 0.5, about -1.49e9.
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
    // Together with the loop inside, each row makes four calls: cleared and poisoned record,
    // through the dispatcher and directly. The expected values are the same for all four except in
    // the NaN p row.
    for (bool poisoned : {false, true}) {
      for (bool direct : {false, true}) {
        // Only the dispatcher checks p (for a request with BETA_QUANTILE
        // set); the tails themselves succeed.
        const bool p_unread = direct && c.q.flags == -1 && c.q.p != c.q.p;
        // The row with flags -1 and a NaN p expects status 1 from the dispatcher. Called directly,
        // the tails do not look at p, so the same row must then give status 0 and finite logs.
        const int32_t expected_status = p_unread ? 0 : c.status;
        // The expected values match the outcome's by position: two logs, the log density, then x,
        // a and b. The inputs are compared bit for bit, because == would take -0 for +0 and would
        // reject a NaN that came back unchanged. With flags -1 this also requires that the
        // quantile part leaves the caller's x in place.
        EXPECT_TRUE(
            behaves(describe(c.q, poisoned) + (direct ? " beta_log_tails" : " beta_distribution"),
                    [&] {
                      // Built anew for each call, so neither cached moments nor a tolerance raised
                      // in place by an earlier call can affect this one.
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

// The quantile: x as documented for each outcome (NAN below: a point
// inside [x_low, x_high]); a, b and p as the caller left them.
TEST_F(BetaHostileInputs, Quantile) {
  // A NaN serves as the mark for "inside the interval" because no row expects a NaN as its x. It
  // is recognised below by being unequal to itself.
  const double kInside = NAN;
  // Failures come in two kinds. A bad p or a shape of -0 is refused before x is touched, so x
  // stays kUnwritten; a shape past the limit, or a search that fails, leaves x at kXLow or kXHigh.
  // For p near the ends the answer is still inside: with a = 2 and b = 3 the lower tail is about
  // 6x^2 near 0, so p = 1e-300 gives x near 4.1e-151, and the upper tail is about 4(1 - x)^3, so
  // kBelowOne gives 1 - x near 3e-6.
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
      {{BETA_QUANTILE, 0, kLimit, 1e-308, 0.3}, 1, kXHigh},
      {{BETA_QUANTILE, 0, kLimit + 1, 2, 0.3}, 1, kXLow},
      {{BETA_QUANTILE, 0, 2, kLimit + 1, 0.3}, 1, kXLow},
      {{BETA_QUANTILE, 0, kInf, kInf, 0.3}, 1, kXLow},
      {{BETA_QUANTILE, 0, 1e300, 1e300, 0.3}, 1, kXLow},
      {{BETA_QUANTILE, 0, kSubnormal, kSubnormal, 0.3}, 1, kXLow},
      {{BETA_QUANTILE, 0, kSubnormal, 2, 0.3}, 1, kXLow},
      {{BETA_QUANTILE, 0, 2, kSubnormal, 0.3}, 1, kXHigh},
      {{BETA_QUANTILE, 0, 1e-5, 1e-5, 0.5}, 0, kInside},
      {{BETA_QUANTILE, 0, 0.001, 0.03, 0.495}, 1, kXLow},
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
      // Declared outside the lambda because the interval checks after behaves read the x that the
      // call left in it.
      BetaDistribution r;
      EXPECT_TRUE(behaves(
          describe(c.q, poisoned),
          [&] {
            r = record_for(c.q, poisoned);
            // For a quantile x is a result, so the 0 given in the row is replaced by the marker.
            // That shows whether a refused request wrote x.
            r.x = kUnwritten;
            const int32_t status = vorlanx::beta_distribution(&r);
            return Outcome<double>{status, {{"x", r.x}, {"a", r.a}, {"b", r.b}, {"p", r.p}}};
          },
          c.status, {inside ? finite() : exactly(c.x), kept(c.q.a), kept(c.q.b), kept(c.q.p)}));
      // finite() alone would accept 0 or 1, or a point outside the search interval, so the two
      // ends are checked separately here.
      if (inside) {
        EXPECT_GE(r.x, kXLow) << describe(c.q, poisoned);
        EXPECT_LE(r.x, kXHigh) << describe(c.q, poisoned);
      }
    }
  }
}

// The density request and a request with no known bit, through the
// dispatcher; a probe of the quantile search at any u.
TEST_F(BetaHostileInputs, DensityNoRequestAndProbe) {
  // The rows with flags 8 and INT_MIN ask for nothing known and return 0 even with a NaN or
  // infinite x and p, as these are not looked at. The shapes are: a NaN shape gives status 1 with
  // no request at all, while infinite shapes pass that check and fail only once the density is
  // asked for.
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
                            // Kept after the call for the comparison of the whole record, which
                            // needs more than the one value in the outcome.
                            r = record_for(c.q, poisoned);
                            const int32_t status = vorlanx::beta_distribution(&r);
                            return Outcome<double>{status, {{"log_density", r.log_density}}};
                          },
                          c.status, {c.density}));
      // Nothing written where there is no request or it fails.
      if (c.q.flags == 8 || c.q.flags == INT_MIN || c.status != 0) {
        // The same request gives the same starting record, so building it again stands for a copy
        // taken before the call. memcmp covers the working fields as well as the results, and it
        // can compare the poisoned fields, where == on a NaN would report a difference that is not
        // there.
        const BetaDistribution before = record_for(c.q, poisoned);
        EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0) << describe(c.q, poisoned);
      }
    }
  }
  // The probe maps u to x = exp(-exp(-u)), clamped to [x_low, x_high]; a
  // NaN u gives a NaN x, which the tails reject.
  const struct {
    // With these ends the limits take effect at u near -6.5, where exp(-u) is about 674 = -ln
    // kXLow, and at u near 32.1, where exp(-u) is about 1.1e-14. The rows at 20000 and beyond also
    // take exp(-u) itself out of the double range, which must end at a limit and not in a trap.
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
  // The log of the p = 0.5 in the request below; the two have to be changed together.
  const double log_half = std::log(0.5);
  for (const auto& c : probes) {
    EXPECT_TRUE(
        behaves(call("beta_probe", c.u),
                [&] {
                  // The probe is called without the dispatcher, so the test supplies the interval
                  // and ln p itself. Left at the 0 of the cleared record, both ends would be 0 and
                  // there would be no interval to limit x to.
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

// beta_prime_integrand on points and records of every kind: a value where
// the log density is a finite number (+inf or 0 where its exponential
// leaves the double range), status 1 and no value elsewhere.
TEST_F(BetaHostileInputs, BetaPrimeIntegrand) {
  // The log density is (b' - 1) ln s - (a' + b') ln(1 + s) - ln B. The first row gives 0 - 4 ln 2
  // + ln 6 = -0.981, whose exponential is 0.375. With s = 2 and coefficients of size DBL_MAX the
  // sum is about 2.79 DBL_MAX = 5.0e308: it is beyond a double, but all inputs are finite, so the
  // status is 0 and the value inf. An infinite or NaN input gives status 1 instead.
  const struct {
    double s, b_minus_1, shape_sum, log_beta;
    // log_scaled selects the scaled form, in which the integrand may raise the exponent; exponent
    // is the value the work record holds before the call.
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
    // Outside the lambda, since the integrand changes exponent through the record's pointer and
    // the checks after the call read it.
    QuadratureWork w;
    EXPECT_TRUE(behaves(what,
                        [&] {
                          w = QuadratureWork{};
                          w.log_scaled = c.log_scaled;
                          w.exponent = c.exponent;
                          // All other doubles stay signalling NaNs, so the rows also show that the
                          // integrand manages with the work record and the three coefficients set
                          // below.
                          BetaDistribution r = poisoned_record();
                          // Must be replaced before the call: in a poisoned record the pointer
                          // holds the fill pattern and does not point to a work record.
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
      // At least, not greater: an exponent already at INT_MAX has no room to rise, and a row that
      // fails may leave it as it was.
      EXPECT_GE(w.exponent, c.exponent) << what;
    } else {
      // Without scaling the exponent has to stay as it was even where the value comes out as inf
      // or 0.
      EXPECT_EQ(w.exponent, c.exponent) << what;
    }
  }
}

// Integrands of the integrator's table, in SSE arithmetic only (no x87
// instruction of their own, which could trap).
int32_t reciprocal_quartic(double x, void*, double* v) {
  // For |x| beyond about 1.2e77 the square of y passes DBL_MAX and becomes inf, and the value is
  // then 0, which is the right limit far out on an infinite range.
  const double y = 1.0 + x * x;
  *v = 1.0 / (y * y);
  return 0;
}
// Stores the value that `user` points to, whatever x.
int32_t constant_value(double, void* user, double* v) {
  *v = *static_cast<double*>(user);
  // Reports success even when the value is NaN or inf, so the integrator has to notice the bad
  // value by itself and cannot rely on the integrand's status.
  return 0;
}
// Moves the work record's exponent to INT_MAX and INT_MIN in turn.
int32_t exponent_swinger(double x, void* user, double* v) {
  // `user` has to be the very record being integrated, otherwise the exponent changes somewhere
  // the integrator does not look.
  auto* w = static_cast<QuadratureWork*>(user);
  // From the 0 of a cleared record the first call gives INT_MAX, the second INT_MIN, and so on.
  // Two successive exponents then differ by 4294967295, which does not fit in an int32.
  w->exponent = w->exponent == INT_MAX ? INT_MIN : INT_MAX;
  return reciprocal_quartic(x, nullptr, v);
}

// trapezoid_integrate on work records with every input field hostile, and
// with its own working fields poisoned on entry: status 1 with the result
// unwritten where the integral cannot be formed.
TEST_F(BetaHostileInputs, Trapezoid) {
  // Static, so that the rows' lambdas can set it without capturing anything and its address stays
  // valid in `user`. The rows share it, and each one that uses it stores its own value just before
  // the call.
  static double value;  // of constant_value
  // An integral that succeeds for kinds 1 to 3, so that a row's status follows from the one thing
  // it changes. Other kinds are taken over as given, for the rows that expect them to be refused.
  auto base = [](int32_t kind) {
    QuadratureWork w;
    // Leaves the flags, limits and exponents that are not set below at 0: no scaling, no overflow
    // and no evaluation limit given.
    std::memset(&w, 0, sizeof w);
    w.integrand = reciprocal_quartic;
    w.range_kind = kind;
    // A half line starts at 0.5 and has its centre at 1, to the right of that start; the interval
    // is [0.5, 2]. Only the interval rows depend on upper, and they ignore the centre, as the row
    // with a NaN centre shows.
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
  // A tolerance has to be above 0, and +inf is accepted as the loosest one. A step has to be
  // positive and finite, and how large it may be depends on the range: 800 works on the interval
  // where 710 already fails on the half line. A reversed interval is integrated, an empty one is
  // refused.
  const struct {
    const char* what;
    int32_t kind;
    // Applied to the finished base record, and in the second pass after the poisoning, so whatever
    // a row sets is what the integrator sees.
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
         // A subnormal tolerance is positive, so it differs from the refused 0, yet status 1 is
         // expected with the tight mode as well as without it.
         w.tolerance = kSubnormal;
         w.tight_mode = vorlanx::kTightMode;
       },
       1},
      {"scale base -1", 2,
       [](QuadratureWork& w) {
         // The base counts only with this flag set; the row with base 1 and no scaling succeeds.
         // With it, the log of the base and its reciprocal are needed, which rules out negative
         // numbers, 0, 1 (ln 1 = 0 has no reciprocal), inf and NaN.
         w.log_scaled = 1;
         w.scale_base = -1.0;
       },
       1},
      {"scale base 0", 2,
       [](QuadratureWork& w) {
         w.log_scaled = 1;
         w.scale_base = 0.0;
         // Equal exponents make the difference 0, and any base to the power 0 is 1, so the
         // rescaling factor alone would not reveal the bad base. The row with an infinite base
         // does the same.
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
         // Extreme but usable: the log of a subnormal base lies between about -745 and -708, and
         // that of DBL_MAX is about 709.8, so both have an ordinary reciprocal.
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
         // Puts the evaluation limit out of reach, so it is the three halvings that end this run
         // without convergence.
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
         // The two exponents are as far apart as int32 allows; their difference, 4294967295, would
         // overflow if it were formed in 32 bits. The integral is still expected to succeed.
         w.exponent = INT_MAX;
         w.sum_exponent = INT_MIN;
       },
       0},
      {"scaled, exponent swinging between the int32 ends", 1,
       [](QuadratureWork& w) {
         w.log_scaled = 1;
         w.scale_base = 2.0;
         w.integrand = exponent_swinger;
         // Valid because the change receives the record that is then passed to the integrator. If
         // the record were copied after this, the pointer would still lead to the old one.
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
         // Over [0.5, 2] the integral of this constant is 1.5 DBL_MAX, about 2.7e308, which no
         // double holds, so status 1 is expected and not an infinite result.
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
         // A base below 1 is accepted with an ordinary integrand, as the subnormal base shows.
         // Here it meets an integrand that is subnormal throughout, and status 1 is expected.
         w.scale_base = 0.5;
       },
       1},
  };
  for (const auto& c : rows) {
    for (bool poisoned : {false, true}) {
      const std::string what = std::string("trapezoid_integrate, ") + c.what +
                               (poisoned ? " (working fields poisoned)" : "");
      // The record and the result live outside the lambda because the comparison after the call
      // needs both.
      QuadratureWork w;
      double result;
      EXPECT_TRUE(behaves(what,
                          [&] {
                            // Assigns the whole record, so it has to come first: done later, it
                            // would wipe out the poison and the row's change.
                            w = base(c.kind);
                            if (poisoned) {
                              // The fields the integrator sets before it reads them.
                              for (double* field :
                                   {&w.sum, &w.tail_tolerance, &w.last_term, &w.reference, &w.width,
                                    &w.estimate, &w.step, &w.next_step, &w.relative_change,
                                    &w.inv_log_base, &w.log_base})
                                *field = kSignallingNaN;
                              // A count that was used before being set would start from INT_MIN
                              // and give an absurd number of points or halvings, where a leftover
                              // 0 would pass unnoticed.
                              w.left_count = w.right_count = w.halvings = INT_MIN;
                            }
                            c.change(w);
                            // Marked before the call, since a failing integration has to leave the
                            // caller's result as it was.
                            result = kUnwritten;
                            const int32_t status = vorlanx::trapezoid_integrate(&w, &result);
                            return Outcome<double>{status, {{"result", result}}};
                          },
                          c.status, {c.status == 0 ? finite() : unwritten()}));
      if (c.status == 0) {
        // On success the caller's result and the estimate in the work record are the same double,
        // compared by bits so that no rounding between the two is accepted.
        EXPECT_EQ(bits_of(result), bits_of(w.estimate)) << what;
      }
    }
  }
}

}  // namespace
