// The substitute host's context, services and evaluation.
//
// The table services receive only the table, the slot and their own
// arguments, so they find their host through `active_state`: the host whose
// context was last handed to a module (attach_directly, Session::start,
// evaluate) or, before any of these, the host constructed last.
#include "host/host.hpp"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "kernels/x87.hpp"

namespace qexhost {

namespace {

// Enough tables and slots for the services the module calls: table 30
// (fatal error) is the last table, slot 331 of table 0 (upcase) the last slot.
constexpr int kTableCount = 31;
constexpr int kSlotCount = 332;

// The result double before the call: a quiet NaN unlike the missing value.
constexpr uint64_t kResultPrefillBits = 0x7FFA5A5A5A5A5A5Aull;

// The words that mcn_main copies, plus each host's serial number, so that the
// words of two hosts differ.
constexpr uint32_t kEnvironmentWordBase = 0xE0E10000u;
constexpr uint32_t kContextWord328Base = 0xC3280000u;

struct State;

// The allocator object: the allocation function in its first word, then the
// way back to the host.
struct AllocatorObject {
  vorlanx::HostAllocator base;
  State* state;
};
static_assert(offsetof(AllocatorObject, base) == 0);

struct State {
  vorlanx::ServiceSlot slots[kTableCount][kSlotCount];
  vorlanx::ServiceTable tables[kTableCount];
  uint8_t use_flags[kTableCount];
  vorlanx::HostConstants constants;
  AllocatorObject allocator;
  uint32_t environment_word;
  vorlanx::HostEnvironment environment;
  ServiceLog* log;
  std::vector<std::unique_ptr<uint8_t[]>> blocks;  // owned by the host
  int fail_skip = 0;
  int fail_count = 0;  // < 0: every request fails
  bool evaluating = false;
  std::jmp_buf evaluation_exit;
};

State* active_state = nullptr;
uint32_t hosts_made = 0;

State& service_state() {
  if (active_state == nullptr) {
    std::fputs("qexhost: a host service was called with no host alive\n", stderr);
    std::abort();
  }
  return *active_state;
}

// Every table service starts here: the use flag of its table must be set
// (it is cleared for the next call), and the module must have named this
// service's own table and slot.
State& enter_service(int32_t table, int32_t slot, int32_t own_table, int32_t own_slot) {
  State& s = service_state();
  if (table != own_table || slot != own_slot) ++s.log->unexpected_calls;
  if (s.use_flags[own_table] != 1) ++s.log->use_flag_violations;
  s.use_flags[own_table] = 0;
  return s;
}

int32_t fatal_error_service(int32_t table, int32_t slot, int32_t code, int32_t detail) {
  State& s = enter_service(table, slot, vorlanx::kFatalErrorTable, vorlanx::kFatalErrorSlot);
  s.log->fatal_errors.emplace_back(code, detail);
  return 0;
}

// ASCII a-z to A-Z in place; the length is the 16-bit count, widened.
int32_t upcase_service(int32_t table, int32_t slot, char* text, int32_t length) {
  State& s = enter_service(table, slot, vorlanx::kUpcaseTable, vorlanx::kUpcaseSlot);
  ++s.log->upcase_calls;
  for (int32_t i = 0; i < length; ++i) {
    if (text[i] >= 'a' && text[i] <= 'z') text[i] = static_cast<char>(text[i] - 'a' + 'A');
  }
  return 0;
}

// Records the error and leaves the evaluation in progress; outside an
// evaluation (a test calling the module directly) it returns.
int32_t math_error_service(int32_t table, int32_t slot, vorlanx::MathErrorRecord* record) {
  State& s = enter_service(table, slot, vorlanx::kMathErrorTable, vorlanx::kMathErrorSlot);
  ++s.log->math_errors;
  std::memcpy(&s.log->last_math_error, record, sizeof s.log->last_math_error);
  if (s.evaluating) {
    s.evaluating = false;
    std::longjmp(s.evaluation_exit, 1);
  }
  return 0;
}

// Every slot that holds no service.
int32_t unexpected_service(int32_t table, int32_t /*slot*/) {
  State& s = service_state();
  ++s.log->unexpected_calls;
  if (table >= 0 && table < kTableCount) s.use_flags[table] = 0;
  return 0;
}

void* allocate_service(vorlanx::HostAllocator* allocator, uint32_t size, uint32_t tag) {
  State& s = *reinterpret_cast<AllocatorObject*>(allocator)->state;
  bool fail = false;
  if (s.fail_skip > 0) {
    --s.fail_skip;
  } else if (s.fail_count != 0) {
    fail = true;
    if (s.fail_count > 0) --s.fail_count;
  }
  uint8_t* block = nullptr;
  if (!fail) {
    s.blocks.emplace_back(new uint8_t[size]);
    block = s.blocks.back().get();
    std::memset(block, kFillByte, size);
  }
  s.log->allocations.push_back({size, tag, block});
  return block;
}

template <typename Service>
vorlanx::ServiceSlot slot_of(Service service) {
  return reinterpret_cast<vorlanx::ServiceSlot>(service);
}

// routine(data, i) under the word the caller loaded; false when it left
// through the math-error service.
bool call_guarded(State& s, void (*routine)(void* data, size_t i), void* data, size_t i) {
  volatile bool returned = false;  // set after setjmp, read after a longjmp
  s.evaluating = true;
  if (setjmp(s.evaluation_exit) == 0) {
    routine(data, i);
    // An exception that the routine's last x87 instruction left pending
    // would trap at the host's next one: raise it here, where it belongs.
    vorlanx::x87::wait_for_exceptions();
    returned = true;
  }
  s.evaluating = false;
  return returned;
}

// Runs routine(data, i) for i = 0 .. count - 1 under the strict control
// word and restores the host's word after the last. Before each call the
// exception flags are clear and the strict word is loaded, whatever the
// call before left; returned[i] is false when call i left through the
// math-error service. Only integer code runs here between the calls.
void run_under_strict_word(State& s, void (*routine)(void* data, size_t i), void* data,
                           size_t count, bool* returned, uint16_t* control_words_after) {
  const uint16_t host_control_word = vorlanx::x87::store_control_word();
  // Flags the host's own arithmetic left must not trap under the strict word.
  vorlanx::x87::clear_exceptions();
  vorlanx::x87::load_control_word(kEvaluationControlWord);
  for (size_t i = 0; i < count; ++i) {
    returned[i] = call_guarded(s, routine, data, i);
    control_words_after[i] = vorlanx::x87::store_control_word();
    vorlanx::x87::clear_exceptions();
    if (control_words_after[i] != kEvaluationControlWord && i + 1 < count) {
      vorlanx::x87::load_control_word(kEvaluationControlWord);
    }
  }
  vorlanx::x87::load_control_word(host_control_word);
}

// Everything a call reads, set up before a run. The option's characters
// lie at the end of an allocation of exactly their length, without a
// terminating zero, so that a read past the length shows under
// AddressSanitizer.
struct PreparedCall {
  std::unique_ptr<char[]> characters;
  vorlanx::CountedText text;
  double values[kZeldNumberCount];
  vorlanx::ArgumentBlock block;
  double result;
  int32_t status;
};

void prepare(const ZeldArguments& call, PreparedCall* p) {
  const std::string& option = call.option;
  const size_t length = option.size() < 0xFFFF ? option.size() : 0xFFFF;
  p->characters.reset(new char[length]);
  std::memcpy(p->characters.get(), option.data(), length);
  std::memset(&p->text, kFillByte, sizeof p->text);
  p->text.length = static_cast<uint16_t>(length);
  p->text.characters = p->characters.get();
  for (int j = kLotSize; j <= kFraction; ++j) p->values[j - kLotSize] = number(call, j);
  std::memset(&p->block, kFillByte, sizeof p->block);
  for (int j = kOption; j <= kFraction; ++j) {
    p->block.arguments[j].flags = 0;
    p->block.arguments[j].value =
        j == kOption ? static_cast<void*>(&p->text) : &p->values[j - kLotSize];
  }
  std::memcpy(&p->result, &kResultPrefillBits, sizeof p->result);
  p->status = kStatusMathError;
}

// What the host reads back after a call: the status, the flags and the
// result as the routine left them.
Evaluation decoded(const vorlanx::ArgumentBlock& block, const double* result, int32_t status,
                   bool returned, uint16_t control_word_after) {
  Evaluation evaluation;
  evaluation.math_error = !returned;
  evaluation.control_word_after = control_word_after;
  evaluation.status = status;
  for (int j = 0; j < vorlanx::kZeldArgumentCount; ++j) {
    if (block.arguments[j].flags & vorlanx::kArgumentErrorFlag) {
      if (evaluation.flagged < 0) evaluation.flagged = j;
      ++evaluation.flags_set;
    }
  }
  std::memcpy(&evaluation.result, result, sizeof evaluation.result);
  std::memcpy(&evaluation.result_bits, result, sizeof evaluation.result_bits);
  return evaluation;
}

}  // namespace

struct Host::Storage : State {};

Host::Host() : storage_(new Storage) {
  State& s = *storage_;
  for (int t = 0; t < kTableCount; ++t) {
    for (int slot = 0; slot < kSlotCount; ++slot) s.slots[t][slot] = slot_of(unexpected_service);
    s.tables[t] = s.slots[t];
  }
  s.slots[vorlanx::kUpcaseTable][vorlanx::kUpcaseSlot] = slot_of(upcase_service);
  s.slots[vorlanx::kMathErrorTable][vorlanx::kMathErrorSlot] = slot_of(math_error_service);
  s.slots[vorlanx::kFatalErrorTable][vorlanx::kFatalErrorSlot] = slot_of(fatal_error_service);
  std::memset(s.use_flags, 0, sizeof s.use_flags);

  std::memset(s.constants.other, kFillByte, sizeof s.constants.other);
  std::memcpy(s.constants.missing_value, &kMissingValueBits, sizeof s.constants.missing_value);
  s.allocator.base.allocate = allocate_service;
  s.allocator.state = &s;

  const uint32_t serial = ++hosts_made;
  s.environment_word = kEnvironmentWordBase + serial;
  std::memset(s.environment.other, kFillByte, sizeof s.environment.other);
  s.environment.copied_word = &s.environment_word;
  s.log = &log_;

  std::memset(&context_, kFillByte, sizeof context_);
  context_.service_tables = s.tables;
  context_.table_use_flags = s.use_flags;
  context_.constants = &s.constants;
  context_.allocator = &s.allocator.base;
  context_.environment = &s.environment;
  context_.word_328 = kContextWord328Base + serial;
  activate();
}

Host::~Host() {
  if (active_state == storage_) active_state = nullptr;
  delete storage_;
}

void Host::activate() { active_state = storage_; }

void Host::fail_allocations(int count, int skip) {
  storage_->fail_count = count;
  storage_->fail_skip = skip;
}

uint32_t Host::environment_word() const { return storage_->environment_word; }
uint32_t Host::context_word_328() const { return context_.word_328; }

bool Host::run_strictly(void (*routine)(void*), void* data, uint16_t* control_word_after) {
  activate();
  struct Single {
    void (*routine)(void*);
    void* data;
  } single{routine, data};
  auto run = [](void* d, size_t) {
    Single& one = *static_cast<Single*>(d);
    one.routine(one.data);
  };
  bool returned;
  run_under_strict_word(*storage_, run, &single, 1, &returned, control_word_after);
  return returned;
}

Evaluation Host::evaluate(vorlanx::EvaluationRoutine routine, const ZeldArguments& arguments) {
  Evaluation evaluation;
  evaluate_run(routine, &arguments, 1, &evaluation);
  return evaluation;
}

void Host::evaluate_run(vorlanx::EvaluationRoutine routine, const ZeldArguments* calls,
                        size_t count, Evaluation* evaluations) {
  std::unique_ptr<PreparedCall[]> prepared(new PreparedCall[count]);
  for (size_t i = 0; i < count; ++i) prepare(calls[i], &prepared[i]);
  struct Run {
    vorlanx::EvaluationRoutine routine;
    PreparedCall* prepared;
  } run{routine, prepared.get()};
  auto call = [](void* data, size_t i) {
    Run& r = *static_cast<Run*>(data);
    PreparedCall& p = r.prepared[i];
    p.status = r.routine(&p.block, &p.result);
  };
  std::unique_ptr<bool[]> returned(new bool[count]);
  std::unique_ptr<uint16_t[]> control_words(new uint16_t[count]);
  activate();
  run_under_strict_word(*storage_, call, &run, count, returned.get(), control_words.get());
  for (size_t i = 0; i < count; ++i) {
    const PreparedCall& p = prepared[i];
    evaluations[i] = decoded(p.block, &p.result, p.status, returned[i], control_words[i]);
  }
}

Evaluation Host::evaluate_block(vorlanx::EvaluationRoutine routine, vorlanx::ArgumentBlock* block,
                                double* result) {
  struct Call {
    vorlanx::EvaluationRoutine routine;
    vorlanx::ArgumentBlock* block;
    double* result;
    int32_t status;
  } call{routine, block, result, kStatusMathError};
  auto run = [](void* data, size_t) {
    Call& c = *static_cast<Call*>(data);
    c.status = c.routine(c.block, c.result);
  };
  bool returned;
  uint16_t control_word_after;
  activate();
  run_under_strict_word(*storage_, run, &call, 1, &returned, &control_word_after);
  return decoded(*block, result, call.status, returned, control_word_after);
}

}  // namespace qexhost
