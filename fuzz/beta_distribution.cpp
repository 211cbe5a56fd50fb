// beta_distribution on arbitrary records, under the strict host control
// word (invalid, zero-divide and overflow traps enabled): an x87 exception
// raises SIGFPE, which libFuzzer reports as a crash.
//
// Input: a mode byte, the flags word, then x, a, b, p and tolerance
// (fuzz::Input::number each), then the bytes of the record. Mode bit 0
// clear: the record starts cleared, as its owner is to leave it before the
// first request; set: every other field holds the record bytes of the input
// (working fields, the moment cache and the quadrature pointer included),
// which the routines must not depend on. The record has an allocation of
// its own size.
//
// Invariants: the control word is as the host loaded it afterwards and no
// math error was reported; the status is 0 or 1; flags 0 becomes
// BETA_TAILS and any other value stays; a record the validation rejects (a
// or b not above 0, with BETA_TAILS x outside [0, 1], with BETA_QUANTILE p
// outside [0, 1]) gives status 1 with nothing else written, and so does a
// density request at an x outside [0, 1], or with a shape above 2147483647
// whose log density is not a finite double; no request bit: status 0 and
// nothing written. After a tails request x, a and b hold the caller's
// values, and on status 0 both logs are finite, at most 0, and the larger at
// least ln 0.5, the log density is finite, the tolerance at least
// 5.551115123125785e-16. After a quantile request a, b and p hold the
// caller's values; on status 0 x is 0 for p = 0, 1 for p = 1, and otherwise
// a normal double of (0, 1] (beyond [x_low, x_high] where the quantile lies
// there), inside (x_low, x_high) with both stored probabilities
// P(X <= x_low) and P(X <= x_high) in [0, 1]. A density of status 0 is
// finite or, at x = 0 or x = 1, the missing value bit for bit.
#include "beta/beta_distribution.hpp"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_input.hpp"
#include "host/host.hpp"
#include "kernels/incomplete_beta.hpp"

namespace {

using namespace vorlanx;

constexpr double kLeastTolerance = 5.551115123125785e-16;
constexpr double kLogHalf = -0.6931471805599453;

BetaDistribution given;  // the record before the call, for the report

void describe() {
  std::fprintf(stderr, "flags %d x %.17g a %.17g b %.17g p %.17g tolerance %.17g\n", given.flags,
               given.x, given.a, given.b, given.p, given.tolerance);
}

bool same_bytes(const BetaDistribution& a, const BetaDistribution& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::attached_host();
  fuzz::describe_input = describe;
  fuzz::Input input(data, size);
  const bool raw_record = input.byte() & 1;
  const int32_t flags = static_cast<int32_t>(input.u16() | uint32_t{input.u16()} << 16);
  const double x = input.number(), a = input.number(), b = input.number(), p = input.number(),
               tolerance = input.number();

  auto record = std::make_unique<BetaDistribution>();
  std::memset(record.get(), 0, sizeof *record);
  if (raw_record) {
    std::memcpy(record.get(), input.rest(), std::min(input.rest_size(), sizeof *record));
  }
  record->flags = flags;
  record->x = x;
  record->a = a;
  record->b = b;
  record->p = p;
  record->tolerance = tolerance;
  given = *record;

  struct Call {
    BetaDistribution* record;
    int32_t status;
  } call{record.get(), -1};
  uint16_t control_word_after = 0;
  const bool returned = fuzz::attached_host().run_strictly(
      [](void* data) {
        Call& c = *static_cast<Call*>(data);
        c.status = beta_distribution(c.record);
      },
      &call, &control_word_after);
  const int32_t status = call.status;
  const BetaDistribution& r = *record;

  FUZZ_CHECK(returned);  // no math error
  FUZZ_CHECK(control_word_after == qexhost::kEvaluationControlWord);
  FUZZ_CHECK(status == 0 || status == 1);
  const int32_t request = flags == 0 ? BETA_TAILS : flags;
  FUZZ_CHECK(r.flags == request);
  BetaDistribution unchanged = given;
  unchanged.flags = request;

  const bool valid_shapes = a > 0 && b > 0;
  const bool valid_x = x >= 0 && x <= 1;
  const bool valid_p = p >= 0 && p <= 1;
  if (!valid_shapes || ((request & BETA_TAILS) && !valid_x) ||
      ((request & BETA_QUANTILE) && !valid_p)) {
    FUZZ_CHECK(status == 1);
    FUZZ_CHECK(same_bytes(r, unchanged));
    return 0;
  }

  if (request & BETA_TAILS) {
    FUZZ_CHECK(fuzz::same_bits(r.x, x) && fuzz::same_bits(r.a, a) && fuzz::same_bits(r.b, b));
    if (status == 0) {
      FUZZ_CHECK(std::isfinite(r.log_lower) && r.log_lower <= 0);
      FUZZ_CHECK(std::isfinite(r.log_upper) && r.log_upper <= 0);
      FUZZ_CHECK(std::fmax(r.log_lower, r.log_upper) >= kLogHalf - 1e-12);
      FUZZ_CHECK(std::isfinite(r.log_density));
      FUZZ_CHECK(r.tolerance >= kLeastTolerance);
    }
  } else if (request & BETA_QUANTILE) {
    FUZZ_CHECK(fuzz::same_bits(r.a, a) && fuzz::same_bits(r.b, b) && fuzz::same_bits(r.p, p));
    if (status == 0) {
      if (p == 0 || p == 1) {
        FUZZ_CHECK(r.x == p);
      } else {
        FUZZ_CHECK(r.x >= DBL_MIN && r.x <= 1);
        if (r.x > r.x_low && r.x < r.x_high) {
          FUZZ_CHECK(r.cdf_at_x_low >= 0 && r.cdf_at_x_low <= 1);
          FUZZ_CHECK(r.cdf_at_x_high >= 0 && r.cdf_at_x_high <= 1);
        }
      }
    }
  } else if (request & BETA_LOG_DENSITY) {
    if (!valid_x) {
      FUZZ_CHECK(status == 1);
      FUZZ_CHECK(same_bytes(r, unchanged));
    } else if (status == 1) {
      // No finite logarithm in double: only for shapes beyond the tails'
      // limit, and with nothing written.
      FUZZ_CHECK(a > kBetaParameterLimit || b > kBetaParameterLimit);
      FUZZ_CHECK(same_bytes(r, unchanged));
    } else {
      FUZZ_CHECK(status == 0);
      const bool missing_at_end =
          (x == 0 || x == 1) && fuzz::bits_of(r.log_density) == qexhost::kMissingValueBits;
      FUZZ_CHECK(std::isfinite(r.log_density) || missing_at_end);
    }
  } else {
    FUZZ_CHECK(status == 0);
    FUZZ_CHECK(same_bytes(r, unchanged));
  }
  return 0;
}
