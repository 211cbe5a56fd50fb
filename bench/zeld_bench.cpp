// ZELD against the same AOQ computed the obvious way with Boost.Math
// (binomial probabilities from ibetac and the binomial pmf), with Boost's
// default policy (double promoted to long double) and without promotion.
#include <benchmark/benchmark.h>

#include <boost/math/distributions/binomial.hpp>
#include <boost/math/special_functions/beta.hpp>
#include <cstring>
#include <memory>

#include "bench/comparison.hpp"
#include "function/outgoing_quality.hpp"
#include "kernels/x87.hpp"
#include "tools/reference_table.hpp"

namespace {

struct Plan {
  const char* name;
  double goal;    // against Boost without promotion
  bool replaced;  // "REP", else "NOREP"
  double N, c1, r1, c2, n1, n2, p;
  const char* option() const { return replaced ? "REP" : "NOREP"; }
};

constexpr Plan kPlans[] = {
    {"zeld_first_example", 0.75, true, 1000, 1, 4, 4, 50, 100, 0.02},
    {"zeld_second_example_norep", 1.0, false, 500, 2, 5, 6, 32, 64, 0.05},
    {"zeld_second_example_rep", 1.0, true, 500, 2, 5, 6, 32, 64, 0.05},
    {"zeld_large_plan", 0.45, true, 100000, 20, 60, 80, 2000, 4000, 0.02},
};

// The module's evaluation routine on a prepared argument block, as the host
// calls it.
class ZeldCall {
 public:
  explicit ZeldCall(const Plan& plan)
      : values_{plan.N, plan.c1, plan.r1, plan.c2, plan.n1, plan.n2, plan.p} {
    option_.length = static_cast<uint16_t>(std::strlen(plan.option()));
    std::memcpy(text_, plan.option(), option_.length);
    option_.characters = text_;
    block_.arguments[0].value = &option_;
    for (int i = 0; i < 7; ++i) block_.arguments[i + 1].value = &values_[i];
  }
  double operator()() {
    double result;
    vorlanx::outgoing_quality_eval(&block_, &result);
    return result;
  }

 private:
  double values_[7];
  char text_[5];
  vorlanx::CountedText option_{};
  vorlanx::ArgumentBlock block_{};
};

template <class Policy>
double boost_aoq(const Plan& plan) {
  using boost::math::ibetac;
  const Policy policy;
  const double p = plan.p;
  // P(D <= k) for D ~ Bin(n, p).
  auto cdf = [&](double k, double n) { return ibetac(k + 1, n - k, p, policy); };
  const boost::math::binomial_distribution<double, Policy> first(plan.n1, p);
  const double pa1 = cdf(plan.c1, plan.n1);
  double pa2 = 0;
  const double last = plan.r1 - 1 < plan.n1 ? plan.r1 - 1 : plan.n1;
  for (double j = plan.c1 + 1; j <= last; ++j)
    pa2 += boost::math::pdf(first, j) * cdf(plan.c2 - j, plan.n2);
  const double t1 = (plan.N - plan.n1) * pa1, t2 = (plan.N - plan.n1 - plan.n2) * pa2;
  if (plan.replaced) return p / plan.N * (t1 + t2);
  return p * (t1 / (plan.N - plan.n1 * p) + t2 / (plan.N - (plan.n1 + plan.n2) * p));
}

using DefaultPolicy = boost::math::policies::policy<>;
using NoPromotion = boost::math::policies::policy<boost::math::policies::promote_double<false>>;

double reference_aoq(const Plan& plan) {
  for (const auto& row : reference::load(VORLANX_TEST_DATA, "zeld_plans.csv").rows)
    if (row.text("option") == plan.option() && row.number("N") == plan.N &&
        row.number("c1") == plan.c1 && row.number("r1") == plan.r1 && row.number("c2") == plan.c2 &&
        row.number("n1") == plan.n1 && row.number("n2") == plan.n2 && row.number("p") == plan.p)
      return static_cast<double>(row.extended("aoq"));
  return 0;
}

const bool registered = [] {
  for (const Plan& plan : kPlans) {
    bench::accuracy_by_case()[plan.name].reference = reference_aoq(plan);
    auto call = std::make_shared<ZeldCall>(plan);  // the block points into it: never copied
    // As a strict host calls it: under the word that the routine leaves.
    bench::add(
        plan.name, "ours", [call] { return (*call)(); }, vorlanx::x87::kStrictNearest);
    bench::add(plan.name, "boost", [plan] { return boost_aoq<DefaultPolicy>(plan); });
    bench::add(plan.name, "boost_no_promotion", [plan] { return boost_aoq<NoPromotion>(plan); });
    bench::add_goal(plan.name, "boost_no_promotion", plan.goal);
  }
  return true;
}();

}  // namespace
