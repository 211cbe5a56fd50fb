// trapezoid_integrate on arbitrary work records, under the strict host
// control word (invalid, zero-divide and overflow traps enabled): an x87
// exception raises SIGFPE, which libFuzzer reports as a crash.
//
// Input: an integrand byte, then tolerance, lower, upper, centre,
// initial_step and scale_base (fuzz::Input::number each), a value and two
// coefficients for the integrand (numbers too), the integer fields
// range_kind, test_kind, max_halvings, evaluation_limit, exponent,
// sum_exponent, log_scaled, absolute_test, tight_mode, endpoint_status and
// overflow (32 bits each), then the bits of the working fields (sum,
// tail_tolerance, last_term, reference, width, estimate, step, next_step,
// relative_change, inv_log_base, log_base; the two counts and halvings),
// which the integrator must not depend on. max_halvings is taken modulo 24
// and evaluation_limit modulo 2^16 (negative values kept), so that one
// input runs in milliseconds.
//
// Integrands, by the integrand byte modulo 4, in SSE arithmetic only (an
// x87 instruction of their own could trap): 1 / (1 + x^2)^2; the input's
// value at every x; 1 / (1 + x^2)^2 while moving the exponent by the
// input's value (taken as an int32); beta_prime_integrand of a record whose
// b_minus_1 is the input's value and integrand_shape_sum and log_beta_ab
// the two coefficients.
//
// Invariants: the control word is as the host loaded it afterwards, and no
// math error; status 0 or 1; on status 1 the result is unwritten, on status
// 0 it is the record's estimate, and for the first integrand (positive)
// unscaled it is >= 0 on range kinds 1 and 2 and has the sign of
// upper - lower on kind 3; a tolerance or an initial step not above 0, or a
// scale base that is not a finite number above 0 other than 1 with scaling
// on, gives status 1 without a call of the integrand.
#include "beta/trapezoid.hpp"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "beta/beta_log_tails.hpp"
#include "fuzz/fuzz_input.hpp"
#include "host/host.hpp"

namespace {

using namespace vorlanx;

constexpr uint64_t kUnwritten = 0x7FF4F00DF00DF00Dull;

struct Call {
  QuadratureWork work;
  double result;
  int32_t status;
  double value;  // of the constant integrand; the exponent step of the third
  int calls;     // of the integrand
  BetaDistribution beta;
};
Call call;
QuadratureWork given;  // the record before the call, for the report
int integrand_kind;

void describe() {
  const QuadratureWork& w = given;
  std::fprintf(stderr,
               "integrand %d value %.17g; tolerance %.17g lower %.17g upper %.17g centre %.17g "
               "initial_step %.17g scale_base %.17g; range_kind %d test_kind %d max_halvings %d "
               "evaluation_limit %d exponent %d sum_exponent %d log_scaled %d absolute_test %d "
               "tight_mode %d endpoint_status %d overflow %d\nstatus %d result %.17g, %d calls\n",
               integrand_kind, call.value, w.tolerance, w.lower, w.upper, w.centre, w.initial_step,
               w.scale_base, w.range_kind, w.test_kind, w.max_halvings, w.evaluation_limit,
               w.exponent, w.sum_exponent, w.log_scaled, w.absolute_test, w.tight_mode,
               w.endpoint_status, w.overflow, call.status, call.result, call.calls);
}

double reciprocal_quartic(double x) {
  const double y = 1.0 + x * x;
  return 1.0 / (y * y);
}

int32_t positive(double x, void*, double* v) {
  ++call.calls;
  *v = reciprocal_quartic(x);
  return 0;
}

int32_t constant(double, void*, double* v) {
  ++call.calls;
  *v = call.value;
  return 0;
}

// Moves the exponent by the input's value, wrapping in int32.
int32_t exponent_mover(double x, void*, double* v) {
  ++call.calls;
  const double step = call.value;
  const int32_t d = step >= INT_MIN && step <= INT_MAX ? static_cast<int32_t>(step) : 1;
  call.work.exponent =
      static_cast<int32_t>(static_cast<uint32_t>(call.work.exponent) + static_cast<uint32_t>(d));
  *v = reciprocal_quartic(x);
  return 0;
}

int32_t beta_prime(double s, void* user, double* v) {
  ++call.calls;
  return beta_prime_integrand(s, user, v);
}

int32_t int32_field(fuzz::Input& input) {
  return static_cast<int32_t>(input.u16() | uint32_t{input.u16()} << 16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::describe_input = describe;
  fuzz::Input input(data, size);
  integrand_kind = input.byte() % 4;
  QuadratureWork& w = call.work;
  std::memset(&w, 0, sizeof w);
  w.tolerance = input.number();
  w.lower = input.number();
  w.upper = input.number();
  w.centre = input.number();
  w.initial_step = input.number();
  w.scale_base = input.number();
  call.value = input.number();
  const double shape_sum = input.number(), log_beta = input.number();
  w.range_kind = int32_field(input);
  w.test_kind = int32_field(input);
  w.max_halvings = int32_field(input) % 24;
  w.evaluation_limit = int32_field(input) % (1 << 16);
  w.exponent = int32_field(input);
  w.sum_exponent = int32_field(input);
  w.log_scaled = int32_field(input);
  w.absolute_test = int32_field(input);
  w.tight_mode = int32_field(input);
  w.endpoint_status = int32_field(input);
  w.overflow = int32_field(input);
  // The working fields, from the rest of the input.
  for (double* field :
       {&w.sum, &w.tail_tolerance, &w.last_term, &w.reference, &w.width, &w.estimate, &w.step,
        &w.next_step, &w.relative_change, &w.inv_log_base, &w.log_base})
    *field = double_from_bits(input.u64());
  for (int32_t* field : {&w.left_count, &w.right_count, &w.halvings}) *field = int32_field(input);

  std::memset(&call.beta, 0, sizeof call.beta);
  call.beta.quadrature = &w;
  call.beta.b_minus_1 = call.value;
  call.beta.integrand_shape_sum = shape_sum;
  call.beta.log_beta_ab = log_beta;
  const Integrand integrands[] = {positive, constant, exponent_mover, beta_prime};
  w.integrand = integrands[integrand_kind];
  w.user = integrand_kind == 3 ? static_cast<void*>(&call.beta) : nullptr;
  given = w;
  call.calls = 0;
  call.status = -1;
  std::memcpy(&call.result, &kUnwritten, sizeof call.result);

  uint16_t control_word_after = 0;
  const bool returned = fuzz::attached_host().run_strictly(
      [](void*) { call.status = trapezoid_integrate(&call.work, &call.result); }, nullptr,
      &control_word_after);

  FUZZ_CHECK(returned);  // no math error
  FUZZ_CHECK(control_word_after == qexhost::kEvaluationControlWord);
  FUZZ_CHECK(call.status == 0 || call.status == 1);
  const bool valid_base =
      given.scale_base > 0 && given.scale_base != 1 && std::isfinite(given.scale_base);
  if (!(given.tolerance > 0) || !(given.initial_step > 0) || (given.log_scaled && !valid_base)) {
    FUZZ_CHECK(call.status == 1);
    FUZZ_CHECK(call.calls == 0);
  }
  if (call.status == 1) {
    FUZZ_CHECK(fuzz::bits_of(call.result) == kUnwritten);
    return 0;
  }
  FUZZ_CHECK(fuzz::same_bits(call.result, w.estimate));
  if (integrand_kind == 0 && !given.log_scaled) {
    if (given.range_kind == kRangeInterval) {
      const double width = given.upper - given.lower;
      FUZZ_CHECK(!(width > 0 && call.result < 0) && !(width < 0 && call.result > 0));
    } else {
      FUZZ_CHECK(!(call.result < 0));
    }
  }
  return 0;
}
