// normal_mixture on arbitrary records, the component arrays sized to
// component_count.
//
// Input: a mode byte; the flags, options and search_mode words; the
// component count byte and word; point, target and probability; then weight,
// mean and standard deviation of each component (fuzz::Input::number each).
// The count is the word when that is 0 or negative, otherwise the byte
// modulo 33. Mode bit 0 set: the weights are replaced by their magnitudes
// divided by their sum, which validation mostly accepts. Each array has an
// allocation of exactly its size (none for no components).
//
// Invariants: unless MIXTURE_VALIDATED is set, the status is the code the
// validation order gives (k + n for a bad weight k, 2n + k for a bad
// standard deviation k, 10 n for a sum outside its bounds, saturated at
// INT32_MIN for a negative count), and a failed validation changes
// nothing; after a validation that passed, MIXTURE_VALIDATED is set, and in
// quantile mode the components are a permutation of the given ones (the
// three arrays permuted together) in ascending order of mean (where no mean
// is NaN), in distribution mode they are unchanged. Distribution mode: the
// status is 0 or 1; 1 leaves the missing value in the three results, 0 log
// tails at most 0 and, for a finite point, finite means and valid
// components, none of the three NaN. Quantile mode: the status is 0 or 1, 1
// for p outside (0, 1) and for no components; on 0 the point is finite and
// its log tail (ln F, or ln(1 - F) in the upper-tail mode) within 1e-5 of
// the target ln p (or ln(1 - p)), or no double meets that stopping test and
// the point is next to the root: the log tails at the point and its two
// neighbours straddle the target and none lies within 1e-5 of it. Where
// the call validated moderate components (means and deviations at most 1e3
// in magnitude, deviations 0 or at least 1e-12) and
// 1e-300 <= p <= 1 - 1e-15, status 1 means that no double meets the test.
//
// The call runs under the strict control word 0x1372, as a strict host runs
// the module: an x87 exception raises SIGFPE, which libFuzzer reports as a
// crash. The control word is 0x1372 afterwards.
#include "normal/normal_mixture.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

#include "fuzz/fuzz_input.hpp"
#include "host/host.hpp"

namespace {

using namespace vorlanx;

constexpr int kMaxComponents = 32;
constexpr double kWeightSumLow = 0.9999999999999989;
constexpr double kWeightSumHigh = 1.000000000000001;
constexpr double kSearchTolerance = 1e-5;

NormalMixture given;  // the record before the call, for the report
std::vector<double> given_w, given_mu, given_sigma;

void describe() {
  std::fprintf(stderr, "flags %d options %d mode %d point %.17g probability %.17g n %d\n",
               given.flags, given.options, given.search_mode, given.point, given.probability,
               given.component_count);
  for (size_t k = 0; k < given_w.size(); ++k)
    std::fprintf(stderr, "  w %.17g mu %.17g sigma %.17g\n", given_w[k], given_mu[k],
                 given_sigma[k]);
}

// The validation code for the given components (0: passes); the counts
// here are small or not above 0, and a negative count's 10 n saturates at
// INT32_MIN.
int32_t validation_code(int32_t n) {
  double sum = 0;
  for (int32_t k = 0; k < n; ++k) {
    const double w = given_w[k];
    if (!(w > 0 && w <= 1.0)) return k + n;
    sum += w;
    if (sum > kWeightSumHigh) return 10 * n;
    if (!(given_sigma[k] >= 0)) return 2 * n + k;
  }
  if (sum < kWeightSumLow || sum > kWeightSumHigh)
    return static_cast<int32_t>(std::max<int64_t>(10 * int64_t{n}, INT32_MIN));
  return 0;
}

using Component = std::tuple<uint64_t, uint64_t, uint64_t>;  // mean, sd, weight bits

std::vector<Component> components(const double* w, const double* mu, const double* sigma,
                                  int32_t n) {
  std::vector<Component> c;
  for (int32_t k = 0; k < n; ++k)
    c.emplace_back(fuzz::bits_of(mu[k]), fuzz::bits_of(sigma[k]), fuzz::bits_of(w[k]));
  return c;
}

bool is_missing(double x) { return fuzz::bits_of(x) == qexhost::kMissingValueBits; }

// normal_mixture under the strict control word, through the host.
int32_t run_strictly(NormalMixture* record) {
  struct Call {
    NormalMixture* record;
    int32_t status;
  } call{record, -1};
  uint16_t control_word_after = 0;
  const bool returned = fuzz::attached_host().run_strictly(
      [](void* data) {
        Call& c = *static_cast<Call*>(data);
        c.status = normal_mixture(c.record);
      },
      &call, &control_word_after);
  FUZZ_CHECK(returned);  // no call of the math-error service
  FUZZ_CHECK(control_word_after == qexhost::kEvaluationControlWord);
  return call.status;
}

bool moderate(const double* w, const double* mu, const double* sigma, int32_t n) {
  for (int32_t k = 0; k < n; ++k) {
    if (!(std::fabs(mu[k]) <= 1e3)) return false;
    if (!(sigma[k] == 0 || (sigma[k] >= 1e-12 && sigma[k] <= 1e3))) return false;
    if (!(w[k] > 0)) return false;
  }
  return true;
}

// The log tail the search drives to its target, at x.
double log_tail_at(const NormalMixture& r, double x) {
  NormalMixture m = r;
  m.options = 0;
  m.flags |= MIXTURE_VALIDATED;
  m.point = x;
  normal_mixture(&m);
  return r.search_mode == MODE_UPPER_TAIL ? m.log_upper : m.log_lower;
}

// No double at or beside the point meets the stopping test, and the target
// lies between their values.
bool no_double_meets_the_test(const NormalMixture& r) {
  const double x = r.point, t = r.target;
  const double values[] = {log_tail_at(r, std::nextafter(x, -INFINITY)), log_tail_at(r, x),
                           log_tail_at(r, std::nextafter(x, INFINITY))};
  for (double v : values)
    if (std::fabs(v - t) < kSearchTolerance) return false;
  return (values[0] - t) * (values[1] - t) <= 0 || (values[1] - t) * (values[2] - t) <= 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::attached_host();
  fuzz::describe_input = describe;
  fuzz::Input input(data, size);
  auto word = [&input] { return static_cast<int32_t>(input.u16() | uint32_t{input.u16()} << 16); };
  const bool normalise = input.byte() & 1;
  NormalMixture m{};
  m.flags = word();
  m.options = word();
  m.search_mode = word();
  const uint8_t count_byte = input.byte();
  const int32_t count_word = word();
  const int32_t n = count_word <= 0 ? count_word : count_byte % (kMaxComponents + 1);
  m.component_count = n;
  m.point = input.number();
  m.target = input.number();
  m.probability = input.number();

  const int32_t size_n = n > 0 ? n : 0;
  given_w.assign(size_n, 0);
  given_mu.assign(size_n, 0);
  given_sigma.assign(size_n, 0);
  for (int32_t k = 0; k < size_n; ++k) {
    given_w[k] = input.number();
    given_mu[k] = input.number();
    given_sigma[k] = input.number();
  }
  if (normalise) {
    double total = 0;
    for (double w : given_w) total += std::fabs(w);
    for (double& w : given_w) w = std::fabs(w) / total;
  }
  std::unique_ptr<double[]> w, mu, sigma;
  if (size_n > 0) {
    w.reset(new double[size_n]);
    mu.reset(new double[size_n]);
    sigma.reset(new double[size_n]);
    std::copy(given_w.begin(), given_w.end(), w.get());
    std::copy(given_mu.begin(), given_mu.end(), mu.get());
    std::copy(given_sigma.begin(), given_sigma.end(), sigma.get());
  }
  m.weights = w.get();
  m.means = mu.get();
  m.sds = sigma.get();
  given = m;
  auto record = std::make_unique<NormalMixture>(m);

  const int32_t status = run_strictly(record.get());
  const NormalMixture& r = *record;
  const std::vector<Component> before =
      components(given_w.data(), given_mu.data(), given_sigma.data(), size_n);
  const std::vector<Component> after = components(w.get(), mu.get(), sigma.get(), size_n);
  const bool quantile = m.options & MIXTURE_QUANTILE;

  if (!(m.flags & MIXTURE_VALIDATED)) {
    const int32_t code = validation_code(n);
    if (code != 0) {
      FUZZ_CHECK(status == code);
      FUZZ_CHECK(std::memcmp(&r, &m, sizeof m) == 0);
      FUZZ_CHECK(after == before);
      return 0;
    }
    // A count of 0 passes validation without being marked.
    FUZZ_CHECK(r.flags == (n == 0 ? m.flags : m.flags | MIXTURE_VALIDATED));
    if (quantile) {
      std::vector<Component> sorted_before = before, sorted_after = after;
      std::sort(sorted_before.begin(), sorted_before.end());
      std::sort(sorted_after.begin(), sorted_after.end());
      FUZZ_CHECK(sorted_after == sorted_before);
      if (std::none_of(mu.get(), mu.get() + size_n, [](double v) { return std::isnan(v); }))
        FUZZ_CHECK(std::is_sorted(mu.get(), mu.get() + size_n));
    }
  }
  if (!quantile || (m.flags & MIXTURE_VALIDATED)) FUZZ_CHECK(after == before);

  FUZZ_CHECK(status == 0 || status == 1);
  if (!quantile) {
    if (status == 1) {
      FUZZ_CHECK(is_missing(r.log_lower) && is_missing(r.log_upper) && is_missing(r.log_density));
      return 0;
    }
    FUZZ_CHECK(!(r.log_lower > 0) && !(r.log_upper > 0));
    // Components marked as validated by the caller are taken as they are.
    const bool finite_inputs =
        std::isfinite(m.point) && validation_code(n) == 0 &&
        std::all_of(mu.get(), mu.get() + size_n, [](double v) { return std::isfinite(v); });
    if (finite_inputs) {
      FUZZ_CHECK(!std::isnan(r.log_lower) && !std::isnan(r.log_upper));
      FUZZ_CHECK(!std::isnan(r.log_density));
    }
    return 0;
  }
  const double p = m.probability;
  if (!(p > 0 && p < 1) || n <= 0) FUZZ_CHECK(status == 1);
  if (status == 1 && !(m.flags & MIXTURE_VALIDATED) && n > 0 && p >= 1e-300 && p <= 1 - 1e-15 &&
      moderate(w.get(), mu.get(), sigma.get(), n)) {
    FUZZ_CHECK(no_double_meets_the_test(r));
  }
  if (status == 0) {
    // The point meets the stopping test, or no double does and it is one of
    // the two next to the root.
    FUZZ_CHECK(std::isfinite(r.point));
    if (r.search_mode == MODE_UPPER_TAIL) {
      FUZZ_CHECK(r.target == std::log1p(-p) || std::fabs(r.target - std::log1p(-p)) < 1e-15);
      FUZZ_CHECK(std::fabs(r.log_upper - r.target) < kSearchTolerance ||
                 no_double_meets_the_test(r));
    } else {
      FUZZ_CHECK(r.search_mode == MODE_LOWER_TAIL || r.search_mode == MODE_BRACKETED);
      FUZZ_CHECK(std::fabs(r.target - std::log(p)) <= 1e-15 * std::fabs(std::log(p)));
      FUZZ_CHECK(std::fabs(r.log_lower - r.target) < kSearchTolerance ||
                 no_double_meets_the_test(r));
    }
  }
  return 0;
}
