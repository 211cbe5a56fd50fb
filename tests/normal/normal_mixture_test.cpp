// Normal mixtures: log tails, validation, sorting and the quantile search,
// and hostile components, points and probabilities under the strict host
// control word (zero, tiny and huge weights, means and standard
// deviations), run through hostile::behaves or runs_without_trap, which
// name an input that traps.
#include "normal/normal_mixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "kernels/log_scale.hpp"
#include "normal/log_normal_tails.hpp"
#include "tests/support/attached_host.hpp"
#include "tests/support/hostile.hpp"
#include "tools/accuracy/fixtures.hpp"
#include "tools/accuracy/normal_rows.hpp"

namespace {

using accuracy::Components;
using hostile::behaves;
using hostile::documented;
using hostile::kInf;
using hostile::kLogHalf;
using hostile::kLogSqrtTwoPi;
using hostile::kMax;
using hostile::kNaN;
using hostile::kSubnormal;
using hostile::Outcome;
using hostile::text;
using testing_support::runs_without_trap;
using vorlanx::kLogZero;
using vorlanx::NormalMixture;

class NormalMixtureTest : public testing_support::AttachedHost {
 protected:
  static reference::Table table(const char* name) {
    return reference::load(VORLANX_TEST_DATA, name);
  }
  static Components components(const char* name) {
    return accuracy::load_components(table("normal_mixtures.csv")).at(name);
  }
};

// F(x) of the components by the C library, in long double, for backward errors.
long double mixture_cdf(const Components& c, double x) {
  long double f = 0;
  for (size_t k = 0; k < c.weights.size(); ++k)
    f += c.weights[k] * 0.5L * std::erfc(-(x - c.means[k]) / (c.sds[k] * std::sqrt(2.0L)));
  return f;
}

// Where F is flat (the separated mixture's median: f ~ 1e-22 over [-5, 5])
// p does not fix the root; the point found must give F = p.
TEST_F(NormalMixtureTest, FlatRootsMeetTheProbability) {
  const auto all = accuracy::load_components(table("normal_mixtures.csv"));
  const auto flat = accuracy::flat_roots(table("normal_mixture_quantile.csv"));
  ASSERT_FALSE(flat.rows.empty());
  for (const auto& r : flat.rows) {
    Components c = all.at(r.text("mixture"));
    NormalMixture m = accuracy::mixture_record(c, vorlanx::MIXTURE_QUANTILE);
    m.probability = r.number("p");
    ASSERT_EQ(vorlanx::normal_mixture(&m), 0) << r.line;
    EXPECT_NEAR(
        static_cast<double>(mixture_cdf(all.at(r.text("mixture")), m.point) / m.probability), 1.0,
        2e-16)
        << "line " << r.line << " x=" << m.point;
  }
}

TEST_F(NormalMixtureTest, SingleStandardNormal) {
  struct Case {
    double p;
    int32_t mode;
    double expected;
  };
  for (const Case& c : {Case{0.3, vorlanx::MODE_LOWER_TAIL, -0.52440051270804066},
                        Case{0.7, vorlanx::MODE_UPPER_TAIL, 0.52440051270804066},
                        // ln F at the mean equals ln p: not above it, so the upper tail.
                        Case{0.5, vorlanx::MODE_UPPER_TAIL, 0.0}}) {
    Components one = components("single");
    NormalMixture m = accuracy::mixture_record(one, vorlanx::MIXTURE_QUANTILE);
    m.probability = c.p;
    ASSERT_EQ(vorlanx::normal_mixture(&m), 0) << c.p;
    EXPECT_EQ(m.search_mode, c.mode) << c.p;
    EXPECT_NEAR(m.point, c.expected, 1e-15) << c.p;
    // The record's results belong to the returned point.
    EXPECT_NEAR(std::exp(m.log_lower), c.p, 1e-15) << c.p;
  }
}

// Where F is flat over the bracket (f down to 1e-16 between separated means)
// the model's steps shrink it too slowly for 40 iterations; bisection after
// them finds a point where F meets p.
TEST_F(NormalMixtureTest, FlatBracketFinishedByBisection) {
  Components c{{0.5, 0.5}, {-10.0, 10.0}, {1.0, 0.249755859375}};
  NormalMixture m = accuracy::mixture_record(c, vorlanx::MIXTURE_QUANTILE);
  m.probability = 0.5;
  ASSERT_EQ(vorlanx::normal_mixture(&m), 0);
  EXPECT_EQ(m.search_mode, vorlanx::MODE_BRACKETED);
  EXPECT_NEAR(static_cast<double>(mixture_cdf(c, m.point)), 0.5, 1e-15);
}

TEST_F(NormalMixtureTest, BetweenSeparatedMeansTheBracketedSearch) {
  Components c = components("separated");
  NormalMixture m = accuracy::mixture_record(c, vorlanx::MIXTURE_QUANTILE);
  m.probability = 0.3;
  ASSERT_EQ(vorlanx::normal_mixture(&m), 0);
  EXPECT_EQ(m.search_mode, vorlanx::MODE_BRACKETED);
  EXPECT_NEAR(m.point, -9.7466528968642, 1e-11);
}

// p outside (0, 1) has no finite quantile, and without components there is
// nothing to search: status 1, and the record's point and results and the
// arrays stay as they were.
TEST_F(NormalMixtureTest, NoQuantileForImpossibleRequests) {
  struct Case {
    double p;
    int32_t count;
  };
  for (const Case& c : {Case{0.0, 2}, Case{1.0, 2}, Case{-0.25, 2}, Case{1.5, 2}, Case{NAN, 2},
                        Case{INFINITY, 2}, Case{0.5, 0}}) {
    Components comps = components("separated");
    NormalMixture m = accuracy::mixture_record(comps, vorlanx::MIXTURE_QUANTILE);
    m.component_count = c.count;
    m.probability = c.p;
    m.point = 123.0;
    m.log_lower = m.log_upper = m.log_density = 7.0;
    EXPECT_EQ(vorlanx::normal_mixture(&m), 1) << c.p << " n=" << c.count;
    EXPECT_EQ(m.point, 123.0);
    EXPECT_EQ(m.log_lower, 7.0);
    EXPECT_EQ(m.log_density, 7.0);
    EXPECT_EQ(comps.means, components("separated").means);
  }
}

// A zero standard deviation at the lowest mean and p far below its step:
// Newton's step from the mean overshoots to where that component is
// nothing, the next is clamped back to the mean, and the two alternate. The
// search sees the step back onto a point that missed and bisects between
// the latest points on either side of the target until Newton's steps stay
// inside (tests/data/normal_mixture_quantile.csv has the roots).
TEST_F(NormalMixtureTest, NewtonCycleInAOneSidedModeEndsBetweenTheSides) {
  for (double p : {1e-200, 1e-55}) {
    Components c{{0.5, 0.5}, {-9.0, 1.5}, {0.0, 0.125}};
    NormalMixture m = accuracy::mixture_record(c, vorlanx::MIXTURE_QUANTILE);
    m.probability = p;
    ASSERT_EQ(vorlanx::normal_mixture(&m), 0) << p;
    EXPECT_EQ(m.search_mode, vorlanx::MODE_LOWER_TAIL);
    EXPECT_NEAR(m.log_lower, std::log(p), 1e-5) << p;
    EXPECT_LT(m.point, -9.0) << p;
    EXPECT_GT(m.point, -9.000001) << p;
  }
}

// Where no double meets the stopping test, the bisection after the cap
// closes on the two doubles next to the root and the search ends with one
// of them, status 0: a zero standard deviation at 1000 and p = 1e-20, where
// ln F changes by about 4e-4 between adjacent doubles at the root
// 1000 + 1.053671212772351e-8 Phi^-1(1e-20) = 999.99999990240539 (mpmath).
TEST_F(NormalMixtureTest, NoDoubleMeetingTheTestEndsNextToTheRoot) {
  Components c{{1.0}, {1000.0}, {0.0}};
  NormalMixture m = accuracy::mixture_record(c, vorlanx::MIXTURE_QUANTILE);
  m.probability = 1e-20;
  EXPECT_EQ(vorlanx::normal_mixture(&m), 0);
  EXPECT_EQ(m.search_mode, vorlanx::MODE_LOWER_TAIL);
  EXPECT_NEAR(m.point, 999.9999999024054, 1.2e-13);  // one ulp
  double lower, upper, density;                      // the record's results belong to the point
  vorlanx::log_normal_tails((m.point - 1000.0) / 1.053671212772351e-08, &lower, &upper, &density);
  EXPECT_EQ(m.log_lower, lower);
}

// ---- validation ----------------------------------------------------------------

struct ValidationCase {
  const char* what;
  std::vector<double> weights, sds;
  int32_t expected;
};

// The mixture of a case's weights and deviations (means 0): its status, and
// the validated mark, set only when validated with components (a failure
// leaves it clear).
void expect_validation(const ValidationCase& c) {
  std::vector<double> w = c.weights, sd = c.sds, mu(w.size(), 0.0);
  NormalMixture m{};
  m.component_count = static_cast<int32_t>(w.size());
  m.weights = w.data();
  m.means = mu.data();
  m.sds = sd.data();
  EXPECT_EQ(vorlanx::normal_mixture(&m), c.expected) << c.what;
  EXPECT_EQ(m.flags & vorlanx::MIXTURE_VALIDATED, c.expected == 0 && !w.empty() ? 1 : 0) << c.what;
}

TEST_F(NormalMixtureTest, ValidationCodesInTheirOrder) {
  const double nan = NAN;
  const ValidationCase cases[] = {
      {"0.3 + 0.7 (below 1 by an ulp)", {0.3, 0.7}, {1, 1}, 0},
      {"sum a few ulps above 1", {0.1, 0.2, 0.3, 0.4}, {1, 1, 1, 1}, 0},
      {"0.3 + 0.71", {0.3, 0.71}, {1, 1}, 20},
      {"total short", {0.3, 0.3}, {1, 1}, 20},
      {"zero weight: k + n", {0.0, 1.0}, {1, 1}, 2},
      {"weight above 1", {0.5, 1.5}, {1, 1}, 3},
      {"NaN weight", {nan, 0.5}, {1, 1}, 2},
      {"negative sd: 2n + k", {0.5, 0.5}, {1, -1}, 5},
      {"NaN sd", {0.5, 0.5}, {nan, 1}, 4},
      {"sd of k = 0 before weight of k = 1", {0.5, -0.5}, {-1, 1}, 4},
      {"partial sum before sd of the same k", {0.6, 0.6}, {1, -1}, 20},
      {"one component, bad weight: k + n = 1", {1.5}, {1}, 1},
      {"no components", {}, {}, 0},
  };
  for (const auto& c : cases) expect_validation(c);
}

// Each bound of the validation at its value and one double either side: a
// weight in (0, 1], the running and final sums of the weights within
// [0.9999999999999989, 1.000000000000001] (two weights 1/2 and s - 1/2,
// both exact, whose sum is s exactly), a deviation from 0 on.
TEST_F(NormalMixtureTest, ValidationOnBothSidesOfItsBounds) {
  const double high = 1.000000000000001, low = 0.9999999999999989;
  const double subnormal = std::numeric_limits<double>::denorm_min();
  auto up = [](double x) { return std::nextafter(x, 2.0); };
  auto down = [](double x) { return std::nextafter(x, 0.0); };
  const ValidationCase cases[] = {
      {"weight -0", {-0.0, 1.0}, {1, 1}, 2},
      {"weight 0", {0.0, 1.0}, {1, 1}, 2},
      {"weight 2^-1074", {subnormal, 1.0}, {1, 1}, 0},
      {"one weight below 1", {down(1.0)}, {1}, 0},
      {"one weight 1", {1.0}, {1}, 0},
      {"one weight above 1", {up(1.0)}, {1}, 1},
      {"sum below the upper bound", {0.5, down(high) - 0.5}, {1, 1}, 0},
      {"sum at the upper bound", {0.5, high - 0.5}, {1, 1}, 0},
      {"sum above the upper bound", {0.5, up(high) - 0.5}, {1, 1}, 20},
      {"sum below the lower bound", {0.5, down(low) - 0.5}, {1, 1}, 20},
      {"sum at the lower bound", {0.5, low - 0.5}, {1, 1}, 0},
      {"sum above the lower bound", {0.5, up(low) - 0.5}, {1, 1}, 0},
      {"deviation -2^-1074", {0.5, 0.5}, {1, -subnormal}, 5},
      {"deviation -0", {0.5, 0.5}, {1, -0.0}, 0},
      {"deviation 2^-1074", {0.5, 0.5}, {1, subnormal}, 0},
  };
  for (const auto& c : cases) expect_validation(c);
}

TEST_F(NormalMixtureTest, NoComponentsGiveTheLogOfZero) {
  NormalMixture m{};
  EXPECT_EQ(vorlanx::normal_mixture(&m), 0);
  EXPECT_EQ(m.log_lower, vorlanx::kLogZero);
  EXPECT_EQ(m.log_upper, vorlanx::kLogZero);
  EXPECT_EQ(m.log_density, vorlanx::kLogZero);
}

// A negative count n gives the code 10 n, saturated at INT32_MIN from
// n = -214748365 on, in both modes, and leaves the record unmarked.
TEST_F(NormalMixtureTest, NegativeCountsGiveTheirCode) {
  const struct {
    int32_t count, code;
  } cases[] = {{-1, -10},
               {-214748364, -2147483640},
               {-214748365, INT32_MIN},
               {-1431655766, INT32_MIN},
               {INT32_MIN, INT32_MIN}};
  for (const auto& c : cases) {
    for (int32_t options : {0, vorlanx::MIXTURE_QUANTILE}) {
      NormalMixture m{};
      m.options = options;
      m.component_count = c.count;
      m.probability = 0.5;
      EXPECT_EQ(vorlanx::normal_mixture(&m), c.code) << c.count << " options " << options;
      EXPECT_EQ(m.flags, 0) << c.count << " marked as validated";
    }
  }
}

TEST_F(NormalMixtureTest, SortsOnlyInQuantileMode) {
  for (int32_t options : {0, vorlanx::MIXTURE_QUANTILE}) {
    Components c{{0.2, 0.3, 0.5}, {3.0, 1.0, 2.0}, {0.3, 0.1, 0.2}};
    NormalMixture m = accuracy::mixture_record(c, options);
    m.probability = 0.5;
    ASSERT_EQ(vorlanx::normal_mixture(&m), 0) << options;
    if (options == 0) {
      EXPECT_EQ(c.means, (std::vector<double>{3.0, 1.0, 2.0}));
    } else {
      EXPECT_EQ(c.means, (std::vector<double>{1.0, 2.0, 3.0}));
      EXPECT_EQ(c.weights, (std::vector<double>{0.3, 0.5, 0.2}));
      EXPECT_EQ(c.sds, (std::vector<double>{0.1, 0.2, 0.3}));
    }
  }
}

// Equal means are exchanged too: two components trade places, and three
// with one mean come out reversed (gap 1: (0 1), (1 2), (0 1)), their
// weights and deviations with them.
TEST_F(NormalMixtureTest, SortExchangesEqualMeans) {
  const struct {
    Components given;
    std::vector<double> weights, sds;
  } cases[] = {
      {{{0.3, 0.7}, {1.0, 1.0}, {0.1, 0.2}}, {0.7, 0.3}, {0.2, 0.1}},
      {{{0.2, 0.3, 0.5}, {2.0, 2.0, 2.0}, {0.1, 0.2, 0.3}}, {0.5, 0.3, 0.2}, {0.3, 0.2, 0.1}},
  };
  for (const auto& c : cases) {
    Components comps = c.given;
    NormalMixture m = accuracy::mixture_record(comps, vorlanx::MIXTURE_QUANTILE);
    m.probability = 0.5;
    ASSERT_EQ(vorlanx::normal_mixture(&m), 0);
    EXPECT_EQ(comps.weights, c.weights);
    EXPECT_EQ(comps.sds, c.sds);
    EXPECT_EQ(comps.means, c.given.means);
  }
}

TEST_F(NormalMixtureTest, ShellSortOrdersManyComponents) {
  Components c;
  for (int k = 0; k < 23; ++k) {
    c.weights.push_back(1.0 / 23);
    c.means.push_back(std::fmod(k * 7.0, 23.0) - (k % 3 == 0 ? 0.0 : 11.0));
    c.sds.push_back(c.means.back() * 0.01 + 1.0);  // travels with its mean
  }
  c.weights.back() = 1.0 - (22.0 / 23);
  NormalMixture m = accuracy::mixture_record(c, vorlanx::MIXTURE_QUANTILE);
  m.probability = 0.5;
  ASSERT_EQ(vorlanx::normal_mixture(&m), 0);
  for (int k = 1; k < 23; ++k) EXPECT_LE(c.means[k - 1], c.means[k]) << k;
  for (int k = 0; k < 23; ++k) EXPECT_EQ(c.sds[k], c.means[k] * 0.01 + 1.0) << k;
}

TEST_F(NormalMixtureTest, ValidatedRecordSkipsValidationAndSorting) {
  Components c{{0.5, 0.5}, {3.0, 1.0}, {1.0, 1.0}};
  NormalMixture m = accuracy::mixture_record(c, vorlanx::MIXTURE_QUANTILE);
  m.probability = 0.5;
  ASSERT_EQ(vorlanx::normal_mixture(&m), 0);
  ASSERT_EQ(c.means, (std::vector<double>{1.0, 3.0}));
  // Changed arrays are neither checked nor sorted again.
  c.means = {5.0, 4.0};
  c.weights = {0.5, 0.75};
  m.means = c.means.data();
  m.weights = c.weights.data();
  m.options = 0;
  m.point = 4.5;
  EXPECT_EQ(vorlanx::normal_mixture(&m), 0);
  EXPECT_EQ(c.means, (std::vector<double>{5.0, 4.0}));
  EXPECT_GT(m.log_lower, std::log(0.5));  // 0.5 Phi(-0.5) + 0.75 Phi(0.5) > 0.5
}

// What a call writes: in distribution mode the three log results and the
// MIXTURE_VALIDATED bit of flags; in quantile mode also point, target and
// search_mode; a quantile refused for its p, the bit only; a failed
// validation, nothing. The other bits of flags and options, the
// probability, the count, the pointers and (components given in order of
// their means) the arrays keep their bits.
TEST_F(NormalMixtureTest, WritesOnlyItsResultsAndTheValidatedBit) {
#define FIELD(name) \
  { #name, offsetof(NormalMixture, name), sizeof(NormalMixture::name) }
  const struct {
    const char* name;
    size_t offset, size;
  } fields[] = {FIELD(flags),      FIELD(options),     FIELD(search_mode),     FIELD(point),
                FIELD(target),     FIELD(probability), FIELD(component_count), FIELD(weights),
                FIELD(means),      FIELD(sds),         FIELD(log_lower),       FIELD(log_upper),
                FIELD(log_density)};
#undef FIELD
  const std::string kResults = "log_lower log_upper log_density";
  const struct {
    const char* what;
    int32_t options;
    double first_weight, probability;
    std::string written;  // besides the validated bit of flags
    bool validated;
  } cases[] = {
      {"distribution", 0, 0.25, 0.3, kResults, true},
      {"quantile", vorlanx::MIXTURE_QUANTILE, 0.25, 0.3, kResults + " point target search_mode",
       true},
      {"quantile at p = 1.5", vorlanx::MIXTURE_QUANTILE, 0.25, 1.5, "", true},
      {"a weight above 1", vorlanx::MIXTURE_QUANTILE, 1.25, 0.3, "", false},
  };
  constexpr int32_t kOtherBits = 0x5A5A5A58;  // neither MIXTURE_VALIDATED nor MIXTURE_QUANTILE
  for (const auto& c : cases) {
    Components comps{{c.first_weight, 0.75}, {-1.0, 2.0}, {0.5, 2.0}};
    const Components given = comps;
    NormalMixture m = accuracy::mixture_record(comps, c.options | kOtherBits);
    m.flags = kOtherBits;
    m.search_mode = 77;
    m.point = 0.125;
    m.target = -9.5;
    m.probability = c.probability;
    m.log_lower = m.log_upper = m.log_density = 7.0;
    NormalMixture expected = m;
    if (c.validated) expected.flags |= vorlanx::MIXTURE_VALIDATED;
    vorlanx::normal_mixture(&m);
    for (const auto& field : fields) {
      if (c.written.find(field.name) != std::string::npos) continue;
      EXPECT_EQ(std::memcmp(reinterpret_cast<const char*>(&m) + field.offset,
                            reinterpret_cast<const char*>(&expected) + field.offset, field.size),
                0)
          << c.what << ": " << field.name;
    }
    EXPECT_EQ(comps.weights, given.weights) << c.what;
    EXPECT_EQ(comps.means, given.means) << c.what;
    EXPECT_EQ(comps.sds, given.sds) << c.what;
  }
}

// ---- the pieces -------------------------------------------------------------------

TEST_F(NormalMixtureTest, EqualComponentsGiveTheSingleComponentsResults) {
  Components two{{0.5, 0.5}, {0.0, 0.0}, {1.0, 1.0}};
  NormalMixture m = accuracy::mixture_record(two, 0);
  for (double x : {-40.0, -3.0, 0.0, 1.5, 40.0}) {
    m.point = x;
    ASSERT_EQ(vorlanx::mixture_log_tails(&m), 0);
    double lower, upper, density;
    ASSERT_EQ(vorlanx::log_normal_tails(x, &lower, &upper, &density), 0);
    EXPECT_NEAR(m.log_lower, lower, 2e-16 * std::max(1.0, std::fabs(lower))) << x;
    EXPECT_NEAR(m.log_upper, upper, 2e-16 * std::max(1.0, std::fabs(upper))) << x;
    EXPECT_NEAR(m.log_density, density, 2e-16 * std::max(1.0, std::fabs(density))) << x;
    EXPECT_LE(m.log_lower, 0.0);
    EXPECT_LE(m.log_upper, 0.0);
  }
}

TEST_F(NormalMixtureTest, ProbeStoresByMode) {
  Components c = components("single");
  NormalMixture m = accuracy::mixture_record(c, 0);
  vorlanx::ProbeArrays a{};
  a.X[2] = -1.0;
  m.search_mode = vorlanx::MODE_BRACKETED;
  ASSERT_EQ(vorlanx::mixture_probe(&m, 2, a.X, a.F, a.D, a.L, a.U), 0);
  EXPECT_EQ(m.point, -1.0);
  EXPECT_EQ(a.F[2], a.L[2]);
  EXPECT_NEAR(a.D[2], std::exp(m.log_density - m.log_lower), 1e-15);  // f/F
  m.search_mode = vorlanx::MODE_UPPER_TAIL;
  ASSERT_EQ(vorlanx::mixture_probe(&m, 1, a.X, a.F, a.D, a.L, a.U), 0);  // X[1] = 0
  EXPECT_EQ(a.F[1], a.U[1]);
  EXPECT_EQ(a.D[1], m.log_density);
  m.search_mode = vorlanx::MODE_LOWER_TAIL;
  a.X[3] = 2.0;
  ASSERT_EQ(vorlanx::mixture_probe(&m, 3, a.X, a.F, a.D, a.L, a.U), 0);
  EXPECT_EQ(a.F[3], a.L[3]);
  // An unknown mode: L, U, D stored, F untouched, status 1000.
  m.search_mode = 7;
  a.X[4] = 1.0;
  a.F[4] = 42.0;
  EXPECT_EQ(vorlanx::mixture_probe(&m, 4, a.X, a.F, a.D, a.L, a.U), vorlanx::kProbeUnknownMode);
  EXPECT_EQ(a.F[4], 42.0);
  EXPECT_EQ(a.L[4], m.log_lower);
  EXPECT_EQ(a.U[4], m.log_upper);
  EXPECT_EQ(a.D[4], m.log_density);
}

std::string describe(const Components& c) {
  std::string s;
  for (size_t k = 0; k < c.weights.size(); ++k)
    s += " (w " + text(c.weights[k]) + " mu " + text(c.means[k]) + " sd " + text(c.sds[k]) + ")";
  return s;
}

// Distribution mode: steps (zero and subnormal deviations act as 1e-8),
// deviations so large that the whole line is near the mean, infinite
// deviations and means, a weight of the smallest subnormal, and points so
// far beyond every component (|x - mu| / sigma above about 1e154) that each
// component's far tail has the log -inf, whose exponential in the log-sum
// is 0: the tails are the logs of 1 and 0.
TEST_F(NormalMixtureTest, HostileComponentsInDistributionMode) {
  const Components zero{{0.5, 0.5}, {0, 1}, {0, 0}};
  const Components subnormal{{0.5, 0.5}, {0, 1}, {kSubnormal, kSubnormal}};
  const Components huge{{0.5, 0.5}, {0, 1}, {kMax, kMax}};
  const Components infinite_sd{{0.5, 0.5}, {0, 1}, {1, kInf}};
  const Components extreme_means{{0.5, 0.5}, {-kMax, kMax}, {1, 1}};
  const Components infinite_means{{0.5, 0.5}, {-kInf, kInf}, {1, 1}};
  const Components tiny_weight{{kSubnormal, 1}, {0, 1}, {1, 1}};
  const Components steps{{1, 3.8410987600596994e-312}, {1, 0}, {0, 0}};
  const double ln_quarter = std::log(0.25), ln_three_quarters = std::log(0.75);
  const struct {
    const Components* c;
    double x, lower, upper, density;
  } cases[] = {
      {&zero, -kInf, kLogZero, 0, kLogZero},
      {&zero, -kMax, kLogZero, 0, kLogZero},
      {&zero, 1e154, 0, kLogZero, kLogZero},
      {&zero, kInf, 0, kLogZero, kLogZero},
      {&zero, 0.0, ln_quarter, ln_three_quarters, 16.756314571073933},
      {&subnormal, kMax, 0, kLogZero, kLogZero},
      {&subnormal, 0.0, ln_quarter, ln_three_quarters, 16.756314571073933},
      {&huge, 0.0, kLogHalf, kLogHalf, -kLogSqrtTwoPi - std::log(kMax)},
      {&huge, -kInf, kLogZero, 0, kLogZero},
      {&huge, kInf, 0, kLogZero, kLogZero},
      {&infinite_sd, 0.0, kLogHalf, kLogHalf, std::log(0.5) - kLogSqrtTwoPi},
      {&infinite_sd, 1e200, std::log(0.75), std::log(0.25), kLogZero},
      {&extreme_means, 0.0, kLogHalf, kLogHalf, kLogZero},
      {&extreme_means, kMax, std::log(0.75), std::log(0.25), std::log(0.5) - kLogSqrtTwoPi},
      {&extreme_means, kInf, 0, kLogZero, kLogZero},
      {&infinite_means, 0.0, kLogHalf, kLogHalf, kLogZero},
      {&tiny_weight, 1e300, 0, kLogZero, kLogZero},
      {&steps, 9.2127843688821289e+252, 0, kLogZero, kLogZero},
      {&steps, -1e200, kLogZero, 0, kLogZero},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(behaves("normal_mixture of" + describe(*c.c) + " at x " + text(c.x),
                        [&] {
                          Components comps = *c.c;
                          NormalMixture m = accuracy::mixture_record(comps, 0);
                          m.point = c.x;
                          const int32_t status = vorlanx::normal_mixture(&m);
                          return Outcome<double>{status,
                                                 {{"log_lower", m.log_lower},
                                                  {"log_upper", m.log_upper},
                                                  {"log_density", m.log_density}}};
                        },
                        0, {documented(c.lower), documented(c.upper), documented(c.density)}));
  }
}

// A record marked as validated whose weights sum far below 1 (zero weights
// among them), two steps at nearly the same point and p far below: the
// lower-tail Newton step's e^(F - D) times the miss lies beyond even the
// extended range.
TEST_F(NormalMixtureTest, NewtonStepBeyondTheExtendedRangeRaisesNothing) {
  for (double p : {2.0522703731354433e-289, 1e-300, 1e-200}) {
    Outcome<double> strict;
    ASSERT_TRUE(hostile::runs_alike(
        "normal_mixture quantile at p " + text(p),
        [&] {
          Components c{{0.2745121224253784, 9.748695283e-315, 0.0},
                       {3.635883331298828e-06, 7.22497044664977e-310, 0.0},
                       {0.0, 0.0, 0.0}};
          NormalMixture m = accuracy::mixture_record(c, vorlanx::MIXTURE_QUANTILE);
          m.flags = vorlanx::MIXTURE_VALIDATED;
          m.probability = p;
          const int32_t status = vorlanx::normal_mixture(&m);
          return Outcome<double>{
              status, {{"point", m.point}, {"search_mode", static_cast<double>(m.search_mode)}}};
        },
        &strict));
    EXPECT_TRUE(strict.status == 0 || strict.status == 1) << text(p);
    EXPECT_EQ(strict.values[1].value, vorlanx::MODE_LOWER_TAIL) << text(p);
  }
}

// Pairings of hostile components, points and probabilities through
// normal_mixture in both modes (as given, and marked as validated already, so
// that refused weights and deviations reach the logarithms), and through
// mixture_probe in each search mode and an unknown one: no trap, statuses
// from their sets, log tails never above 0.
TEST_F(NormalMixtureTest, HostileComponentsRaiseNoTrap) {
  const double sds[] = {0.0, kSubnormal, 1e-300, 1.0, 1e154, kMax, kInf, kNaN};
  const double means[] = {0.0, 1e-300, 1e10, -1e154, -kMax, kMax, kInf, -kInf, kNaN};
  const double weights[] = {0.5, kSubnormal, 1.0 - 1e-16, 0.0, -0.5, kNaN, kInf};
  const double points[] = {0.0, -1e10, 1e154, -kMax, kInf, -kInf, kNaN};
  const double probabilities[] = {kSubnormal, 1e-300, 0.3, 0.5, std::nextafter(1.0, 0.0), 1.0};
  int calls = 0;
  for (double s0 : sds)
    for (double s1 : {0.0, 1.0, kMax})
      for (double m0 : means)
        for (double m1 : {0.0, kMax, -kInf})
          for (double w0 : weights)
            for (int32_t flags : {0, vorlanx::MIXTURE_VALIDATED}) {
              const Components given{{w0, 1 - w0}, {m0, m1}, {s0, s1}};
              const std::string what = describe(given) + " flags " + std::to_string(flags);
              for (double x : points) {
                Components c = given;
                NormalMixture m = accuracy::mixture_record(c, 0);
                m.flags = flags;
                m.point = x;
                int32_t status = -1;
                ASSERT_TRUE(runs_without_trap([&] { status = vorlanx::normal_mixture(&m); }))
                    << "trap in distribution mode:" << what << " x=" << text(x);
                EXPECT_FALSE(m.log_lower > 0 || m.log_upper > 0) << what << " x=" << text(x);
                // The probe of the search, in each mode and an unknown one.
                const int32_t mode = vorlanx::MODE_LOWER_TAIL + calls % 4;
                vorlanx::ProbeArrays a{};
                a.X[2] = x;
                m.search_mode = mode;
                ASSERT_TRUE(runs_without_trap([&] {
                  status = vorlanx::mixture_probe(&m, 2, a.X, a.F, a.D, a.L, a.U);
                })) << "trap in mixture_probe:"
                    << what << " x=" << text(x) << " mode " << mode;
                EXPECT_EQ(status, mode > vorlanx::MODE_UPPER_TAIL ? vorlanx::kProbeUnknownMode : 0)
                    << what;
                calls += 2;
              }
              for (double p : probabilities) {
                Components c = given;
                NormalMixture m = accuracy::mixture_record(c, vorlanx::MIXTURE_QUANTILE);
                m.flags = flags;
                m.probability = p;
                int32_t status = -1;
                ASSERT_TRUE(runs_without_trap([&] { status = vorlanx::normal_mixture(&m); }))
                    << "trap in quantile mode:" << what << " p=" << text(p);
                if (flags != 0) {
                  EXPECT_TRUE(status == 0 || status == 1) << what << " p=" << text(p);
                }
                ++calls;
              }
            }
  EXPECT_GT(calls, 50000);
}

}  // namespace
