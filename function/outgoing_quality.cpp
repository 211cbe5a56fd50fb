// ZELD: the average outgoing quality (AOQ) of a double-sampling plan under
// rectifying inspection. Take n1 items with d1 defectives: accept if
// d1 <= c1, reject if d1 >= r1, otherwise take n2 more with d2 defectives and
// accept if d1 + d2 <= c2. Rejected lots are screened. With D ~ Bin(n, p),
//   Pa1 = P(D1 <= c1) = 1 - I_p(c1 + 1, n1 - c1)
//   Pa2 = sum over c1 < j < r1 of b(n1, j) P(D2 <= c2 - j)
//   AOQ = p (t1 + t2) / N                             (defectives replaced)
//   AOQ = p (t1 / (N - n1 p) + t2 / (N - (n1 + n2) p)) (not replaced)
// with t1 = (N - n1) Pa1, t2 = (N - n1 - n2) Pa2.
#include "function/outgoing_quality.hpp"

#include "kernels/constants.hpp"
#include "kernels/exponential.hpp"
#include "kernels/incomplete_beta.hpp"
#include "kernels/log_gamma.hpp"
#include "kernels/log_scale.hpp"
#include "kernels/x87.hpp"
#include "module/host_services.hpp"

namespace vorlanx {

namespace {

// Argument numbers.
enum Argument { kOption = 0, kLotSize, kC1, kR1, kC2, kN1, kN2, kFraction };
constexpr int kFirstNumber = kLotSize;
constexpr int kLastRounded = kN2;

enum class Replacement { kReplaced, kNotReplaced };

// The exponent field of a double within its high 32 bits: all ones for an
// infinity or a NaN.
constexpr uint32_t kHighExponentField = static_cast<uint32_t>(kDoubleExponentMask >> 32);

struct Plan {
  double lot_size, c1, r1, c2, n1, n2, p;
};

int32_t flag(ArgumentBlock* block, int argument) {
  block->arguments[argument].flags |= kArgumentErrorFlag;
  return STATUS_BAD_ARGUMENT;
}

// Decodes the option text: false when it names neither form.
bool decode_option(const CountedText* option, Replacement* replacement) {
  const uint16_t length = option->length;
  char* text = option->characters;
  host_upcase(text, length);
  switch (length) {
    case 5:
      *replacement = Replacement::kNotReplaced;
      return compare_blank_padded(text, 5, "NOREP", 5) == 0;
    case 3:
      *replacement = Replacement::kReplaced;
      return compare_blank_padded(text, 3, "REP", 3) == 0;
    case 1:
      if (compare_blank_padded(text, 1, "N", 1) == 0) {
        *replacement = Replacement::kNotReplaced;
        return true;
      }
      *replacement = Replacement::kReplaced;
      return compare_blank_padded(text, 1, "R", 1) == 0;
    default:
      return false;
  }
}

// What the terms and the tails of one evaluation at 0 < p < 1 share, each
// formed once: incomplete_beta's point p (ln p and log_one_plus(-p)), the
// plain logarithm ln(1 - p), and the Stirling correction of the last n + 1
// (that of n1 + 1 for Pa1 and the first-sample terms, of n2 + 1 for every
// second-sample tail).
struct SharedLogs {
  BetaPoint point;
  long double log_q;
  StirlingMemo corrections;
};

SharedLogs shared_logs(double p) {
  SharedLogs shared{beta_point(p), 0.0L, {}};
  // Above its series bound log_one_plus(-p) is the plain logarithm of
  // 1 + (-p) = 1 - p, bit for bit; at and below it the series differs.
  shared.log_q =
      p > kLogOnePlusSeriesBound ? shared.point.log_one_minus_x : x87::natural_log(1.0L - p);
  return shared;
}

// ln b(n, j) = ln C(n, j) + j ln p + (n - j) ln(1 - p), in extended precision.
long double log_binomial_term(double n, double j, SharedLogs* shared) {
  return ((j * shared->point.log_x + (n - j) * shared->log_q) - log_gamma(j + 1.0)) -
         log_gamma(n + 1.0 - j) + log_gamma(n + 1.0, &shared->corrections);
}

// P(D <= k) for D ~ Bin(n, p), 0 <= k < n; false when incomplete_beta fails.
bool binomial_cdf(double k, double n, SharedLogs* shared, double* value) {
  double tail, density;
  if (incomplete_beta(shared->point, k + 1.0, n - k, &shared->corrections, &tail, &density) != 0)
    return false;
  *value = 1.0 - tail;
  return true;
}

// A term of Pa2 is left out where it and all beyond it add less than
// 2^-80 of the sum: far below what a double can hold.
constexpr double kNegligible = 0x1p-80;
constexpr double kLogNegligible = -55.45177444479562;  // ln 2^-80
// Over at most this many counts the search for a later start costs more
// than it can save, unless the first term is subnormal.
constexpr double kShortRange = 32.0;

// The sum of Pa2 over the first-sample counts j from c1 + 1 to r1 - 1 (counts
// above n1 have probability 0) runs from the largest count down: the first
// term b(n1, j) directly, every later one by the ratio
// b(j) = (1 - p)(j + 1) / (p (n1 - j)) b(j + 1). With a wide first sample
// most terms add nothing, and the sum covers only the counts that do: it
// starts at the largest count whose term is at least 2^-80 of the largest
// term in the range and a normal double (start_of_sum), and stops below the
// mode once the rest is negligible (sum_from). Over a short range with a
// normal first term it starts at its largest count.

// The last count from `low` up to `high` (exclusive) whose term reaches
// log_least, by bisection: from the peak up the terms fall. term(low)
// reaches log_least and term(high) does not; *count and *log_term give the
// count found and the log of its term.
void last_count_reaching(double n1, double low, long double log_low, double high,
                         long double log_least, SharedLogs* shared, double* count,
                         long double* log_term) {
  while (high - low > 1.0) {
    const double middle = static_cast<double>(floor_extended((low + high) * 0.5L));
    const long double log_middle = log_binomial_term(n1, middle, shared);
    if (log_middle < log_least) {
      high = middle;
    } else {
      low = middle;
      log_low = log_middle;
    }
  }
  *count = low;
  *log_term = log_low;
}

// The count where the sum starts, *highest (on entry the largest count of
// the range), and the log of its term, *log_first: where the largest count's
// term is subnormal or the range is long, the largest count whose term is at
// least 2^-80 of the largest term in the range (at the mode, or the end of
// the range nearer it) and a normal double, so that the ratio starts from a
// full-precision term. The second-sample factor falls as j grows, so the
// terms left out above add at most 2^-80 / (1 - ratio) of the sum, the ratio
// taken just above the start. False where every term is subnormal (Pa2 = 0).
bool start_of_sum(double n1, double p, double lowest, SharedLogs* shared, double* highest,
                  long double* log_first) {
  *log_first = log_binomial_term(n1, *highest, shared);
  if (!(*log_first < kLogSmallestNormal || *highest - lowest > kShortRange)) return true;
  double peak = static_cast<double>(floor_extended((n1 + 1.0L) * p));
  if (peak > *highest) peak = *highest;
  if (peak < lowest) peak = lowest;
  const long double log_peak = log_binomial_term(n1, peak, shared);
  if (log_peak < kLogSmallestNormal) return false;
  long double log_least = log_peak + kLogNegligible;
  if (log_least < kLogSmallestNormal) log_least = kLogSmallestNormal;
  if (*log_first < log_least)
    last_count_reaching(n1, peak, log_peak, *highest, log_least, shared, highest, log_first);
  return true;
}

// The sum of Pa2 from the count `highest`, whose term is e^log_first, down
// to `lowest`. Below the mode (ratio < 1) the ratios fall with j, so
// term / (1 - ratio) bounds the term and all below it together: the sum
// stops where that is under 2^-80 of the sum so far, or where the term is
// subnormal (times a ratio near 1 a subnormal term rounds back to itself,
// and the walk would go on for half of n1). False where incomplete_beta
// fails.
bool sum_from(const Plan& plan, SharedLogs* shared, double highest, long double log_first,
              double lowest, double* pa2) {
  const double p = plan.p;
  const double n1 = plan.n1;
  double sum = 0.0;
  double term = 0.0;
  for (double j = highest; j >= lowest; j -= 1.0) {
    if (j == highest) {
      term = j == n1 ? static_cast<double>(power(p, n1))
                     : static_cast<double>(exponential(static_cast<double>(log_first)));
    } else {
      const double ratio = ((1.0 - p) * (j + 1.0)) / (p * (n1 - j));  // b(j) / b(j + 1)
      term = ratio * term;
      if (ratio < 1.0 && (term < kSmallestNormal || term < kNegligible * sum * (1.0 - ratio)))
        break;
    }
    double accept;
    if (!binomial_cdf(plan.c2 - j, plan.n2, shared, &accept)) return false;
    sum = accept * term + sum;
  }
  *pa2 = sum;
  return true;
}

// Pa2 for 0 < p < 1 and c1 < n1 (where c1 >= n1, Pa1 has failed already, so
// the range of counts is never empty); false where incomplete_beta fails or
// would fail.
bool second_sample_acceptance(const Plan& plan, SharedLogs* shared, double* pa2) {
  const double n1 = plan.n1;
  const double lowest = plan.c1 + 1.0;
  // The arguments of the second-sample calls leave incomplete_beta's domain
  // exactly where a sum over every count from r1 - 1 down would: a = c2 - j + 1
  // at the largest count and b = n2 - (c2 - j) at the smallest.
  if (plan.r1 - 1.0 > plan.c2) return false;
  if (plan.c2 - plan.c1 - 1.0 >= plan.n2) return false;
  double highest = plan.r1 - 1.0 < n1 ? plan.r1 - 1.0 : n1;
  if (plan.c2 - plan.c1 > kBetaParameterLimit ||
      plan.n2 - (plan.c2 - highest) > kBetaParameterLimit)
    return false;
  long double log_first;
  if (!start_of_sum(n1, plan.p, lowest, shared, &highest, &log_first)) {
    *pa2 = 0.0;  // every term subnormal
    return true;
  }
  return sum_from(plan, shared, highest, log_first, lowest, pa2);
}

// The AOQ of a validated plan; false where a kernel fails.
bool average_outgoing_quality(const Plan& plan, Replacement replacement, double* aoq) {
  const double p = plan.p;
  double pa1 = 0.0, pa2 = 0.0;
  if (p == 0.0) {
    pa1 = 1.0;
  } else if (p < 1.0) {
    SharedLogs shared = shared_logs(p);
    if (!binomial_cdf(plan.c1, plan.n1, &shared, &pa1)) return false;
    if (!second_sample_acceptance(plan, &shared, &pa2)) return false;
  }
  const double both = plan.n1 + plan.n2;
  const double t1 = (plan.lot_size - plan.n1) * pa1;
  const double t2 = (plan.lot_size - both) * pa2;
  if (replacement == Replacement::kReplaced) {
    // Each share escaping is divided by N first: p / N underflows for a
    // lot far larger than 1 / p, and t2 + t1 overflows for N near the
    // largest double.
    *aoq = (t2 / plan.lot_size + t1 / plan.lot_size) * p;
  } else {
    // t2 = 0 when N = n1 + n2: nothing escapes after the second sample, and
    // at p = 1 the quotient would be 0/0.
    const double second = t2 == 0.0 ? 0.0 : t2 / (plan.lot_size - both * p);
    *aoq = (t1 / (plan.lot_size - plan.n1 * p) + second) * p;
  }
  // AOQ <= p (Pa1 + Pa2) <= p, but where N dwarfs the samples the
  // roundings of Pa1 and Pa2 can carry it an ulp or two above p.
  if (*aoq > p) *aoq = p;
  return true;
}

}  // namespace

int32_t compare_blank_padded(const char* first, int32_t first_length, const char* second,
                             int32_t second_length) {
  auto length_of = [](const char* text, int32_t length) -> int32_t {
    if (text == nullptr) return 0;
    if (length >= 0) return length;
    int32_t n = 0;
    while (text[n] != 0) ++n;
    return n;
  };
  const int32_t n1 = length_of(first, first_length);
  const int32_t n2 = length_of(second, second_length);
  const int32_t longer = n1 > n2 ? n1 : n2;
  for (int32_t i = 0; i < longer; ++i) {
    const uint8_t a = i < n1 ? static_cast<uint8_t>(first[i]) : ' ';
    const uint8_t b = i < n2 ? static_cast<uint8_t>(second[i]) : ' ';
    if (a != b) return a > b ? i + 1 : -(i + 1);
  }
  return 0;
}

int32_t outgoing_quality_eval(ArgumentBlock* block, double* result) {
  copy_missing_value(result);

  // The checks in their order: the option, each number missing or negative
  // in argument order, then the plan's consistency; where the plan passes
  // them, the binomial sums' domain (0 < p < 1). The substitute host
  // restates this order to explain a missing result (first_failure in
  // host/rejection.cpp).
  Replacement replacement;
  if (!decode_option(static_cast<const CountedText*>(block->arguments[kOption].value),
                     &replacement))
    return flag(block, kOption);

  double values[kFraction + 1];
  for (int i = kFirstNumber; i <= kFraction; ++i) {
    const double* value = static_cast<const double*>(block->arguments[i].value);
    // The exponent field from the value's high word alone, without a
    // floating-point load (a signalling NaN stays as it is): read as two
    // words and then as a double, the value went through the stack and
    // back whole, which the unit cannot forward from the two stores.
    uint32_t high_word;
    __builtin_memcpy(&high_word, reinterpret_cast<const unsigned char*>(value) + 4,
                     sizeof high_word);
    if ((high_word & kHighExponentField) == kHighExponentField) return STATUS_MISSING_RESULT;
    if (*value < 0) return flag(block, i);
    values[i] = *value;
  }
  // Whole numbers, rounded down, and from here on the strict control word:
  // loaded once, and each floor formed under it without a change of the
  // rounding field (floor_extended).
  x87::load_control_word(x87::kStrictNearest);
  for (int i = kFirstNumber; i <= kLastRounded; ++i)
    values[i] = static_cast<double>(floor_extended(values[i]));

  const Plan plan{values[kLotSize], values[kC1], values[kR1],      values[kC2],
                  values[kN1],      values[kN2], values[kFraction]};
  if (plan.n1 + plan.n2 > plan.lot_size) return flag(block, kLotSize);
  if (plan.r1 <= plan.c1 + 1.0) return flag(block, kR1);
  if (plan.c2 < plan.c1) return flag(block, kC2);
  if (plan.n1 < 1.0) return flag(block, kN1);
  if (plan.n2 < 1.0) return flag(block, kN2);
  if (plan.p > 1.0) return flag(block, kFraction);

  double aoq;
  if (!average_outgoing_quality(plan, replacement, &aoq)) return STATUS_MISSING_RESULT;
  *result = aoq;
  return STATUS_OK;
}

}  // namespace vorlanx
