// The beta-distribution routines and the integrator against the reference
// tables: every row of the accuracy table within its bound
// (docs/accuracy.md shows the measured errors).
#include "tests/support/accuracy_bounds.hpp"
#include "tests/support/attached_host.hpp"

namespace {

// The routines read the host's missing value through the attached host.
class BetaAccuracy : public testing_support::AttachedHost {};

TEST_F(BetaAccuracy, EveryReferenceSetWithinItsBound) {
  testing_support::expect_within_bounds("beta");
}

}  // namespace
