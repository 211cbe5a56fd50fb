// mixture_quantile_census [--list] [COUNT [SEED]]: the normal-mixture
// quantile search on COUNT random mixtures that carry a narrow component
// (default 5000 mixtures, seed 1), each with a uniform random p: how many
// searches succeed and how many stop with status 1, by search mode. With
// --list it prints instead one line per mixture (its components, p, the
// status, the mode and the point's bits), so that two builds can be compared.
//
// A mixture has 2 to 4 components with means uniform in [-2, 2], weights
// uniform in [0.05, 1] divided by their sum, and standard deviations
// 10^U(-1, 0.5), except that each component is narrow with probability 1/2,
// and at least one is: its deviation is 0 or 10^U(-12, -7), below or near
// the deviation 1.053671212772351e-08 the tails raise it to.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "host/host.hpp"
#include "kernels/double_bits.hpp"
#include "normal/normal_mixture.hpp"

namespace {

struct Mixture {
  std::vector<double> weights, means, sds;
  double p;
};

Mixture random_mixture(std::mt19937_64& rng) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Mixture m;
  const int n = 2 + static_cast<int>(rng() % 3);
  const int forced = static_cast<int>(rng() % n);
  double sum = 0;
  for (int k = 0; k < n; ++k) {
    m.means.push_back(-2 + 4 * unit(rng));
    m.weights.push_back(0.05 + 0.95 * unit(rng));
    sum += m.weights.back();
    const bool narrow = k == forced || unit(rng) < 0.5;
    if (!narrow) {
      m.sds.push_back(std::pow(10.0, -1 + 1.5 * unit(rng)));
    } else {
      m.sds.push_back(unit(rng) < 0.25 ? 0.0 : std::pow(10.0, -12 + 5 * unit(rng)));
    }
  }
  for (double& w : m.weights) w /= sum;
  m.p = unit(rng);
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  qexhost::Host host;
  host.attach_directly();
  int next = 1;
  const bool list = argc > next && std::strcmp(argv[next], "--list") == 0;
  if (list) ++next;
  const long count = argc > next ? std::atol(argv[next]) : 5000;
  const unsigned long long seed = argc > next + 1 ? std::strtoull(argv[next + 1], nullptr, 10) : 1;

  std::mt19937_64 rng(seed);
  long failed[4] = {}, total[4] = {}, refused = 0;
  for (long i = 0; i < count; ++i) {
    Mixture mixture = random_mixture(rng);
    const Mixture given = mixture;
    vorlanx::NormalMixture m{};
    m.options = vorlanx::MIXTURE_QUANTILE;
    m.component_count = static_cast<int32_t>(mixture.weights.size());
    m.weights = mixture.weights.data();
    m.means = mixture.means.data();
    m.sds = mixture.sds.data();
    m.probability = mixture.p;
    const int32_t status = vorlanx::normal_mixture(&m);
    if (list) {
      for (size_t k = 0; k < given.weights.size(); ++k)
        std::printf("%.17g %.17g %.17g ", given.weights[k], given.means[k], given.sds[k]);
      std::printf("p %.17g: status %d mode %d point %016llx\n", given.p, status, m.search_mode,
                  static_cast<unsigned long long>(vorlanx::bits_of(m.point)));
      continue;
    }
    if (status != 0 && status != 1) {
      ++refused;
      continue;
    }
    const int mode = m.search_mode >= 1 && m.search_mode <= 3 ? m.search_mode : 0;
    ++total[mode];
    if (status == 1) ++failed[mode];
  }
  if (list) return 0;
  static const char* const names[] = {"other", "lower tail", "bracketed", "upper tail"};
  long all_failed = 0, all = 0;
  std::printf("%ld mixtures (seed %llu), %ld refused by validation\n", count, seed, refused);
  for (int mode = 1; mode <= 3; ++mode) {
    std::printf("%-11s %6ld searches, %5ld with status 1 (%.2f %%)\n", names[mode], total[mode],
                failed[mode], total[mode] ? 100.0 * failed[mode] / total[mode] : 0.0);
    all_failed += failed[mode];
    all += total[mode];
  }
  std::printf("%-11s %6ld searches, %5ld with status 1 (%.2f %%)\n", "all", all, all_failed,
              all ? 100.0 * all_failed / all : 0.0);
  return 0;
}
