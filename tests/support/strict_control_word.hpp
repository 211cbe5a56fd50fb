// Runs test code under the strict host control word (invalid, zero-divide
// and overflow traps enabled), as a strict host runs the module: pending
// exception flags cleared first, the caller's word restored after. A trap
// ends the test process with SIGFPE.
#pragma once

#include "host/host.hpp"
#include "kernels/x87.hpp"

namespace testing_support {

template <typename F>
void under_strict_control_word(F f) {
  const uint16_t saved = vorlanx::x87::store_control_word();
  vorlanx::x87::clear_exceptions();
  vorlanx::x87::load_control_word(qexhost::kEvaluationControlWord);
  f();
  vorlanx::x87::load_control_word(saved);
}

}  // namespace testing_support
