// ZELD through the substitute host, from arbitrary bytes.
//
// Input: the eight flags bytes the block carries on entry; a text mode byte
// and a 16-bit length; the seven numbers (fuzz::Input::number); then the
// option's characters. Text mode bit 0 clear: the option is the rest of the
// input (up to 65535 bytes); set: it has the given length, filled with the
// rest of the input repeated (zero bytes when there is none).
//
// The block, each value, the counted text and the result have allocations
// of their own, and the option's characters lie at the end of one of exactly
// their length, so AddressSanitizer reports any access beyond them.
//
// Invariants: the status is one of the three codes and agrees with the
// first failure that qexhost's explanation of a missing result finds
// (host/rejection.hpp: the option, then missing and negative values in
// argument order, then the plan's consistency, then for 0 < p < 1 the plans
// outside incomplete_beta's domain, c1 >= n1, r1 - 1 > c2,
// c2 - c1 - 1 >= n2 and a second-sample shape above 2147483647), with
// STATUS_OK for p = 0 and p = 1 where it finds none and the flag on the
// argument it names; a result other than STATUS_OK is the missing value bit
// for bit; STATUS_BAD_ARGUMENT sets the error flag of the argument
// validation names and changes no other byte of the block, any other
// status changes none; the values, the counted text and the
// option's characters (but for the host's upper-casing) are as they were; a
// STATUS_OK result is finite and lies in [0, p]; the control word is 0x1372
// afterwards; the module calls upcase once and no other service. An x87
// exception under that word raises SIGFPE, which libFuzzer reports as a
// crash.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "function/outgoing_quality.hpp"
#include "fuzz/fuzz_input.hpp"
#include "host/host.hpp"
#include "host/rejection.hpp"

namespace {

using namespace vorlanx;

constexpr uint64_t kResultPrefill = 0x7FF4F00DF00DF00Dull;

// A plan that passes validation and whose kernel calls may fail.
constexpr int32_t kOkOrMissing = -1;

struct Expected {
  int32_t status;  // one of the three, or kOkOrMissing
  int flagged;     // with STATUS_BAD_ARGUMENT
};

Expected flagged(int argument) { return {STATUS_BAD_ARGUMENT, argument}; }

// The outcome that the first failure prescribes; where there is none, p = 0
// and p = 1 call no kernel.
Expected validate(const qexhost::ZeldArguments& arguments) {
  const qexhost::Rejection rejection = qexhost::first_failure(arguments);
  if (rejection.flagged) return flagged(rejection.argument);
  if (!rejection.reason.empty()) return {STATUS_MISSING_RESULT, -1};
  if (arguments.p == 0 || arguments.p == 1) return {STATUS_OK, -1};
  return {kOkOrMissing, -1};
}

// The call being checked, for the report of a broken invariant.
struct {
  qexhost::ZeldArguments arguments;
  uint8_t flags[kZeldArgumentCount];
  qexhost::Evaluation evaluation;
} current;

void describe() {
  const std::string& text = current.arguments.option;
  const size_t shown = std::min<size_t>(text.size(), 40);
  std::fprintf(stderr, "option (%zu bytes) \"%.*s\" numbers", text.size(), static_cast<int>(shown),
               text.data());
  for (int j = qexhost::kLotSize; j <= qexhost::kFraction; ++j)
    std::fprintf(stderr, " %.17g", qexhost::number(current.arguments, j));
  std::fprintf(stderr, "\nflags on entry");
  for (uint8_t f : current.flags) std::fprintf(stderr, " %02x", f);
  std::fprintf(stderr, "\nstatus %d result %.17g (bits %016llx)\n", current.evaluation.status,
               current.evaluation.result,
               static_cast<unsigned long long>(current.evaluation.result_bits));
}

std::string upcase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qexhost::Host* host = &fuzz::attached_host();
  fuzz::Input input(data, size);

  uint8_t entry_flags[kZeldArgumentCount];
  for (uint8_t& f : entry_flags) f = input.byte();
  const bool repeat_text = input.byte() & 1;
  const uint16_t given_length = input.u16();
  qexhost::ZeldArguments arguments;
  for (int j = qexhost::kLotSize; j <= qexhost::kFraction; ++j)
    number(arguments, j) = input.number();

  std::string& text = arguments.option;
  const auto* rest = reinterpret_cast<const char*>(input.rest());
  if (repeat_text) {
    text.resize(given_length);
    for (size_t i = 0; i < text.size() && input.rest_size() > 0; ++i)
      text[i] = rest[i % input.rest_size()];
  } else {
    text.assign(rest, rest + std::min<size_t>(input.rest_size(), 0xFFFF));
  }

  std::unique_ptr<char[]> characters(new char[text.size()]);
  std::copy(text.begin(), text.end(), characters.get());
  auto counted = std::make_unique<CountedText>();
  std::memset(counted.get(), qexhost::kFillByte, sizeof *counted);
  counted->length = static_cast<uint16_t>(text.size());
  counted->characters = characters.get();
  std::unique_ptr<double> values[qexhost::kZeldNumberCount];
  for (int j = qexhost::kLotSize; j <= qexhost::kFraction; ++j) {
    values[j - qexhost::kLotSize] = std::make_unique<double>(number(arguments, j));
  }
  auto block = std::make_unique<ArgumentBlock>();
  std::memset(block.get(), qexhost::kFillByte, sizeof *block);
  for (int j = qexhost::kOption; j <= qexhost::kFraction; ++j) {
    block->arguments[j].flags = entry_flags[j];
    block->arguments[j].value = j == qexhost::kOption
                                    ? static_cast<void*>(counted.get())
                                    : static_cast<void*>(values[j - qexhost::kLotSize].get());
  }
  auto result = std::make_unique<double>();
  std::memcpy(result.get(), &kResultPrefill, sizeof(double));

  const ArgumentBlock block_before = *block;
  const CountedText counted_before = *counted;
  host->log() = qexhost::ServiceLog{};
  fuzz::describe_input = describe;
  current.arguments = arguments;
  std::copy(entry_flags, entry_flags + kZeldArgumentCount, current.flags);
  const qexhost::Evaluation e =
      host->evaluate_block(outgoing_quality_eval, block.get(), result.get());
  current.evaluation = e;

  FUZZ_CHECK(!e.math_error);
  FUZZ_CHECK(e.status == STATUS_OK || e.status == STATUS_MISSING_RESULT ||
             e.status == STATUS_BAD_ARGUMENT);
  FUZZ_CHECK(e.control_word_after == qexhost::kEvaluationControlWord);
  const qexhost::ServiceLog& log = host->log();
  FUZZ_CHECK(log.upcase_calls == 1);
  FUZZ_CHECK(log.allocations.empty() && log.fatal_errors.empty() && log.math_errors == 0);
  FUZZ_CHECK(log.use_flag_violations == 0 && log.unexpected_calls == 0);

  // Only the host's upper-casing touches the text; nothing else moves.
  const std::string upcased = upcase(text);
  FUZZ_CHECK(std::equal(upcased.begin(), upcased.end(), characters.get()));
  FUZZ_CHECK(std::memcmp(counted.get(), &counted_before, sizeof counted_before) == 0);
  for (int j = qexhost::kLotSize; j <= qexhost::kFraction; ++j) {
    FUZZ_CHECK(fuzz::same_bits(*values[j - qexhost::kLotSize], number(arguments, j)));
  }

  const Expected expected = validate(arguments);
  ArgumentBlock block_expected = block_before;
  if (expected.status == kOkOrMissing) {
    FUZZ_CHECK(e.status == STATUS_OK || e.status == STATUS_MISSING_RESULT);
  } else {
    FUZZ_CHECK(e.status == expected.status);
  }
  if (e.status == STATUS_BAD_ARGUMENT)
    block_expected.arguments[expected.flagged].flags |= kArgumentErrorFlag;
  FUZZ_CHECK(std::memcmp(block.get(), &block_expected, sizeof block_expected) == 0);

  if (e.status == STATUS_OK) {
    FUZZ_CHECK(std::isfinite(e.result));
    FUZZ_CHECK(e.result >= 0 && e.result <= arguments.p);
  } else {
    FUZZ_CHECK(e.result_bits == qexhost::kMissingValueBits);
  }
  return 0;
}
