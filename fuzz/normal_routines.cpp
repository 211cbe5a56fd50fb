// The single-call normal-based routines on arbitrary arguments:
// log_normal_tails, mills_ratio, normal_quantile and inverse_gaussian_cdf.
//
// Input: a routine byte (modulo 4), then its arguments (fuzz::Input::number
// each: x, or p, or x and lambda). A signalling NaN is passed quieted: the
// routines take the quiet NaNs that arithmetic produces. Each call runs under
// the strict control word 0x1372, as a strict host runs the module: an x87
// exception raises SIGFPE, which libFuzzer reports as a crash; the control
// word is 0x1372 afterwards.
//
// Invariants:
//   log_normal_tails: status 0; both log tails at most 0 and the density's
//     log at most -ln sqrt(2 pi); for a number, none NaN, the larger tail at
//     least ln(1/2), and -x gives the two tails exchanged and the same
//     density, bit for bit; a NaN gives three NaNs.
//   mills_ratio: status 0; for a number the ratio is not NaN and at least 0,
//     and from x = 5 on it lies within the bounds x/(x^2 + 1) <= R <= 1/x
//     (Abramowitz and Stegun 26.2.12), to a few ulps, and is 0 at +inf; a
//     NaN gives NaN.
//   normal_quantile: 0, -0 and NaN give -sqrt(1416.792837), 1 gives
//     7.941345326170997, p outside [0, 1] NaN; inside, a finite z of the
//     sign of p - 1/2 (within 1e-15 of 0 near 1/2).
//   inverse_gaussian_cdf: x = 0 or NaN gives 0; otherwise a negative x or
//     lambda, or a NaN lambda, NaN; otherwise F lies in [0, 1] (to two ulps
//     above), and x = +inf gives 1.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "fuzz/fuzz_input.hpp"
#include "host/host.hpp"
#include "normal/inverse_gaussian.hpp"
#include "normal/log_normal_tails.hpp"
#include "normal/normal_quantile.hpp"

namespace {

using namespace vorlanx;

constexpr double kLogSqrtTwoPi = 0.9189385332046728;

struct Call {
  int routine;
  double x, lambda;
  int32_t status;
  double results[3];
} call;

void describe() {
  std::fprintf(stderr, "routine %d x %.17g lambda %.17g: status %d results %.17g %.17g %.17g\n",
               call.routine, call.x, call.lambda, call.status, call.results[0], call.results[1],
               call.results[2]);
}

void evaluate(void* data) {
  Call& c = *static_cast<Call*>(data);
  switch (c.routine) {
    case 0:
      c.status = log_normal_tails(c.x, &c.results[0], &c.results[1], &c.results[2]);
      break;
    case 1:
      c.status = mills_ratio(c.x, &c.results[0]);
      break;
    case 2:
      c.results[0] = normal_quantile(c.x);
      break;
    default:
      c.results[0] = inverse_gaussian_cdf(c.x, c.lambda);
      break;
  }
}

// The call under the strict control word, through the host.
void run_strictly(Call* c) {
  uint16_t control_word_after = 0;
  FUZZ_CHECK(fuzz::attached_host().run_strictly(evaluate, c, &control_word_after));
  FUZZ_CHECK(control_word_after == qexhost::kEvaluationControlWord);
}

double quieted(double x) {
  // Adding a NaN to itself in SSE quiets it; other values pass untouched.
  return std::isnan(x) ? x + x : x;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::attached_host();
  fuzz::describe_input = describe;
  fuzz::Input input(data, size);
  call = Call{input.byte() % 4, 0, 0, -1, {0, 0, 0}};
  call.x = quieted(input.number());
  call.lambda = quieted(input.number());
  run_strictly(&call);
  const double x = call.x;
  const double r = call.results[0];

  switch (call.routine) {
    case 0: {
      const double lower = call.results[0], upper = call.results[1], density = call.results[2];
      FUZZ_CHECK(call.status == 0);
      if (std::isnan(x)) {
        FUZZ_CHECK(std::isnan(lower) && std::isnan(upper) && std::isnan(density));
        break;
      }
      FUZZ_CHECK(lower <= 0 && upper <= 0 && density <= -kLogSqrtTwoPi);
      FUZZ_CHECK(std::fmax(lower, upper) >= std::log(0.5) - 1e-15);
      Call mirrored{0, -x, 0, -1, {0, 0, 0}};
      run_strictly(&mirrored);
      FUZZ_CHECK(mirrored.status == 0);
      FUZZ_CHECK(fuzz::same_bits(mirrored.results[0], upper) &&
                 fuzz::same_bits(mirrored.results[1], lower));
      FUZZ_CHECK(fuzz::same_bits(mirrored.results[2], density));
      break;
    }
    case 1:
      FUZZ_CHECK(call.status == 0);
      if (std::isnan(x)) {
        FUZZ_CHECK(std::isnan(r));
        break;
      }
      FUZZ_CHECK(r >= 0);
      if (x == INFINITY) FUZZ_CHECK(r == 0);
      if (x >= 5 && x < INFINITY) {
        // Bounds formed in long double, so that x^2 + 1 does not overflow.
        const long double lx = x;
        FUZZ_CHECK(r <= (1 / lx) * (1 + 1e-15L) + 1e-320L);
        FUZZ_CHECK(r >= (lx / (lx * lx + 1)) * (1 - 1e-15L) - 1e-320L);
      }
      break;
    case 2:
      if (!(x < 0 || x > 0)) {
        FUZZ_CHECK(r == -std::sqrt(1416.792837));
      } else if (x == 1) {
        FUZZ_CHECK(r == 7.941345326170997);
      } else if (x < 0 || x > 1) {
        FUZZ_CHECK(std::isnan(r));
      } else {
        FUZZ_CHECK(std::isfinite(r));
        if (x < 0.5) FUZZ_CHECK(r <= 1e-15);
        if (x > 0.5) FUZZ_CHECK(r >= -1e-15);
      }
      break;
    default: {
      const double lambda = call.lambda;
      if (!(x < 0 || x > 0)) {
        FUZZ_CHECK(r == 0);
      } else if (!(x > 0 && lambda >= 0)) {
        FUZZ_CHECK(std::isnan(r));
      } else if (x == INFINITY) {
        FUZZ_CHECK(r == 1);
      } else if (!(lambda == INFINITY && x == 1)) {
        FUZZ_CHECK(r >= 0 && r <= 1 + 4.5e-16);
      }
      break;
    }
  }
  return 0;
}
