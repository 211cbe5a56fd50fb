// accuracy [--values] [DATA_DIR]: prints the accuracy table of the module's
// routines against the reference tables (default: the tests' data
// directory). With --values it prints instead every measured value's bits,
// one line per point, so that two builds can be compared bit for bit.
#include <cstdio>
#include <cstring>

#include "host/host.hpp"
#include "kernels/double_bits.hpp"
#include "module/host_context.hpp"
#include "tools/accuracy/accuracy.hpp"

int main(int argc, char** argv) {
  // The library routines read the host's missing value through the context.
  qexhost::Host host;
  host.attach_directly();

  int next = 1;
  const bool values = argc > next && std::strcmp(argv[next], "--values") == 0;
  if (values) ++next;
  std::vector<accuracy::Row> rows;
  accuracy::Context context{argc > next ? argv[next] : VORLANX_TEST_DATA, &rows};
  for (auto& [order, maker] : accuracy::registered()) maker(context);

  if (values) {
    for (const auto& r : rows)
      for (const auto& [argument, got] : r.values())
        std::printf("%s | %s | %s | %016llx\n", r.routine().c_str(), r.set().c_str(),
                    argument.c_str(), static_cast<unsigned long long>(vorlanx::bits_of(got)));
    return 0;
  }
  std::printf("| routine | reference set | points | max abs. error | max rel. error | at | max ulps | at |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (const auto& r : rows)
    std::printf("| %s | %s | %d | %.3Lg | %.3Lg | %s | %.3Lg | %s |\n", r.routine().c_str(),
                r.set().c_str(), r.points(), r.max_absolute(), r.max_relative(),
                r.where_relative().c_str(), r.max_ulps(), r.where_ulps().c_str());
  return 0;
}
