// accuracy [DATA_DIR]: prints the accuracy table of the module's routines
// against the reference tables (default: the tests' data directory).
#include <cstdio>

#include "module/host_context.hpp"
#include "host/host.hpp"
#include "kernels/x87.hpp"
#include "tools/accuracy/accuracy.hpp"

int main(int argc, char** argv) {
  // The library routines read the host's missing value through the context.
  qexhost::Host host;
  host.attach_directly();

  std::vector<accuracy::Row> rows;
  accuracy::Context context{argc > 1 ? argv[1] : VORLANX_TEST_DATA, &rows};
  for (auto& [order, maker] : accuracy::registered()) maker(context);

  std::printf("| routine | reference set | points | max abs. error | max rel. error | at | max ulps | at |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (const auto& r : rows)
    std::printf("| %s | %s | %d | %.3Lg | %.3Lg | %s | %.3Lg | %s |\n", r.routine().c_str(),
                r.set().c_str(), r.points(), r.max_absolute(), r.max_relative(),
                r.where_relative().c_str(), r.max_ulps(), r.where_ulps().c_str());
  return 0;
}
