// incomplete_beta from arbitrary x, a and b (fuzz::Input::number each),
// every call under the strict host control word, so that an x87 exception
// raises SIGFPE, which libFuzzer reports as a crash.
//
// Invariants: status 1 exactly when a or b exceeds 2147483647, with neither
// output written; otherwise status -1 exactly when x lies outside [0, 1],
// a <= 0, b <= 0 or an argument is NaN, with the outputs -1.0 and 0.0, or
// when the continued fraction failed on both tails outside the normal
// fallback (neither shape above 5000 with the other above 100); status 0 gives a result in
// [0, 1] and a density >= 0, 0.0 at x = 0 and x = 1, finite for shapes of at
// least 1 (a shape below 1 makes it +inf at a subnormal x). With two shapes
// below 1e-300 the mass sits at the ends: inside the interval the result is
// b/(a + b) within 1e-9. Where x and 1 - x are both exact and the normal
// fallback cannot apply, I_x(a, b) + I_(1-x)(b, a) = 1 unless one of the two
// was cut to 0 or 1 by the log density's underflow bound; the bound allows
// for the rounding of the log density's terms, which grows with their size
// (S below).
#include "kernels/incomplete_beta.hpp"

#include <cmath>
#include <cstdint>

#include "fuzz/fuzz_input.hpp"
#include "host/host.hpp"
#include "kernels/beta_fraction.hpp"

namespace {

using vorlanx::incomplete_beta;

constexpr double kUnwritten = 12345.0;

struct Call {
  double x, a, b;
  int32_t status;
  double result, density;
};

void run(void* data) {
  Call& c = *static_cast<Call*>(data);
  c.status = incomplete_beta(c.x, c.a, c.b, &c.result, &c.density);
}

// The calls of this input so far, for the report of a broken invariant.
Call calls[2];
int call_count = 0;

void describe() {
  for (int i = 0; i < call_count; ++i) {
    const Call& c = calls[i];
    std::fprintf(stderr, "incomplete_beta(%.17g, %.17g, %.17g) = %d, result %.17g, density %.17g\n",
                 c.x, c.a, c.b, c.status, c.result, c.density);
  }
}

bool unbounded_density(double a, double b) { return (a > 0 && a < 1) || (b > 0 && b < 1); }

Call evaluate(qexhost::Host& host, double x, double a, double b) {
  Call& c = calls[call_count++];
  c = Call{x, a, b, 0, kUnwritten, kUnwritten};
  uint16_t control_word_after;
  FUZZ_CHECK(host.run_strictly(run, &c, &control_word_after));
  FUZZ_CHECK(control_word_after == qexhost::kEvaluationControlWord);
  return c;
}

// The checks that need nothing but the call itself.
void check(const Call& c) {
  const bool too_large = c.a > vorlanx::kBetaParameterLimit || c.b > vorlanx::kBetaParameterLimit;
  const bool invalid = !(c.x >= 0 && c.x <= 1 && c.a > 0 && c.b > 0);
  if (too_large) {
    FUZZ_CHECK(c.status == 1);
    FUZZ_CHECK(c.result == kUnwritten && c.density == kUnwritten);
    return;
  }
  FUZZ_CHECK(c.status == 0 || c.status == -1);
  if (c.status == -1) {
    FUZZ_CHECK(invalid || !vorlanx::paulson_applies(c.a, c.b));
    FUZZ_CHECK(fuzz::same_bits(c.result, -1.0));
    FUZZ_CHECK(fuzz::same_bits(c.density, 0.0));
    return;
  }
  FUZZ_CHECK(!invalid);
  FUZZ_CHECK(c.result >= 0 && c.result <= 1);
  FUZZ_CHECK(c.density >= 0);
  if (!unbounded_density(c.a, c.b)) FUZZ_CHECK(std::isfinite(c.density));
  if (c.x == 0 || c.x == 1) FUZZ_CHECK(c.density == 0);
  if (c.a < 1e-300 && c.b < 1e-300 && c.x > 0 && c.x < 1)
    FUZZ_CHECK(std::fabs(c.result - c.b / (c.a + c.b)) <= 1e-9);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qexhost::Host& host = fuzz::attached_host();
  fuzz::describe_input = describe;
  call_count = 0;
  fuzz::Input input(data, size);
  const double x = input.number();
  const double a = input.number();
  const double b = input.number();

  const Call c = evaluate(host, x, a, b);
  check(c);
  const double y = 1.0 - x;
  if (c.status != 0 || 1.0 - y != x || vorlanx::paulson_applies(a, b)) return 0;
  const Call d = evaluate(host, y, b, a);
  check(d);
  // Both computed, and neither cut off by the underflow bound (which leaves
  // a density of 0 inside the interval).
  if (d.status == 0 && (c.density > 0 || x == 0 || x == 1) && (d.density > 0 || y == 0 || y == 1)) {
    const double S = x == 0 || x == 1
                         ? 0
                         : std::fabs((a - 1) * std::log(x)) + std::fabs((b - 1) * std::log1p(-x)) +
                               std::fabs(std::lgamma(a)) + std::fabs(std::lgamma(b)) +
                               std::fabs(std::lgamma(a + b));
    FUZZ_CHECK(std::fabs(c.result + d.result - 1.0) <= 1e-12 + 4e-16 * S);
  }
  return 0;
}
