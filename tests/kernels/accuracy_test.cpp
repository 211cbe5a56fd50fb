// The kernels against the reference tables: every row of the accuracy
// table within its bound (docs/accuracy.md shows the measured errors).
#include "tests/support/accuracy_bounds.hpp"

namespace {

TEST(KernelAccuracy, EveryReferenceSetWithinItsBound) {
  testing_support::expect_within_bounds("kernels");
}

}  // namespace
