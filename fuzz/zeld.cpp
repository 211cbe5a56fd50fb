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
// validation order (option, then missing and negative values in argument
// order, then the plan's consistency), with STATUS_OK for p = 0 and p = 1
// and STATUS_MISSING_RESULT for the plans outside incomplete_beta's domain
// (c1 >= n1, r1 - 1 > c2, c2 - c1 - 1 >= n2); a result other than STATUS_OK
// is the missing value bit for bit; STATUS_BAD_ARGUMENT sets the error flag
// of the argument validation names and changes no other byte of the block,
// any other status changes none; the values, the counted text and the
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
#include <vector>

#include "function/outgoing_quality.hpp"
#include "fuzz/fuzz_input.hpp"
#include "host/host.hpp"

namespace {

using namespace vorlanx;

constexpr int kNumbers = kZeldArgumentCount - 1;
constexpr uint64_t kResultPrefill = 0x7FF4F00DF00DF00Dull;

// A plan that passes validation and whose kernel calls may fail.
constexpr int32_t kOkOrMissing = -1;

struct Expected {
  int32_t status;  // one of the three, or kOkOrMissing
  int flagged;     // with STATUS_BAD_ARGUMENT
};

Expected flagged(int argument) { return {STATUS_BAD_ARGUMENT, argument}; }

// The outcome that argument decoding and validation prescribe, and the
// plans that leave incomplete_beta's domain (c1 >= n1, r1 - 1 > c2,
// c2 - c1 - 1 >= n2) unless p = 0 or p = 1, where no kernel is called.
Expected validate(const std::vector<char>& upcased, const double numbers[kNumbers]) {
  const std::string option(upcased.begin(), upcased.end());
  if (!(option == "NOREP" || option == "REP" || option == "N" || option == "R")) return flagged(0);
  for (int i = 0; i < kNumbers; ++i) {
    if (!std::isfinite(numbers[i])) return {STATUS_MISSING_RESULT, -1};
    if (numbers[i] < 0) return flagged(i + 1);
  }
  double v[kNumbers];
  for (int i = 0; i < kNumbers; ++i) v[i] = i < 6 ? std::floor(numbers[i]) : numbers[i];
  const double N = v[0], c1 = v[1], r1 = v[2], c2 = v[3], n1 = v[4], n2 = v[5], p = v[6];
  if (n1 + n2 > N) return flagged(1);
  if (r1 <= c1 + 1) return flagged(3);
  if (c2 < c1) return flagged(4);
  if (n1 < 1) return flagged(5);
  if (n2 < 1) return flagged(6);
  if (p > 1) return flagged(7);
  if (p == 0 || p == 1) return {STATUS_OK, -1};
  if (c1 >= n1 || r1 - 1 > c2 || c2 - c1 - 1 >= n2) return {STATUS_MISSING_RESULT, -1};
  return {kOkOrMissing, -1};
}

// The call being checked, for the report of a broken invariant.
struct {
  std::vector<char> text;
  double numbers[kNumbers];
  uint8_t flags[kZeldArgumentCount];
  qexhost::Evaluation evaluation;
} current;

void describe() {
  const size_t shown = std::min<size_t>(current.text.size(), 40);
  std::fprintf(stderr, "option (%zu bytes) \"%.*s\" numbers", current.text.size(),
               static_cast<int>(shown), current.text.data());
  for (double x : current.numbers) std::fprintf(stderr, " %.17g", x);
  std::fprintf(stderr, "\nflags on entry");
  for (uint8_t f : current.flags) std::fprintf(stderr, " %02x", f);
  std::fprintf(stderr, "\nstatus %d result %.17g (bits %016llx)\n", current.evaluation.status,
               current.evaluation.result,
               static_cast<unsigned long long>(current.evaluation.result_bits));
}

std::vector<char> upcase(std::vector<char> text) {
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
  double numbers[kNumbers];
  for (double& x : numbers) x = input.number();

  std::vector<char> text;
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
  std::unique_ptr<double> values[kNumbers];
  for (int i = 0; i < kNumbers; ++i) values[i] = std::make_unique<double>(numbers[i]);
  auto block = std::make_unique<ArgumentBlock>();
  std::memset(block.get(), qexhost::kFillByte, sizeof *block);
  for (int j = 0; j < kZeldArgumentCount; ++j) {
    block->arguments[j].flags = entry_flags[j];
    block->arguments[j].value =
        j == 0 ? static_cast<void*>(counted.get()) : static_cast<void*>(values[j - 1].get());
  }
  auto result = std::make_unique<double>();
  std::memcpy(result.get(), &kResultPrefill, sizeof(double));

  const ArgumentBlock block_before = *block;
  const CountedText counted_before = *counted;
  host->log() = qexhost::ServiceLog{};
  fuzz::describe_input = describe;
  current.text = text;
  std::copy(numbers, numbers + kNumbers, current.numbers);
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
  const std::vector<char> upcased = upcase(text);
  FUZZ_CHECK(std::equal(upcased.begin(), upcased.end(), characters.get()));
  FUZZ_CHECK(std::memcmp(counted.get(), &counted_before, sizeof counted_before) == 0);
  for (int i = 0; i < kNumbers; ++i) FUZZ_CHECK(fuzz::same_bits(*values[i], numbers[i]));

  const Expected expected = validate(upcased, numbers);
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
    const double p = numbers[6];
    FUZZ_CHECK(std::isfinite(e.result));
    FUZZ_CHECK(e.result >= 0 && e.result <= p);
  } else {
    FUZZ_CHECK(e.result_bits == qexhost::kMissingValueBits);
  }
  return 0;
}
