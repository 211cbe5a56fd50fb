// vorlanx_bench [benchmark flags]: runs every benchmark, then prints a
// summary: per case, each contender's time against ours and its accuracy.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench/comparison.hpp"
#include "host/host.hpp"

namespace bench {
std::map<std::string, Accuracy>& accuracy_by_case() {
  static std::map<std::string, Accuracy> all;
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

}  // namespace

int main(int argc, char** argv) {
  qexhost::Host host;
  host.attach_directly();
  benchmark::Initialize(&argc, argv);
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  // name = case/contender
  std::map<std::string, std::map<std::string, double>> by_case;
  for (const auto& [name, time] : collector.times()) {
    const auto slash = name.rfind('/');
    const std::string c = name.substr(0, slash), contender = name.substr(slash + 1);
    by_case[c][contender] = time;
  }
  std::printf("\n| case | contender | time (ns) | time / ours | rel. error vs mpmath |\n");
  std::printf("|---|---|---|---|---|\n");
  for (const auto& [c, contenders] : by_case) {
    auto ours = contenders.find("ours");
    const auto& acc = bench::accuracy_by_case()[c];
    for (const auto& [contender, time] : contenders) {
      char ratio[32] = "", error[32] = "";
      if (ours != contenders.end()) std::snprintf(ratio, sizeof ratio, "%.2f", time / ours->second);
      auto f = acc.contenders.find(contender);
      if (acc.reference != 0 && f != acc.contenders.end())
        std::snprintf(error, sizeof error, "%.2g",
                      std::fabs(f->second() - acc.reference) / std::fabs(acc.reference));
      std::printf("| %s | %s | %.1f | %s | %s |\n", c.c_str(), contender.c_str(), time, ratio,
                  error);
    }
  }
  benchmark::Shutdown();
  return 0;
}
