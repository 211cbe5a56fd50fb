// Runs test code under the strict host control word (invalid, zero-divide
// and overflow traps enabled), as a strict host runs the module: pending
// exception flags cleared first, the caller's word restored after.
#pragma once

#include <csetjmp>
#include <csignal>

#include "host/host.hpp"
#include "kernels/x87.hpp"

namespace testing_support {

// A trap ends the test process with SIGFPE, also one that f's last x87
// instruction left pending.
template <typename F>
void under_strict_control_word(F f) {
  const uint16_t saved = vorlanx::x87::store_control_word();
  vorlanx::x87::clear_exceptions();
  vorlanx::x87::load_control_word(qexhost::kEvaluationControlWord);
  f();
  vorlanx::x87::wait_for_exceptions();
  vorlanx::x87::load_control_word(saved);
}

namespace detail {
inline sigjmp_buf& trap_return() {
  static sigjmp_buf where;
  return where;
}
inline void leave_on_trap(int) { siglongjmp(trap_return(), 1); }
}  // namespace detail

// The same, but a trap is caught: true when f ran to its end, false when an
// x87 exception trapped (SIGFPE), one left pending by f's last x87
// instruction included. Either way the caller's control word is
// loaded again afterwards and no exception flag is left pending, so a table
// of hostile inputs can name each input that traps. Not nestable.
template <typename F>
bool runs_without_trap(F f) {
  const uint16_t saved = vorlanx::x87::store_control_word();
  struct sigaction action = {}, previous = {};
  action.sa_handler = detail::leave_on_trap;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, &previous);
  volatile bool completed = false;
  if (sigsetjmp(detail::trap_return(), 1) == 0) {
    vorlanx::x87::clear_exceptions();
    vorlanx::x87::load_control_word(qexhost::kEvaluationControlWord);
    f();
    vorlanx::x87::wait_for_exceptions();
    completed = true;
  }
  vorlanx::x87::clear_exceptions();
  vorlanx::x87::load_control_word(saved);
  sigaction(SIGFPE, &previous, nullptr);
  return completed;
}

}  // namespace testing_support
