// Side-by-side benchmarks: each case registers its contenders under
// "<case>/<contender>", and the summary after the run sets every contender
// beside the case's first one ("ours"), with the ratio of median times and,
// where a case has a reference value, each contender's relative error.
// A goal bounds the ratio ours / contender of one case.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kernels/x87.hpp"

namespace bench {

struct Accuracy {
  double reference = 0;  // high-precision value, 0 when the case has none
  std::map<std::string, std::function<double()>> contenders;  // evaluated after the run
};

std::map<std::string, Accuracy>& accuracy_by_case();

// Registers "<name>/<contender>" timing f(), and keeps f for the summary.
// f runs under the x87 control word `control_word` (0: the process's own),
// and the process's own word is back after the benchmark.
template <typename F>
void add(const std::string& name, const std::string& contender, F f, uint16_t control_word = 0) {
  accuracy_by_case()[name].contenders[contender] = f;
  benchmark::RegisterBenchmark((name + "/" + contender).c_str(),
                               [f, control_word](benchmark::State& state) mutable {
                                 const uint16_t own = vorlanx::x87::store_control_word();
                                 if (control_word != 0)
                                   vorlanx::x87::load_control_word(control_word);
                                 for (auto _ : state) benchmark::DoNotOptimize(f());
                                 vorlanx::x87::load_control_word(own);
                               });
}

// time(ours) / time(contender) of a case should be at most `bound`.
struct Goal {
  std::string name, contender;
  double bound;
};

std::vector<Goal>& goals();

// Lines printed after the tables (what a case counts beside its times).
std::vector<std::string>& notes();

inline void add_goal(const std::string& name, const std::string& contender, double bound) {
  goals().push_back({name, contender, bound});
}

}  // namespace bench
