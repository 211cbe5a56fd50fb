// The normal-based routines against the reference tables: every row of the
// accuracy table within its bound (docs/accuracy.md shows the measured
// errors).
#include "host/host.hpp"
#include "tests/support/accuracy_bounds.hpp"

namespace {

TEST(NormalAccuracy, EveryReferenceSetWithinItsBound) {
  qexhost::Host host;  // the routines read the host's missing value through it
  host.attach_directly();
  testing_support::expect_within_bounds("normal");
}

}  // namespace
