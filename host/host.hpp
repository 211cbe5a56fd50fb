// The substitute host: builds a host context with the four services and
// evaluates the module's functions as a strict host would (x87 control word
// 0x1372 around each evaluation, a signalling-NaN missing value, math errors
// leaving the evaluation by longjmp). host/session.hpp loads a module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/zeld_arguments.hpp"
#include "module/host_context.hpp"
#include "module/host_records.hpp"

namespace qexhost {

// The host's missing value: a signalling NaN with a distinctive payload, so
// that a copy made through the floating-point unit (which quiets it) shows.
constexpr uint64_t kMissingValueBits = 0x7FF0DEADBEEF0001ull;

// Every byte of a fresh allocation and of the parts of the host's records
// that the module has no business with (argument block header and reserved
// bytes, the counted text's first two bytes, the context's other fields).
constexpr uint8_t kFillByte = 0xA5;

// The control word a strict host loads around each evaluation.
constexpr uint16_t kEvaluationControlWord = 0x1372;

// The status of an evaluation that left through the math-error service (the
// module returned none).
constexpr int32_t kStatusMathError = -1;

struct Allocation {
  uint32_t size;
  uint32_t tag;
  void* block;
};

// What the services saw.
struct ServiceLog {
  std::vector<Allocation> allocations;                    // successful and failed (block 0)
  std::vector<std::pair<int32_t, int32_t>> fatal_errors;  // (code, detail)
  int upcase_calls = 0;
  int math_errors = 0;
  vorlanx::MathErrorRecord last_math_error{};
  int use_flag_violations = 0;  // a service called without its use flag set
  int unexpected_calls = 0;     // a slot that holds no service was called
};

// One evaluation's outcome as the host sees it.
struct Evaluation {
  int32_t status = 0;  // kStatusMathError when left through host_math_error
  int flagged = -1;    // index of the flagged argument, -1 when none
  int flags_set = 0;   // how many arguments carry the error flag
  double result = 0;
  uint64_t result_bits = 0;
  bool math_error = false;          // left through host_math_error
  uint16_t control_word_after = 0;  // x87 control word the module left behind
};

class Host {
 public:
  Host();
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  vorlanx::HostContext* context() { return &context_; }
  ServiceLog& log() { return log_; }

  // The next `count` allocation requests fail (return 0), after `skip`
  // successful ones; count < 0 makes every later request fail.
  void fail_allocations(int count, int skip = 0);
  // The word that mcn_main copies through the environment record, and the
  // word at offset 328 of the context.
  uint32_t environment_word() const;
  uint32_t context_word_328() const;

  // For code linked with the module's objects: makes this host the one the
  // module's services call (as mcn_main would), without loading anything.
  void attach_directly();
  // Makes this host the one whose services answer the module's table-service
  // calls (they carry no context). The constructor, attach_directly,
  // Session::start and evaluate do it; call it when handing context() to a
  // module by other means while another host is alive.
  void activate();

  // Evaluates `routine` with ZELD's arguments as a strict host does. The
  // option's characters lie at the end of an allocation of exactly their
  // length.
  Evaluation evaluate(vorlanx::EvaluationRoutine routine, const ZeldArguments& arguments);
  // The same for each of `count` calls in turn, in one stretch under the
  // strict control word: the host's own word is loaded only before the
  // first call and after the last (a load that changes the exception masks
  // is slow). Each call still meets the unit as a single evaluation does
  // (the strict word, no exception flag pending), and only integer code of
  // the host runs between the calls, so the evaluations are those that
  // evaluate gives one by one.
  void evaluate_run(vorlanx::EvaluationRoutine routine, const ZeldArguments* calls, size_t count,
                    Evaluation* evaluations);
  // The same with a block the caller filled (values, texts and flags bytes
  // placed as it likes); `result` is passed on as it is.
  Evaluation evaluate_block(vorlanx::EvaluationRoutine routine, vorlanx::ArgumentBlock* block,
                            double* result);
  // Runs routine(data) as an evaluation runs: pending exception flags
  // cleared, the strict control word loaded, the host's own restored after,
  // and a math error leaving by longjmp. False when it left that way.
  bool run_strictly(void (*routine)(void* data), void* data, uint16_t* control_word_after);

 private:
  // (defined in host.cpp)
  struct Storage;
  Storage* storage_;
  vorlanx::HostContext context_{};
  ServiceLog log_;
};

}  // namespace qexhost
