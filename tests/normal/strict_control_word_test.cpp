// The normal-based routines under the strict host control word (invalid,
// zero-divide and overflow traps enabled), on hostile arguments: extreme
// magnitudes, subnormals, +-0, +-inf, quiet NaN, the edges where a result
// leaves the double range, and mixtures with zero, tiny and huge weights,
// means and standard deviations. Each table's rows run through
// hostile::behaves, which names an input that traps: the values and
// statuses are those the routines give with every exception masked (+-inf,
// 0, NaN, and where a value has a meaning, that value). The sweep of
// hostile pairings holds that nothing traps and the statuses lie in their
// sets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "kernels/log_scale.hpp"
#include "normal/inverse_gaussian.hpp"
#include "normal/log_normal_tails.hpp"
#include "normal/normal_mixture.hpp"
#include "normal/normal_quantile.hpp"
#include "tests/support/hostile.hpp"
#include "tools/accuracy/fixtures.hpp"

namespace {

using accuracy::Components;
using hostile::behaves;
using hostile::call;
using hostile::Expected;
using hostile::kInf;
using hostile::kMax;
using hostile::kNaN;
using hostile::kSubnormal;
using hostile::kUnwritten;
using hostile::Outcome;
using hostile::text;
using testing_support::runs_without_trap;
using vorlanx::kLogZero;
using vorlanx::NormalMixture;

constexpr double kLogHalf = -0.6931471805599453;
constexpr double kLogSqrtTwoPi = 0.9189385332046728;

// NaN expects a NaN, 0 and +-inf themselves, anything else agreement to
// within 4 ulps (2^-51 relative).
Expected documented(double v) {
  if (std::isnan(v) || v == 0 || std::isinf(v)) return hostile::exactly(v);
  return hostile::near(v, 0x1p-51L);
}

// -x^2/2 - ln sqrt(2 pi) at the largest x where it is a double
// (1.8961503816218352e154), rounded; the small tail's log rounds to it too.
constexpr double kLastFiniteLogDensity = -1.7976931348623155e308;

TEST(StrictControlWord, LogNormalTails) {
  const struct {
    double x, lower, upper, density;
  } cases[] = {
      {0.0, kLogHalf, kLogHalf, -kLogSqrtTwoPi},
      {-0.0, kLogHalf, kLogHalf, -kLogSqrtTwoPi},
      {kSubnormal, kLogHalf, kLogHalf, -kLogSqrtTwoPi},
      {-kSubnormal, kLogHalf, kLogHalf, -kLogSqrtTwoPi},
      // The last x whose logs are doubles, and the next one.
      {1.8961503816218352e154, 0, kLastFiniteLogDensity, kLastFiniteLogDensity},
      {-1.8961503816218352e154, kLastFiniteLogDensity, 0, kLastFiniteLogDensity},
      {1.8961503816218355e154, 0, -kInf, -kInf},
      {-1.8961503816218355e154, -kInf, 0, -kInf},
      {1e200, 0, -kInf, -kInf},
      {-kMax, -kInf, 0, -kInf},
      {kMax, 0, -kInf, -kInf},
      {kInf, 0, -kInf, -kInf},
      {-kInf, -kInf, 0, -kInf},
      {kNaN, kNaN, kNaN, kNaN},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(behaves(
        call("log_normal_tails", c.x),
        [&] {
          double lower = kUnwritten, upper = kUnwritten, density = kUnwritten;
          const int32_t status = vorlanx::log_normal_tails(c.x, &lower, &upper, &density);
          return Outcome<double>{
              status, {{"log_lower", lower}, {"log_upper", upper}, {"log_density", density}}};
        },
        0, {documented(c.lower), documented(c.upper), documented(c.density)}));
  }
}

TEST(StrictControlWord, MillsRatio) {
  const struct {
    double x, ratio, relative;
  } cases[] = {
      // 1/phi(x) reaches the largest double near x = -37.6527: the last x
      // below it (the exponent's rounding, 709.8 * 1.1e-16, is the error),
      // then +inf, also where the exponent has not yet passed 709.79.
      {-37.6527229921072, 1.7976931348619346e308, 1e-13},
      {-37.65272299210721, kInf, 0},
      {-37.6528, kInf, 0},
      {-37.66, kInf, 0},
      {-1000.0, kInf, 0},
      {-1.4e154, kInf, 0},
      {-kMax, kInf, 0},
      {-kInf, kInf, 0},
      // R(x) ~ 1/x far out, a subnormal at the largest double.
      {kMax, 5.562684646268004e-309, 1e-15},
      {kInf, 0, 0},
      {kNaN, kNaN, 0},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(
        behaves(call("mills_ratio", c.x),
                [&] {
                  double ratio = kUnwritten;
                  const int32_t status = vorlanx::mills_ratio(c.x, &ratio);
                  return Outcome<double>{status, {{"ratio", ratio}}};
                },
                0, {c.relative > 0 ? hostile::near(c.ratio, c.relative) : documented(c.ratio)}));
  }
}

TEST(StrictControlWord, NormalQuantile) {
  const double at_zero = -std::sqrt(1416.792837);
  const struct {
    double p, z;
  } cases[] = {
      {0.0, at_zero},
      {-0.0, at_zero},
      {kNaN, at_zero},
      {1.0, 7.941345326170997},
      {kSubnormal, -38.467405617144346},
      {std::nextafter(1.0, 0.0), 8.209536151601387},
      // No quantile outside [0, 1].
      {-kSubnormal, kNaN},
      {-1e-300, kNaN},
      {-0.5, kNaN},
      {-1.0, kNaN},
      {-kMax, kNaN},
      {-kInf, kNaN},
      {std::nextafter(1.0, 2.0), kNaN},
      {2.0, kNaN},
      {kMax, kNaN},
      {kInf, kNaN},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(behaves(
        call("normal_quantile", c.p), [&] { return vorlanx::normal_quantile(c.p); },
        documented(c.z)));
  }
}

TEST(StrictControlWord, InverseGaussian) {
  const double below_one = std::nextafter(1.0, 0.0), above_one = std::nextafter(1.0, 2.0);
  const struct {
    double x, lambda, cdf;
  } cases[] = {
      {0.0, 1.0, 0},
      {-0.0, 1.0, 0},
      {kNaN, 1.0, 0},
      {kNaN, kNaN, 0},
      // Negative or NaN arguments: the square roots' NaN.
      {-1.0, 1.0, kNaN},
      {-kSubnormal, 1.0, kNaN},
      {-kInf, 1.0, kNaN},
      {1.0, -1.0, kNaN},
      {1.0, -kSubnormal, kNaN},
      {1.0, -kInf, kNaN},
      {1.0, kNaN, kNaN},
      {kSubnormal, kNaN, kNaN},
      // F(inf) = 1, also for lambda = 0 where F = 1 everywhere.
      {kInf, 0.0, 1},
      {kInf, 1.0, 1},
      {kInf, kMax, 1},
      {kInf, kInf, 1},
      {2.0, 0.0, 1},
      {kSubnormal, 0.0, 1},
      // The limit of infinite shapes: a step at 1 (at 1, 0 times inf).
      {below_one, kInf, 0},
      {above_one, kInf, 1},
      {1.0, kInf, kNaN},
      // Points near 0, where 1/sqrt(x) and the merged exponent
      // -lambda (x - 1)^2 / (2x) leave the double range.
      {kSubnormal, 1.0, 0},
      {kSubnormal, 1e-300, 0},
      {kSubnormal, kMax, 0},
      {1e-300, 1e300, 0},
      {2.2250738585072014e-308, 10.0, 0},
      // Huge points and shapes.
      {1e300, 1.0, 1},
      {kMax, 1.0, 1},
      {kMax, kMax, 1},
      // Shapes from DBL_MAX/2 on, where 2 lambda overflows the double range:
      // a step at 1 with F(1) = 1/2 to double precision.
      {0.5, kMax, 0},
      {below_one, kMax, 0},
      {1.0, kMax / 2, 0.5},
      {1.0, std::nextafter(kMax / 2, kInf), 0.5},
      {1.0, kMax, 0.5},
      {above_one, kMax, 1},
      {2.0, 1e308, 1},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(behaves(
        call("inverse_gaussian_cdf", c.x, c.lambda),
        [&] { return vorlanx::inverse_gaussian_cdf(c.x, c.lambda); }, documented(c.cdf)));
  }
}

// ---- normal mixtures ------------------------------------------------------------

class StrictMixture : public ::testing::Test {
 protected:
  void SetUp() override { host_.attach_directly(); }
  qexhost::Host host_;
};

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
TEST_F(StrictMixture, DistributionModeValues) {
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
TEST_F(StrictMixture, NewtonStepBeyondTheExtendedRange) {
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
TEST_F(StrictMixture, HostileComponentsRaiseNoTrap) {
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
