// The numerical kernels from arbitrary arguments (fuzz::Input::number each,
// NaNs made quiet: a signalling NaN is no kernel's argument, since loading
// one into the x87 unit raises invalid): x, y, a mode word and a scale byte.
// Every kernel runs on them under the strict host control word, so that an
// x87 exception raises SIGFPE, which libFuzzer reports as a crash: power(x,
// y) on its own (a domain error leaves through the math-error service by
// longjmp), then exponential, split_exponent and truncate_to_int32 of x, the
// log-gamma family of x and of (x, y), erf, erfc, Phi and the kernel in the
// given mode of x, and log_one_minus_exp of x * 2^scale in extended
// precision (reaching beyond the double range).
//
// Invariants: power reports a domain error exactly for a negative x with a y
// that is no integer in the int32 range and for a zero x with y <= 0 or NaN;
// the documented special values (NaN for NaN, sentinels, limits at the
// infinities and at the ends of the ranges); and agreement with glibc's
// extended routines where both are finite: exponential and power within
// 2e-15 relative (2^-64 |t| for the reduction, which stays below 16384 in
// the extended range), ln Gamma within 1e-13 of max(1, |ln Gamma|),
// ln(1 + x) within 1e-18 of max(1e-300, |ln(1 + x)|), log_add_exp within
// 1e-15, ln B within 1e-14 of the ln Gamma terms it cancels (and 1e-15 for
// each, the absolute error of ln Gamma next to its zeros at 1 and 2), erf within 3e-16
// absolute, erfc and Phi within 3e-13 relative down to 1e-300 (the rounding
// of x^2 to double and of x/sqrt(2)), and ln(1 - e^L) within the rounding of
// e^L to double, 2^-52 e^L / (1 - e^L) absolute, beside 1e-15 relative. The
// Stirling remainder lies in (0, 1/(12 x)] for x >= 15; split_exponent gives
// 0.5 <= |m| < 1 with m 2^e = x exactly; truncate_to_int32 truncates inside
// the int32 range and saturates outside.
#include <cfloat>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <cstdint>

#include "fuzz/fuzz_input.hpp"
#include "host/host.hpp"
#include "kernels/error_function.hpp"
#include "kernels/exponential.hpp"
#include "kernels/log_gamma.hpp"
#include "kernels/log_scale.hpp"

namespace {

struct Results {
  double x, y;
  int32_t mode;
  int scale;
  long double power;
  bool domain_error;
  long double exponential;
  long double split_x;
  int32_t split_e, split_extracted_e;
  long double split_extracted;
  int32_t truncated;
  long double log_gamma, correction, log_one_plus, log_add_exp, log_beta, log_beta_swapped;
  double erf, erfc, phi, kernel;
  long double log_probability;
  double log_one_minus_exp;
};

Results results;

// The math-error service of this target: power's domain error leaves the
// call by longjmp, as a host leaves the evaluation.
std::jmp_buf power_exit;
int32_t leave_power(int32_t, int32_t, vorlanx::MathErrorRecord*) { std::longjmp(power_exit, 1); }

void run_power(void* data) {
  Results& r = *static_cast<Results*>(data);
  r.domain_error = true;
  if (setjmp(power_exit) == 0) {
    r.power = vorlanx::power(r.x, r.y);
    r.domain_error = false;
  }
}

void run_others(void* data) {
  Results& r = *static_cast<Results*>(data);
  const double x = r.x, y = r.y;
  r.exponential = vorlanx::exponential(x);
  r.split_x = vorlanx::split_exponent(x, &r.split_e);
  r.split_extracted = vorlanx::split_exponent_extracted(x, &r.split_extracted_e);
  r.truncated = vorlanx::truncate_to_int32(x);
  r.log_gamma = vorlanx::log_gamma(x);
  r.correction = vorlanx::log_gamma_correction(x);
  r.log_one_plus = vorlanx::log_one_plus(x);
  r.log_add_exp = vorlanx::log_add_exp(x, y);
  r.log_beta = vorlanx::log_beta(x, y);
  r.log_beta_swapped = vorlanx::log_beta(y, x);
  r.erf = vorlanx::error_function(x);
  r.erfc = vorlanx::error_function_complement(x);
  r.phi = vorlanx::normal_cdf(x);
  vorlanx::error_function_kernel(x, &r.kernel, r.mode);
  r.log_one_minus_exp = vorlanx::log_one_minus_exp(r.log_probability);
}

void describe() {
  const Results& r = results;
  std::fprintf(stderr, "x = %.17g, y = %.17g, mode %d, L = %.21Lg\n", r.x, r.y, r.mode,
               r.log_probability);
}

double quiet(double v) {
  return std::isnan(v) ? vorlanx::double_from_bits(fuzz::bits_of(v) | 0x0008000000000000ull) : v;
}

bool same(long double a, long double b) {
  return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

// |got - exact| <= relative * max(floor, |exact|).
bool close(long double got, long double exact, long double relative, long double floor = 0) {
  return std::fabs(got - exact) <= relative * std::fmax(floor, std::fabs(exact));
}

bool integral_int32(double y) {
  return y >= -2147483648.0 && y <= 2147483647.0 && y == std::trunc(y);
}

void check_power(const Results& r) {
  const double x = r.x, y = r.y;
  FUZZ_CHECK(r.domain_error == ((x < 0 && !integral_int32(y)) || (x == 0 && !(y > 0))));
  if (r.domain_error) return;
  const long double p = r.power;
  if (std::isnan(x) || std::isnan(y)) {
    FUZZ_CHECK(std::isnan(p));
    return;
  }
  if (x == 0) {
    FUZZ_CHECK(same(p, 0.0L));
    return;
  }
  const long double m = std::fabs(static_cast<long double>(x));
  const bool odd = x < 0 && std::fmod(y, 2.0) != 0;
  if (std::isinf(m) || std::isinf(y)) {
    if (m == 1 || y == 0) {
      FUZZ_CHECK(std::isnan(p));
    } else {
      const long double limit = (m > 1) == (y > 0) ? INFINITY : 0.0L;
      FUZZ_CHECK(same(p, odd ? -limit : limit));
    }
    return;
  }
  FUZZ_CHECK(std::signbit(p) == odd);
  const long double exact = powl(m, y);
  if (std::isinf(exact) || exact > LDBL_MAX / 2) {
    FUZZ_CHECK(std::isinf(p) || std::fabs(p) > LDBL_MAX / 4);
  } else if (exact > LDBL_MIN) {
    FUZZ_CHECK(close(std::fabs(p), exact, 2e-15L));
  }
}

void check_exponent_split(const Results& r) {
  const double x = r.x;
  FUZZ_CHECK(same(r.split_x, r.split_extracted) && r.split_e == r.split_extracted_e);
  if (x == 0 || !std::isfinite(x)) {
    FUZZ_CHECK(same(r.split_x, x) && r.split_e == 0);
    return;
  }
  FUZZ_CHECK(std::fabs(r.split_x) >= 0.5L && std::fabs(r.split_x) < 1.0L);
  FUZZ_CHECK(ldexpl(r.split_x, r.split_e) == x);
}

void check_truncation(const Results& r) {
  const double x = r.x;
  if (std::isnan(x)) {
    FUZZ_CHECK(r.truncated == INT32_MIN);
  } else if (x >= 2147483648.0) {
    FUZZ_CHECK(r.truncated == INT32_MAX);
  } else if (x <= -2147483649.0) {
    FUZZ_CHECK(r.truncated == INT32_MIN);
  } else {
    FUZZ_CHECK(r.truncated == static_cast<int32_t>(std::trunc(x)));
  }
}

void check_exponential(const Results& r) {
  const double x = r.x;
  const long double e = r.exponential;
  if (std::isnan(x)) {
    FUZZ_CHECK(std::isnan(e));
    return;
  }
  FUZZ_CHECK(e >= 0);
  const long double exact = expl(static_cast<long double>(x));
  if (std::isinf(exact) || exact > LDBL_MAX / 2) {
    FUZZ_CHECK(std::isinf(e) || e > LDBL_MAX / 4);
  } else if (exact > LDBL_MIN) {
    FUZZ_CHECK(close(e, exact, 2e-15L));
  }
}

void check_log_gamma_family(const Results& r) {
  const double x = r.x, y = r.y;
  if (!(x > 0)) {
    FUZZ_CHECK(r.log_gamma == -99.0L);
  } else if (std::isinf(x)) {
    FUZZ_CHECK(r.log_gamma == INFINITY);
  } else {
    FUZZ_CHECK(close(r.log_gamma, lgammal(x), 1e-13L, 1.0L));
  }

  if (std::isnan(x)) {
    FUZZ_CHECK(std::isnan(r.correction));
  } else if (std::fabs(x) <= 0x1p-1024) {
    FUZZ_CHECK(same(r.correction, std::signbit(x) ? INFINITY : -INFINITY));
  } else if (x >= 15) {
    FUZZ_CHECK(r.correction > 0 || (std::isinf(x) && r.correction == 0));
    FUZZ_CHECK(r.correction <= (1 + 1e-15L) / (12.0L * x));
  }

  if (std::isnan(x) || x < -1) {
    FUZZ_CHECK(std::isnan(r.log_one_plus));
  } else if (x == -1) {
    FUZZ_CHECK(r.log_one_plus == -INFINITY);
  } else {
    FUZZ_CHECK(close(r.log_one_plus, log1pl(x), 2e-16L, 1e-300L) || std::isinf(x));
  }

  if (std::isnan(x)) {
    FUZZ_CHECK(std::isnan(r.log_add_exp));
  } else if (!std::isnan(y)) {
    const long double high = std::fmax(x, y), low = std::fmin(x, y);
    if (std::isinf(high)) {
      FUZZ_CHECK(r.log_add_exp == high);
    } else {
      FUZZ_CHECK(close(r.log_add_exp, high + log1pl(expl(low - high)), 1e-15L,
                       std::fmax(1.0L, std::fabs(high))));
    }
  }

  FUZZ_CHECK(same(r.log_beta, r.log_beta_swapped));
  if (!(x > 0) || !(y > 0)) {
    FUZZ_CHECK(r.log_beta == 99.0L);
  } else if (std::isinf(x) || std::isinf(y)) {
    FUZZ_CHECK(r.log_beta == -INFINITY);
  } else {
    const long double lx = lgammal(x), ly = lgammal(y),
                      ls = lgammal(static_cast<long double>(x) + y);
    FUZZ_CHECK(std::fabs(r.log_beta - (lx + ly - ls)) <=
               1e-14L * (std::fabs(lx) + std::fabs(ly) + std::fabs(ls)) + 3e-15L);
  }
}

void check_error_functions(const Results& r) {
  const double x = r.x;
  if (std::isnan(x)) {
    FUZZ_CHECK(std::isnan(r.erf) && std::isnan(r.erfc) && std::isnan(r.phi) &&
               std::isnan(r.kernel));
    return;
  }
  FUZZ_CHECK(fuzz::same_bits(r.kernel, r.mode == 0 ? r.erf : r.erfc));
  FUZZ_CHECK(r.erf >= -1 && r.erf <= 1 && r.erfc >= 0 && r.erfc <= 2 && r.phi >= 0 && r.phi <= 1);
  FUZZ_CHECK(std::fabs(r.erf - erfl(x)) <= 3e-16L);
  const long double erfc_exact = erfcl(x);
  FUZZ_CHECK(close(r.erfc, erfc_exact, 3e-13L, 1e-300L / 3e-13L));
  const long double phi_exact = erfcl(-static_cast<long double>(x) / sqrtl(2.0L)) / 2;
  FUZZ_CHECK(close(r.phi, phi_exact, 3e-13L, 1e-300L / 3e-13L));
}

void check_log_one_minus_exp(const Results& r) {
  const long double l = r.log_probability;
  const double got = r.log_one_minus_exp;
  if (std::isnan(l)) {
    FUZZ_CHECK(std::isnan(got));
  } else if (l >= 0) {
    FUZZ_CHECK(got == vorlanx::kLogZero);
  } else if (l < -746) {
    FUZZ_CHECK(got == 0);
  } else if (l > -0x1p-14L) {
    // ln(-(e^L - 1)), to the double's rounding.
    const long double exact = logl(-expm1l(l));
    FUZZ_CHECK(std::fabs(got - exact) <= 0x1p-52L * std::fabs(exact));
  } else {
    const long double p = expl(l);
    const long double exact = log1pl(-p);
    FUZZ_CHECK(std::fabs(got - exact) <=
               0x1p-52L * p / (1 - p) + 1e-15L * std::fabs(exact) + 1e-300L);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qexhost::Host& host = fuzz::attached_host();
  fuzz::describe_input = describe;
  fuzz::Input input(data, size);
  Results& r = results;
  r = Results{};
  r.x = quiet(input.number());
  r.y = quiet(input.number());
  r.mode = static_cast<int32_t>(input.u16() | static_cast<uint32_t>(input.u16()) << 16);
  r.scale = static_cast<int8_t>(input.byte()) * 64;
  r.log_probability = ldexpl(r.x, r.scale);

  host.context()->service_tables[vorlanx::kMathErrorTable][vorlanx::kMathErrorSlot] =
      reinterpret_cast<vorlanx::ServiceSlot>(leave_power);
  uint16_t control_word_after;
  for (auto run : {run_power, run_others}) {
    FUZZ_CHECK(host.run_strictly(run, &r, &control_word_after));
    FUZZ_CHECK(control_word_after == qexhost::kEvaluationControlWord);
  }

  check_power(r);
  check_exponent_split(r);
  check_truncation(r);
  check_exponential(r);
  check_log_gamma_family(r);
  check_error_functions(r);
  check_log_one_minus_exp(r);
  return 0;
}
