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
#include "host/zeld_arguments.hpp"
#include "kernels/x87.hpp"
#include "tools/zeld_reference.hpp"

namespace {

struct Case {
  const char* name;
  double goal;  // against Boost without promotion
  qexhost::ZeldArguments arguments;
};

const Case kCases[] = {
    {"zeld_first_example", 0.75, {"REP", {1000, 1, 4, 4, 50, 100}, 0.02}},
    {"zeld_second_example_norep", 1.0, {"NOREP", {500, 2, 5, 6, 32, 64}, 0.05}},
    {"zeld_second_example_rep", 1.0, {"REP", {500, 2, 5, 6, 32, 64}, 0.05}},
    {"zeld_large_plan", 0.45, {"REP", {100000, 20, 60, 80, 2000, 4000}, 0.02}},
};

// The module's evaluation routine on a prepared argument block, as the host
// calls it.
class ZeldCall {
 public:
  explicit ZeldCall(const qexhost::ZeldArguments& arguments) {
    option_.length = static_cast<uint16_t>(arguments.option.size());
    std::memcpy(text_, arguments.option.data(), option_.length);
    option_.characters = text_;
    block_.arguments[qexhost::kOption].value = &option_;
    for (int j = qexhost::kLotSize; j <= qexhost::kFraction; ++j) {
      values_[j - qexhost::kLotSize] = qexhost::number(arguments, j);
      block_.arguments[j].value = &values_[j - qexhost::kLotSize];
    }
  }
  double operator()() {
    double result;
    vorlanx::outgoing_quality_eval(&block_, &result);
    return result;
  }

 private:
  double values_[qexhost::kZeldNumberCount];
  char text_[5];
  vorlanx::CountedText option_{};
  vorlanx::ArgumentBlock block_{};
};

template <class Policy>
double boost_aoq(const qexhost::ZeldArguments& arguments) {
  using boost::math::ibetac;
  const Policy policy;
  const qexhost::Plan& plan = arguments.plan;
  const double p = arguments.p;
  // P(D <= k) for D ~ Bin(n, p).
  auto cdf = [&](double k, double n) { return ibetac(k + 1, n - k, p, policy); };
  const boost::math::binomial_distribution<double, Policy> first(plan.n1, p);
  const double pa1 = cdf(plan.c1, plan.n1);
  double pa2 = 0;
  const double last = plan.r1 - 1 < plan.n1 ? plan.r1 - 1 : plan.n1;
  for (double j = plan.c1 + 1; j <= last; ++j)
    pa2 += boost::math::pdf(first, j) * cdf(plan.c2 - j, plan.n2);
  const double t1 = (plan.N - plan.n1) * pa1, t2 = (plan.N - plan.n1 - plan.n2) * pa2;
  if (arguments.option == "REP") return p / plan.N * (t1 + t2);
  return p * (t1 / (plan.N - plan.n1 * p) + t2 / (plan.N - (plan.n1 + plan.n2) * p));
}

using DefaultPolicy = boost::math::policies::policy<>;
using NoPromotion = boost::math::policies::policy<boost::math::policies::promote_double<false>>;

// Whether two sets of arguments are the same, number for number.
bool same_arguments(const qexhost::ZeldArguments& a, const qexhost::ZeldArguments& b) {
  if (a.option != b.option) return false;
  for (int j = qexhost::kLotSize; j <= qexhost::kFraction; ++j) {
    if (qexhost::number(a, j) != qexhost::number(b, j)) return false;
  }
  return true;
}

double reference_aoq(const qexhost::ZeldArguments& arguments) {
  for (const auto& row : reference::load(VORLANX_TEST_DATA, "zeld_plans.csv").rows)
    if (same_arguments(reference::zeld_arguments_of(row), arguments))
      return static_cast<double>(row.extended("aoq"));
  return 0;
}

const bool registered = [] {
  for (const Case& c : kCases) {
    bench::accuracy_by_case()[c.name].reference = reference_aoq(c.arguments);
    auto call = std::make_shared<ZeldCall>(c.arguments);  // the block points into it: never copied
    // As a strict host calls it: under the word that the routine leaves.
    bench::add(
        c.name, "ours", [call] { return (*call)(); }, vorlanx::x87::kStrictNearest);
    bench::add(c.name, "boost", [a = c.arguments] { return boost_aoq<DefaultPolicy>(a); });
    bench::add(c.name, "boost_no_promotion",
               [a = c.arguments] { return boost_aoq<NoPromotion>(a); });
    bench::add_goal(c.name, "boost_no_promotion", c.goal);
  }
  return true;
}();

}  // namespace
