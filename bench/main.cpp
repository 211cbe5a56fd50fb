// vorlanx_bench [benchmark flags]: runs every benchmark, then prints two
// tables: per case, each contender's time beside ours with the ratio
// ours / contender and the accuracy against mpmath; and the goals, each a
// bound on ours / contender. Times are also given in core clock cycles, the
// clock measured before and after the run by a chain of dependent integer
// additions (one cycle each).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/comparison.hpp"
#include "host/host.hpp"

namespace bench {
std::map<std::string, Accuracy>& accuracy_by_case() {
  static std::map<std::string, Accuracy> all;
  return all;
}
std::vector<Goal>& goals() {
  static std::vector<Goal> all;
  return all;
}
std::vector<std::string>& notes() {
  static std::vector<std::string> all;
  return all;
}
}  // namespace bench

namespace {

// Keeps each benchmark's time per iteration: the median over repetitions
// when there are several (it is reported after them), else the one run.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const auto& run : runs) {
      const std::string& name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate) {
        if (run.aggregate_name == "median") times_[name] = run.GetAdjustedRealTime();
      } else {
        times_[name] = run.GetAdjustedRealTime();
      }
    }
  }
  const std::map<std::string, double>& times() const { return times_; }

 private:
  std::map<std::string, double> times_;
};

// x = (x ^ y) + z, sixteen dependent one-cycle operations per round.
__attribute__((noinline)) uint32_t addition_chain(uint32_t x, uint32_t y, uint32_t z, long rounds) {
  // Written out: a loop of eight would mispredict its exit.
  for (long i = 0; i < rounds; ++i) {
    x = (x ^ y) + z;
    x = (x ^ y) + z;
    x = (x ^ y) + z;
    x = (x ^ y) + z;
    x = (x ^ y) + z;
    x = (x ^ y) + z;
    x = (x ^ y) + z;
    x = (x ^ y) + z;
  }
  return x;
}

// Core clock in GHz: the best of twenty chains of 0.16e9 operations (a
// chain can only be slowed, by time taken from the core, never sped up).
double core_clock_ghz() {
  uint32_t y = 3, z = 5;
  benchmark::DoNotOptimize(y);
  benchmark::DoNotOptimize(z);
  constexpr long kRounds = 10000000;
  double best = 0;
  for (int i = 0; i < 20; ++i) {
    const auto start = std::chrono::steady_clock::now();
    uint32_t x = addition_chain(1, y, z, kRounds);
    benchmark::DoNotOptimize(x);
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    if (kRounds * 16.0 / ns > best) best = kRounds * 16.0 / ns;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  qexhost::Host host;
  host.attach_directly();
  benchmark::Initialize(&argc, argv);
  const double clock_before = core_clock_ghz();
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  const double clock_after = core_clock_ghz();
  const double ghz = (clock_before + clock_after) / 2;

  // name = case/contender
  std::map<std::string, std::map<std::string, double>> by_case;
  for (const auto& [name, time] : collector.times()) {
    const auto slash = name.rfind('/');
    const std::string c = name.substr(0, slash), contender = name.substr(slash + 1);
    by_case[c][contender] = time;
  }
  std::printf("\ncore clock %.2f GHz (%.2f before the run, %.2f after)\n", ghz, clock_before,
              clock_after);
  std::printf(
      "\n| case | contender | time (ns) | cycles | ours / contender | rel. error vs mpmath |\n");
  std::printf("|---|---|---|---|---|---|\n");
  const uint16_t own_control_word = vorlanx::x87::store_control_word();
  for (const auto& [c, contenders] : by_case) {
    auto ours = contenders.find("ours");
    const auto& acc = bench::accuracy_by_case()[c];
    for (const auto& [contender, time] : contenders) {
      char ratio[32] = "", error[32] = "";
      if (ours != contenders.end()) std::snprintf(ratio, sizeof ratio, "%.2f", ours->second / time);
      auto f = acc.contenders.find(contender);
      if (acc.reference != 0 && f != acc.contenders.end()) {
        std::snprintf(error, sizeof error, "%.2g",
                      std::fabs(f->second() - acc.reference) / std::fabs(acc.reference));
        vorlanx::x87::load_control_word(own_control_word);  // ZELD leaves its own
      }
      std::printf("| %s | %s | %.1f | %.0f | %s | %s |\n", c.c_str(), contender.c_str(), time,
                  time * ghz, ratio, error);
    }
  }

  std::printf(
      "\n| goal: ours / contender | ours (ns) | ours (cycles) | contender (ns) | ratio | bound | "
      "|\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (const auto& goal : bench::goals()) {
    const auto c = by_case.find(goal.name);
    if (c == by_case.end()) continue;  // filtered out
    const auto ours = c->second.find("ours"), other = c->second.find(goal.contender);
    if (ours == c->second.end() || other == c->second.end()) continue;
    const double ratio = ours->second / other->second;
    std::printf("| %s / %s | %.1f | %.0f | %.1f | %.2f | %.2f | %s |\n", goal.name.c_str(),
                goal.contender.c_str(), ours->second, ours->second * ghz, other->second, ratio,
                goal.bound, ratio <= goal.bound ? "met" : "missed");
  }
  if (!bench::notes().empty()) std::printf("\n");
  for (const auto& note : bench::notes()) std::printf("%s\n", note.c_str());
  benchmark::Shutdown();
  return 0;
}
