// Side-by-side benchmarks: each case registers its contenders under
// "<case>/<contender>", and the summary after the run sets every contender
// beside the case's first one ("ours"), with the ratio of median times and,
// where a case has a reference value, each contender's relative error.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>

namespace bench {

struct Accuracy {
  double reference = 0;  // high-precision value, 0 when the case has none
  std::map<std::string, std::function<double()>> contenders;  // evaluated after the run
};

std::map<std::string, Accuracy>& accuracy_by_case();

// Registers "<name>/<contender>" timing f(), and keeps f for the summary.
template <typename F>
void add(const std::string& name, const std::string& contender, F f) {
  accuracy_by_case()[name].contenders[contender] = f;
  benchmark::RegisterBenchmark((name + "/" + contender).c_str(),
                               [f](benchmark::State& state) mutable {
                                 for (auto _ : state) benchmark::DoNotOptimize(f());
                               });
}

}  // namespace bench
