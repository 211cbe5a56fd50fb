// accuracy [--values] [DATA_DIR]: prints the accuracy table of the module's
// routines against the reference tables (default: the tests' data
// directory) as the Markdown of docs/accuracy.md, which scripts/accuracy
// writes; exits 1, naming them on stderr, when rows break their bounds.
// With --values it prints instead the bits of every value the table
// measures, one line per point, so that two builds can be compared bit for
// bit (ZELD's values are the batch output that scripts/results prints).
#include <cstdio>
#include <cstring>
#include <string>

#include "function/outgoing_quality.hpp"
#include "host/host.hpp"
#include "kernels/double_bits.hpp"
#include "module/host_context.hpp"
#include "tools/accuracy/accuracy.hpp"
#include "tools/accuracy/bounds.hpp"

namespace {

constexpr const char* kIntroduction =
    "`scripts/accuracy` wrote this file from the reference tables of `tests/data/` and the\n"
    "bounds of `tools/accuracy/bounds.cpp`; `./test.sh` fails when it is stale. Do not edit it:\n"
    "run `scripts/accuracy` again.\n"
    "\n"
    "# Accuracy\n"
    "\n"
    "Each row measures one routine over one reference set: the rows of a CSV of `tests/data/`\n"
    "(high-precision mpmath values from the generators `tools/make_*_references.py`), or a\n"
    "named subset of them. It gives the number of points, the measure of the error, the bound\n"
    "that the tests assert, the largest and the RMS error over the points, and where the\n"
    "largest occurs (the CSV line and the arguments). Every result is measured as the double\n"
    "that the module stores.\n"
    "\n"
    "- **ulps**: |got - exact| / ulp(exact), where ulp(exact) is the spacing of doubles at the\n"
    "  exact value: inside the normal range a relative error (one ulp is 2^-53 to 2^-52 of the\n"
    "  value), below it (where the spacing is 2^-1074) an absolute one.\n"
    "- **absolute**: |got - exact|, for values near 0 or spanning magnitudes.\n"
    "\n"
    "Figures have 3 significant digits. The x87 transcendental instructions may round\n"
    "differently on another processor make, which can move the last digit of a figure.\n";

// A table cell: Markdown needs the '|' of a set name escaped.
std::string cell(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '|') out += '\\';
    out += c;
  }
  return out;
}

// Prints the family's section; false when a row breaks its bound.
bool print_family(const std::string& family, const std::vector<accuracy::Row>& rows) {
  std::printf("\n## `%s/`\n\n", family.c_str());
  std::printf("| routine | reference set | points | error in | bound | max | RMS | max at |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (const auto& r : rows) {
    const accuracy::Bound* bound = accuracy::bound_of(family, r);
    const accuracy::Measure measure = bound ? bound->measure : accuracy::Measure::kUlps;
    std::printf("| %s | %s | %d | %s | %s | %s | %s | %s |\n", cell(r.routine()).c_str(),
                cell(r.set()).c_str(), r.points(), accuracy::measure_name(measure),
                bound ? accuracy::figure(bound->bound).c_str() : "none",
                accuracy::figure(r.max(measure)).c_str(), accuracy::figure(r.rms(measure)).c_str(),
                cell(r.worst(measure)).c_str());
  }
  const auto failures = accuracy::bound_failures(family, rows);
  for (const auto& failure : failures) std::fprintf(stderr, "%s\n", failure.c_str());
  return failures.empty();
}

}  // namespace

int main(int argc, char** argv) {
  // The library routines read the host's missing value through the context.
  qexhost::Host host;
  host.attach_directly();
  const accuracy::ZeldEvaluation zeld = [&host](const qexhost::ZeldArguments& arguments) {
    const auto e = host.evaluate(vorlanx::outgoing_quality_eval, arguments);
    return e.status == vorlanx::STATUS_OK ? e.result : NAN;
  };

  int next = 1;
  const bool values = argc > next && std::strcmp(argv[next], "--values") == 0;
  if (values) ++next;
  const std::string data_dir = argc > next ? argv[next] : VORLANX_TEST_DATA;

  if (!values) std::printf("%s", kIntroduction);
  bool within_bounds = true;
  for (const auto& family : accuracy::families()) {
    const auto rows = accuracy::measure_family(family, data_dir, zeld);
    if (!values) {
      within_bounds &= print_family(family, rows);
      continue;
    }
    if (family == "function") continue;
    for (const auto& r : rows)
      for (const auto& [argument, got] : r.values())
        std::printf("%s | %s | %s | %016llx\n", r.routine().c_str(), r.set().c_str(),
                    argument.c_str(), static_cast<unsigned long long>(vorlanx::bits_of(got)));
  }
  return within_bounds ? 0 : 1;
}
