// The kernels one by one against what a user would pick instead: glibc's
// exp, pow, lgamma and erfc in double (and their long double forms), and
// Boost.Math's ibeta for binomial tail arguments. Each call cycles through a
// small table of arguments.
#include <boost/math/special_functions/beta.hpp>
#include <cmath>
#include <vector>

#include "bench/comparison.hpp"
#include "kernels/error_function.hpp"
#include "kernels/exponential.hpp"
#include "kernels/incomplete_beta.hpp"
#include "kernels/log_gamma.hpp"

namespace {

enum class Spacing { kLinear, kGeometric };

// Arguments spread over [low, high] in equal steps or equal ratios, visited
// in turn.
class Cycle {
 public:
  Cycle(double low, double high, Spacing spacing) {
    for (int i = 0; i < kCount; ++i) {
      const double f = (i + 0.5) / kCount;
      values_.push_back(spacing == Spacing::kLinear ? low + (high - low) * f
                                                    : low * std::pow(high / low, f));
    }
  }
  double next() { return values_[index_++ % kCount]; }

 private:
  static constexpr int kCount = 64;
  std::vector<double> values_;
  unsigned index_ = 0;
};

template <typename F>
void add_unary(const std::string& name, const std::string& contender, double low, double high, F f,
               Spacing spacing = Spacing::kLinear) {
  bench::add(name, contender,
             [cycle = Cycle(low, high, spacing), f]() mutable { return f(cycle.next()); });
}

const bool registered = [] {
  add_unary("exponential", "ours", -700, 700,
            [](double x) { return double(vorlanx::exponential(x)); });
  add_unary("exponential", "glibc_exp", -700, 700, [](double x) { return std::exp(x); });
  add_unary("exponential", "glibc_expl", -700, 700, [](double x) { return double(expl(x)); });

  bench::add_goal("exponential", "glibc_exp", 0.85);

  add_unary("power", "ours", 0.001, 20, [](double x) { return double(vorlanx::power(x, 37.3)); });
  add_unary("power", "glibc_pow", 0.001, 20, [](double x) { return std::pow(x, 37.3); });
  add_unary("power", "glibc_powl", 0.001, 20, [](double x) { return double(powl(x, 37.3L)); });

  // Equal ratios over [0.1, 1e4]: 44 % of the arguments lie below 15, where
  // log_gamma reduces to [1, 2].
  bench::add_goal("power", "glibc_pow", 0.8);

  add_unary(
      "log_gamma", "ours", 0.1, 1e4, [](double x) { return double(vorlanx::log_gamma(x)); },
      Spacing::kGeometric);
  add_unary(
      "log_gamma", "glibc_lgamma", 0.1, 1e4, [](double x) { return std::lgamma(x); },
      Spacing::kGeometric);
  add_unary(
      "log_gamma", "glibc_lgammal", 0.1, 1e4, [](double x) { return double(lgammal(x)); },
      Spacing::kGeometric);

  bench::add_goal("log_gamma", "glibc_lgamma", 0.85);

  add_unary("error_function_complement", "ours", -5, 25,
            [](double x) { return vorlanx::error_function_complement(x); });
  add_unary("error_function_complement", "glibc_erfc", -5, 25,
            [](double x) { return std::erfc(x); });
  add_unary("error_function_complement", "glibc_erfcl", -5, 25,
            [](double x) { return double(erfcl(x)); });

  bench::add_goal("error_function_complement", "glibc_erfc", 0.6);

  // I_p(k, n - k + 1) = P(D >= k) for D ~ Bin(n, p), k around and above the mean.
  for (const auto& [size, goal] : {std::pair{50.0, 0.85}, {500.0, 0.75}, {5000.0, 0.6}}) {
    const double n = size;
    const std::string name = "incomplete_beta_n" + std::to_string(int(n));
    const double p = 0.02;
    const double mean = n * p;
    auto tail = [n, p](double k) {
      double result, density;
      vorlanx::incomplete_beta(p, k, n - k + 1, &result, &density);
      return result;
    };
    auto boost_tail = [n, p](double k) { return boost::math::ibeta(k, n - k + 1, p); };
    auto boost_no_promotion_tail = [n, p](double k) {
      using NoPromotion =
          boost::math::policies::policy<boost::math::policies::promote_double<false>>;
      return boost::math::ibeta(k, n - k + 1, p, NoPromotion());
    };
    const double low = std::floor(mean) + 1, high = std::floor(mean + 4 * std::sqrt(mean)) + 1;
    add_unary(name, "ours", low, high, [tail](double k) { return tail(std::floor(k)); });
    add_unary(name, "boost_ibeta", low, high,
              [boost_tail](double k) { return boost_tail(std::floor(k)); });
    add_unary(name, "boost_ibeta_no_promotion", low, high, [boost_no_promotion_tail](double k) {
      return boost_no_promotion_tail(std::floor(k));
    });
    bench::add_goal(name, "boost_ibeta_no_promotion", goal);
  }
  return true;
}();

}  // namespace
