// The beta routines and the integrator under the strict host control word
// (invalid, zero-divide and overflow traps enabled), over the reference
// grids and the failure cases. A trap ends the test process with SIGFPE.
#include <gtest/gtest.h>

#include <cmath>

#include "beta/beta_distribution.hpp"
#include "beta/beta_log_tails.hpp"
#include "host/host.hpp"
#include "kernels/x87.hpp"
#include "tests/support/strict_control_word.hpp"
#include "tools/accuracy/beta_rows.hpp"

namespace {

using testing_support::under_strict_control_word;

TEST(BetaStrictControlWord, GridsAndFailuresRaiseNoTrap) {
  qexhost::Host host;
  host.attach_directly();
  const auto tails = reference::load(VORLANX_TEST_DATA, "beta_tails.csv");
  const auto quantiles = reference::load(VORLANX_TEST_DATA, "beta_quantile.csv");
  const auto integrals = reference::load(VORLANX_TEST_DATA, "beta_quadrature.csv");
  const double odd[][3] = {{0.0, 1.0, 3.0}, {1.0, 2.0, 1.0}, {0.0, 2.0, 3.0},      {NAN, 1, 1},
                           {0.5, NAN, 1},   {0.5, -1, 1},    {1e-200, 1e-300, 1.0}};
  const double odd_quantiles[][3] = {{0.0005, 1.0, 0.9},   {0.0012, 1e7, 0.7}, {1000.0, 0.03, 0.5},
                                     {0.001, 0.03, 0.495}, {3e9, 2.0, 0.5},    {0.01, 1.0, 0.001}};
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
    for (const auto& r : integrals.rows) {
      accuracy::QuadratureCase c;
      accuracy::set_up_quadrature_case(r.text("case"), &c);
      accuracy::integrate_case(&c);
    }
  });
  EXPECT_GT(calls, 1000);
}

}  // namespace
