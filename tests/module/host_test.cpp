// The substitute host itself, which every other test relies on: its
// services and use flags, the missing value, allocation failures, and how
// it fills the argument block and guards an evaluation.
#include "host/host.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "function/outgoing_quality.hpp"
#include "kernels/double_bits.hpp"
#include "kernels/exponential.hpp"
#include "kernels/x87.hpp"
#include "module/host_context.hpp"
#include "module/host_services.hpp"
#include "tests/support/attached_host.hpp"
#include "tools/zeld_reference.hpp"

namespace {

using namespace vorlanx;

class SubstituteHost : public testing_support::AttachedHost {};

// The constant is read through memcpy and compared as an integer because a NaN compares unequal
// even to itself, and an x87 load of a signalling NaN as a double would raise invalid or set its
// quiet bit.
TEST_F(SubstituteHost, MissingValueIsASignallingNaNAtOffset368) {
  const uint8_t* constants = reinterpret_cast<const uint8_t*>(host_.context()->constants);
  uint64_t bits;
  std::memcpy(&bits, constants + 368, sizeof bits);
  EXPECT_EQ(bits, qexhost::kMissingValueBits);
  // An exponent of all ones means infinity or NaN. The clear top fraction bit makes the NaN
  // signalling, and the nonzero fraction then rules out infinity.
  EXPECT_EQ(bits & 0x7FF0000000000000ull, 0x7FF0000000000000ull);
  EXPECT_EQ(bits & 0x0008000000000000ull, 0u) << "quiet bit set";
  EXPECT_NE(bits & 0x000FFFFFFFFFFFFFull, 0u);
  double copy = 0;
  copy_missing_value(&copy);
  EXPECT_EQ(bits_of(copy), qexhost::kMissingValueBits);
}

// The nine counted characters include the two ASCII neighbours of the lower-case range, the
// backquote just before "a" and the brace just after "z", and a byte above 127. These must stay as
// they are, so a range check that is off by one fails here.
TEST_F(SubstituteHost, UpcaseConvertsLowerCaseLettersOfTheCountedTextOnly) {
  char text[] = "aZ09-z{`\xe9qr";
  host_upcase(text, 9);  // "qr" lies beyond the length
  EXPECT_STREQ(text, "AZ09-Z{`\xe9qr");
  EXPECT_EQ(host_.log().upcase_calls, 1);
  EXPECT_EQ(host_.log().use_flag_violations, 0);
}

TEST_F(SubstituteHost, ServicesCountACallWithoutTheUseFlagAndClearTheFlag) {
  using FatalError = int32_t (*)(int32_t, int32_t, int32_t, int32_t);
  HostContext* context = host_.context();
  auto fatal = reinterpret_cast<FatalError>(context->service_tables[30][4]);
  // The first two arguments repeat the table and slot of the service, and the last two are the
  // pair that the log keeps. The flag is still clear here, so the call is logged but also counted
  // as a violation.
  fatal(30, 4, 7, 8);
  EXPECT_EQ(host_.log().use_flag_violations, 1);
  // With the flag raised by hand the count stays at 1. The service clears the flag again, so one
  // raise covers one call.
  context->table_use_flags[30] = 1;
  fatal(30, 4, 9, 10);
  EXPECT_EQ(host_.log().use_flag_violations, 1);
  EXPECT_EQ(context->table_use_flags[30], 0);
  ASSERT_EQ(host_.log().fatal_errors.size(), 2u);
  EXPECT_EQ(host_.log().fatal_errors[1], std::make_pair(9, 10));

  // The module's own calls set the flag every time.
  host_fatal_error(1016, 0);
  // The first call has used up its flag, so this one would lift the violations to 2 if the wrapper
  // did not raise the flag anew.
  host_fatal_error(1016, 0);
  EXPECT_EQ(host_.log().use_flag_violations, 1);
  EXPECT_EQ(host_.log().fatal_errors.size(), 4u);
}

TEST_F(SubstituteHost, SlotsWithoutAServiceCountTheCall) {
  using Slot = int32_t (*)(int32_t, int32_t);
  for (auto [table, slot] : {std::pair{0, 0}, {30, 331}, {1, 3}}) {
    // A slot without a service still holds a callable function, so a stray call shows up as a
    // number in the log and the test goes on.
    reinterpret_cast<Slot>(host_.context()->service_tables[table][slot])(table, slot);
  }
  EXPECT_EQ(host_.log().unexpected_calls, 3);
  EXPECT_TRUE(host_.log().fatal_errors.empty());
}

TEST_F(SubstituteHost, AllocationFailuresFollowTheSkipAndCount) {
  // The skip counts the allocations served before the failures begin, and the count says how many
  // then fail. {2, 1} serves one, fails two and serves again, giving "sffs". A count of -1 fails
  // every later one, and 0 fails none.
  struct Case {
    int count, skip;
    const char* pattern;  // s: served, f: failed
  } cases[] = {{1, 0, "fss"}, {2, 1, "sffs"}, {-1, 2, "ssfff"}, {0, 0, "sss"}};
  for (const Case& c : cases) {
    // A fresh host for each case starts with an empty log, so the number of logged allocations can
    // be compared with the pattern's length. Failed requests are logged too.
    qexhost::Host host;
    host.attach_directly();
    host.fail_allocations(c.count, c.skip);
    std::string seen;
    for (size_t i = 0; c.pattern[i]; ++i) seen += host_allocate(24) != nullptr ? 's' : 'f';
    EXPECT_EQ(seen, c.pattern) << "count " << c.count << " skip " << c.skip;
    EXPECT_EQ(host.log().allocations.size(), seen.size());
  }
  // The loop attached hosts that no longer exist, so the fixture's host has to be attached again
  // before the module's services are called.
  host_.attach_directly();
  const uint8_t* block = static_cast<const uint8_t*>(host_allocate(5));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(block[i], qexhost::kFillByte);
  EXPECT_EQ(host_.log().allocations.back().tag, 8198u);
}

// What the probe routine saw of the argument block.
struct Seen {
  uint16_t control_word;
  // The copied block still points at the host's argument storage, so the probe also copies the
  // values behind the pointers while the call is running.
  ArgumentBlock block;
  CountedText option;
  qexhost::ZeldArguments arguments;  // the option's text and the numbers
  uint64_t result_bits;
} seen;

// Records what the host passed in before changing anything, then leaves a distinct trace in each
// output: two flags, a result, a control word and an error status. The test below checks that the
// host decodes each of them.
int32_t probe(ArgumentBlock* block, double* result) {
  seen.control_word = x87::store_control_word();
  seen.block = *block;
  seen.option = *static_cast<CountedText*>(block->arguments[0].value);
  seen.arguments.option.assign(seen.option.characters, seen.option.length);
  for (int j = qexhost::kLotSize; j <= qexhost::kFraction; ++j)
    number(seen.arguments, j) = *static_cast<double*>(block->arguments[j].value);
  // The pre-filled result must be read before 0.25 overwrites it, and as raw bits, since the
  // pattern need not be an ordinary number.
  std::memcpy(&seen.result_bits, result, sizeof seen.result_bits);
  block->arguments[3].flags |= kArgumentErrorFlag;
  block->arguments[6].flags |= kArgumentErrorFlag;
  *result = 0.25;
  x87::load_control_word(0x027F);
  return STATUS_BAD_ARGUMENT;
}

TEST_F(SubstituteHost, EvaluateFillsTheBlockAndDecodesWhatTheRoutineLeft) {
  // The mixed-case option with a comma and a space must arrive unaltered, with length 6. The
  // fraction -0.0 equals 0.0 in a plain comparison, which is why the numbers are compared by their
  // bits below.
  const qexhost::ZeldArguments arguments{"rEp, x", {1000, 1, 4, 4, 50, 100}, -0.0};
  const uint16_t before = x87::store_control_word();
  const qexhost::Evaluation e = host_.evaluate(probe, arguments);
  EXPECT_EQ(x87::store_control_word(), before) << "the host's control word is restored";

  EXPECT_EQ(seen.control_word, qexhost::kEvaluationControlWord);
  const uint8_t* header = seen.block.header;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(header[i], qexhost::kFillByte) << "header byte " << i;
  for (int j = 0; j < 8; ++j) {
    const ArgumentSlot& slot = seen.block.arguments[j];
    EXPECT_EQ(slot.flags, 0) << "argument " << j;
    EXPECT_EQ(slot.reserved_0, qexhost::kFillByte);
    EXPECT_EQ(slot.reserved_2[0], qexhost::kFillByte);
    EXPECT_EQ(slot.reserved_2[1], qexhost::kFillByte);
  }
  EXPECT_EQ(seen.option.length, 6);
  EXPECT_EQ(seen.arguments.option, "rEp, x");
  for (int j = qexhost::kLotSize; j <= qexhost::kFraction; ++j) {
    EXPECT_EQ(bits_of(number(seen.arguments, j)), bits_of(number(arguments, j)))
        << "argument " << j;
  }
  EXPECT_NE(seen.result_bits, qexhost::kMissingValueBits) << "pre-filled unlike the missing value";

  EXPECT_EQ(e.status, STATUS_BAD_ARGUMENT);
  // Slots 3 and 6 were flagged: the evaluation reports the lower index, 3, and the number of
  // flags, 2.
  EXPECT_EQ(e.flagged, 3);
  EXPECT_EQ(e.flags_set, 2);
  EXPECT_EQ(e.result, 0.25);
  EXPECT_EQ(e.result_bits, bits_of(0.25));
  EXPECT_FALSE(e.math_error);
  EXPECT_EQ(e.control_word_after, 0x027F);
}

MathErrorRecord planted = {kMathErrorDomain, "POW", 0.5, -2.0, 1.797693e308};

// Writes the missing value and changes the control word before raising the error. The test can
// then tell that the host keeps the result as it stood at the jump and notes the word in force at
// that moment. The status comes from the host, as the return is not reached.
int32_t raises_math_error(ArgumentBlock*, double* result) {
  copy_missing_value(result);
  x87::load_control_word(0x0F7F);
  host_math_error(&planted);
  *result = 1.0;  // not reached
  return STATUS_OK;
}

TEST_F(SubstituteHost, AMathErrorLeavesTheEvaluationAndIsRecorded) {
  const uint16_t before = x87::store_control_word();
  const qexhost::Evaluation e = host_.evaluate(raises_math_error, {"R", {}, 0});
  EXPECT_EQ(x87::store_control_word(), before);
  EXPECT_TRUE(e.math_error);
  EXPECT_EQ(e.status, qexhost::kStatusMathError);
  EXPECT_EQ(e.result_bits, qexhost::kMissingValueBits);
  EXPECT_EQ(e.control_word_after, 0x0F7F);
  EXPECT_EQ(host_.log().math_errors, 1);
  EXPECT_EQ(std::memcmp(&host_.log().last_math_error, &planted, sizeof planted), 0);
  EXPECT_EQ(host_.log().use_flag_violations, 0);

  // Outside an evaluation the service records the error and returns.
  host_math_error(&planted);
  EXPECT_EQ(host_.log().math_errors, 2);
}

// What each call of a run met at its entry, and what the calls ask for by
// their option text: "leave" through the math-error service, "word" a
// different control word left behind.
std::vector<uint16_t> entry_words;

// The entry word is stored first, so a call that leaves through the service is recorded as well.
// The other calls copy argument 7 to the result, which ties each result to its own call.
int32_t asks_by_option(ArgumentBlock* block, double* result) {
  entry_words.push_back(x87::store_control_word());
  const CountedText& option = *static_cast<CountedText*>(block->arguments[0].value);
  const std::string text(option.characters, option.length);
  if (text == "leave") host_math_error(&planted);
  if (text == "word") x87::load_control_word(0x0F7F);
  std::memcpy(result, block->arguments[7].value, sizeof *result);
  return STATUS_OK;
}

TEST_F(SubstituteHost, EachCallOfARunMeetsTheStrictWordWhateverTheOneBeforeLeft) {
  // Both "word" and "leave" are followed by an "ok" call that would meet whatever they left
  // behind. The closing "word" tests that the host's own word comes back after the run.
  const char* const options[] = {"ok", "word", "ok", "leave", "ok", "word"};
  std::vector<qexhost::ZeldArguments> calls;
  for (size_t i = 0; i < std::size(options); ++i) {
    // Multiples of 0.125 are exact in binary and differ from call to call, so a result stored
    // under the wrong index fails an exact comparison.
    calls.push_back({options[i], {1000, 1, 4, 4, 50, 100}, 0.125 * static_cast<double>(i)});
  }
  std::vector<qexhost::Evaluation> e(calls.size());
  entry_words.clear();
  const uint16_t before = x87::store_control_word();
  host_.evaluate_run(asks_by_option, calls.data(), calls.size(), e.data());
  EXPECT_EQ(x87::store_control_word(), before) << "the host's control word is restored";

  // Six entries show that the run went on after the call that left by the math-error service. The
  // check also guards the indexing below.
  ASSERT_EQ(entry_words.size(), calls.size());
  for (size_t i = 0; i < calls.size(); ++i) {
    const bool leaves = std::strcmp(options[i], "leave") == 0;
    const bool word = std::strcmp(options[i], "word") == 0;
    EXPECT_EQ(entry_words[i], qexhost::kEvaluationControlWord) << "call " << i;
    EXPECT_EQ(e[i].math_error, leaves) << "call " << i;
    EXPECT_EQ(e[i].status, leaves ? qexhost::kStatusMathError : STATUS_OK) << "call " << i;
    // A "leave" call jumps out before touching the control word, so the strict word is expected
    // for it as for "ok".
    EXPECT_EQ(e[i].control_word_after, word ? 0x0F7F : qexhost::kEvaluationControlWord)
        << "call " << i;
    // A call that left never reached the copy of its argument, so its result is not compared.
    if (!leaves) {
      EXPECT_EQ(e[i].result, calls[i].p) << "call " << i;
    }
  }
  EXPECT_EQ(host_.log().math_errors, 1);
}

// The batch evaluates in runs: a run gives each evaluation of ZELD what a
// single evaluation gives, on the reference plans and on arguments that the
// routine rejects, in runs of every length from 1 to 9.
TEST_F(SubstituteHost, ARunOfZeldEvaluationsGivesWhatSingleEvaluationsGive) {
  const auto table = reference::load(VORLANX_TEST_DATA, "zeld_plans.csv");
  std::vector<qexhost::ZeldArguments> calls;
  for (const auto& row : table.rows) calls.push_back(reference::zeld_arguments_of(row));
  const qexhost::ZeldArguments kRejected[] = {
      {"", {1000, 1, 4, 4, 50, 100}, 1.5},   {"", {NAN, 1, 4, 4, 50, 100}, 0.02},
      {"", {1000, -1, 4, 4, 50, 100}, 0.02}, {"", {1000, 5, 7, 8, 5, 10}, 0.5},
      {"", {149, 1, 4, 4, 50, 100}, 0.02},   {"", {1000, 1, 4, 4, 50, 100}, 0}};
  for (const auto& rejected : kRejected) {
    // Six argument sets with three options add 18 calls. The option given here replaces the empty
    // one in the table above.
    for (const char* option : {"REP", "rep ", ""}) {
      calls.push_back(rejected);
      calls.back().option = option;
    }
  }

  std::vector<qexhost::Evaluation> single;
  // The single evaluations are made once and serve as the baseline for all nine run lengths.
  for (const qexhost::ZeldArguments& call : calls) {
    single.push_back(host_.evaluate(outgoing_quality_eval, call));
  }
  for (size_t length = 1; length <= 9; ++length) {
    std::vector<qexhost::Evaluation> run(calls.size());
    for (size_t start = 0; start < calls.size(); start += length) {
      // The last run takes what remains: 20 calls in runs of 9 would go as 9, 9 and 2.
      const size_t count = std::min(length, calls.size() - start);
      host_.evaluate_run(outgoing_quality_eval, &calls[start], count, &run[start]);
    }
    for (size_t i = 0; i < calls.size(); ++i) {
      const auto where = ::testing::Message() << "call " << i << " in runs of " << length;
      EXPECT_EQ(run[i].status, single[i].status) << where;
      EXPECT_EQ(run[i].flagged, single[i].flagged) << where;
      EXPECT_EQ(run[i].flags_set, single[i].flags_set) << where;
      // Results are compared by bits, since a missing value is a NaN and would differ from itself
      // as a double.
      EXPECT_EQ(run[i].result_bits, single[i].result_bits) << where;
      EXPECT_EQ(run[i].math_error, single[i].math_error) << where;
      EXPECT_EQ(run[i].control_word_after, single[i].control_word_after) << where;
    }
  }
}

}  // namespace
