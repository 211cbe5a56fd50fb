// A sampling plan's probabilities at p (plan/acceptance.hpp): Pa1 from one
// incomplete_beta call, and one pass over the first sample's defective
// counts j for Pa2 and the sums the measures take from the same terms. The
// pass runs from the largest count down, the first term b(n1, j) directly,
// every later one by the ratio b(j) = (1 - p)(j + 1) / (p (n1 - j)) b(j + 1);
// with a wide first sample most terms add nothing, and the pass covers only
// the counts that do: it starts at the largest count whose term is at least
// 2^-80 of the largest term in the range and a normal double, and stops
// below the mode once the rest is negligible. Over a short range with a
// normal first term it starts at its largest count.
#include "plan/acceptance.hpp"

#include "kernels/constants.hpp"
#include "kernels/exponential.hpp"
#include "kernels/incomplete_beta.hpp"
#include "kernels/log_gamma.hpp"
#include "kernels/log_scale.hpp"
#include "kernels/x87.hpp"

namespace vorlanx {

namespace {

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

// P(D > k) for D ~ Bin(n, p), 0 < p < 1, in *upper, with n b(n - 1, k), the
// density of I_p(k + 1, n - k), in *density: 1 and 0 for k < 0, 0 and 0 for
// k >= n, I_p(k + 1, n - k) otherwise. Returns incomplete_beta's status.
int32_t upper_tail(double k, double n, SharedLogs* shared, double* upper, double* density) {
  *density = 0.0;
  if (k < 0.0) {
    *upper = 1.0;
    return 0;
  }
  if (k >= n) {
    *upper = 0.0;
    return 0;
  }
  return incomplete_beta(shared->point, k + 1.0, n - k, &shared->corrections, upper, density);
}

// A term of Pa2 is left out where it and all beyond it add less than
// 2^-80 of the sum: far below what a double can hold.
constexpr double kNegligible = 0x1p-80;
constexpr double kLogNegligible = -55.45177444479562;  // ln 2^-80
// Over at most this many counts the search for a later start costs more
// than it can save, unless the first term is subnormal.
constexpr double kShortRange = 32.0;

// The pass over the first-sample counts j from c1 + 1 to min(r1 - 1, n1)
// (counts above n1 have probability 0) at one p, 0 < p < 1.
class CountPass {
 public:
  CountPass(const SamplingPlan& plan, double p, SharedLogs* shared)
      : plan_(plan),
        p_(p),
        shared_(shared),
        lowest_(plan.c1 + 1.0),
        highest_(plan.r1 - 1.0 < plan.n1 ? plan.r1 - 1.0 : plan.n1) {}

  double highest() const { return highest_; }

  // Pa2 in *pa2; each count's term b(n1, j) with its tail P(D2 > c2 - j)
  // and density (upper_tail) goes to gather.add(j, term, upper, density),
  // and the count below the last one summed to gather.finish(j). Returns
  // the first failing status of incomplete_beta, or 0. Where the range is
  // empty or every term subnormal, Pa2 = 0 and gather sees nothing.
  template <class Gather>
  int32_t sum(double* pa2, Gather* gather) {
    *pa2 = 0.0;
    if (highest_ < lowest_) return 0;
    double start = highest_;
    long double log_first;
    if (!start_of_sum(&start, &log_first)) return 0;  // every term subnormal
    return sum_from(start, log_first, pa2, gather);
  }

  // P(D2 > c2 - j) and its density for count j (upper_tail).
  int32_t count_tail(double j, double* upper, double* density) {
    return upper_tail(plan_.c2 - j, plan_.n2, shared_, upper, density);
  }

 private:
  // ln b(n1, j) = ln C(n1, j) + j ln p + (n1 - j) ln(1 - p), in extended
  // precision.
  long double log_term(double j) {
    const double n = plan_.n1;
    return ((j * shared_->point.log_x + (n - j) * shared_->log_q) - log_gamma(j + 1.0)) -
           log_gamma(n + 1.0 - j) + log_gamma(n + 1.0, &shared_->corrections);
  }

  // The last count from `low` up to `high` (exclusive) whose term reaches
  // log_least, by bisection: from the peak up the terms fall. term(low)
  // reaches log_least and term(high) does not; *count and *log_count give
  // the count found and the log of its term.
  void last_count_reaching(double low, long double log_low, double high, long double log_least,
                           double* count, long double* log_count) {
    while (high - low > 1.0) {
      const double middle = static_cast<double>(floor_extended((low + high) * 0.5L));
      const long double log_middle = log_term(middle);
      if (log_middle < log_least) {
        high = middle;
      } else {
        low = middle;
        log_low = log_middle;
      }
    }
    *count = low;
    *log_count = log_low;
  }

  // The count where the sum starts, *start (on entry the largest count of
  // the range), and the log of its term, *log_first: where the largest
  // count's term is subnormal or the range is long, the largest count
  // whose term is at least 2^-80 of the largest term in the range (at the
  // mode, or the end of the range nearer it) and a normal double, so that
  // the ratio starts from a full-precision term. The second-sample factor
  // falls as j grows, so the terms left out above add at most 2^-80 /
  // (1 - ratio) of Pa2, the ratio taken just above the start, and as much
  // of the largest term to the other sums. False where every term is
  // subnormal.
  bool start_of_sum(double* start, long double* log_first) {
    *log_first = log_term(*start);
    if (!(*log_first < kLogSmallestNormal || *start - lowest_ > kShortRange)) return true;
    double peak = static_cast<double>(floor_extended((plan_.n1 + 1.0L) * p_));
    if (peak > *start) peak = *start;
    if (peak < lowest_) peak = lowest_;
    const long double log_peak = log_term(peak);
    if (log_peak < kLogSmallestNormal) return false;
    long double log_least = log_peak + kLogNegligible;
    if (log_least < kLogSmallestNormal) log_least = kLogSmallestNormal;
    if (*log_first < log_least)
      last_count_reaching(peak, log_peak, *start, log_least, start, log_first);
    return true;
  }

  // The sum of Pa2 from the count `start`, whose term is e^log_first, down
  // to the lowest count. Below the mode (ratio < 1) the ratios fall with j,
  // so term / (1 - ratio) bounds the term and all below it together: the
  // sum stops where that is under 2^-80 of the sum so far, or where the
  // term is subnormal (times a ratio near 1 a subnormal term rounds back to
  // itself, and the walk would go on for half of n1).
  template <class Gather>
  int32_t sum_from(double start, long double log_first, double* pa2, Gather* gather) {
    const double p = p_;
    const double n1 = plan_.n1;
    double sum = 0.0;
    double term = 0.0;
    double j = start;
    for (; j >= lowest_; j -= 1.0) {
      if (j == start) {
        term = j == n1 ? static_cast<double>(power(p, n1))
                       : static_cast<double>(exponential(static_cast<double>(log_first)));
      } else {
        const double ratio = ((1.0 - p) * (j + 1.0)) / (p * (n1 - j));  // b(j) / b(j + 1)
        term = ratio * term;
        if (ratio < 1.0 && (term < kSmallestNormal || term < kNegligible * sum * (1.0 - ratio)))
          break;
      }
      double upper, density;
      const int32_t status = count_tail(j, &upper, &density);
      if (status != 0) return status;
      sum = (1.0 - upper) * term + sum;
      gather->add(j, term, upper, density);
    }
    *pa2 = sum;
    return gather->finish(j, this);
  }

  const SamplingPlan& plan_;
  const double p_;
  SharedLogs* const shared_;
  const double lowest_, highest_;
};

// ZELD takes Pa2 alone from the pass.
struct PaTwoOnly {
  void add(double, double, double, double) {}
  int32_t finish(double, CountPass*) { return 0; }
};

// The report's sums over the counts (PlanProbabilities). The curtailed term
// of count j, with k = c2 - j >= 0, is
//   n2 P(D2 <= k) + ((k + 1) / p) P(D' >= k + 2)
//     = n2 P(D2 <= k) + p n2 b(n2 - 1, k) + ((k + 1) / p) P(D2 > k + 1),
// since D' = D2 + a Bernoulli(p) item and b(n2, k + 1) = p n2 b(n2 - 1, k)
// / (k + 1): two sums of positive terms, with the tail P(D2 > k + 1) of the
// next count down (the one just below the last summed at the end).
class MeasureSums {
 public:
  MeasureSums(const SamplingPlan& plan, double p) : plan_(plan), p_(p) {}

  void add(double j, double term, double upper, double density) {
    const double p = p_;
    second_sample += term;
    rejected += term * upper;
    // b'(j) P(D2 <= k) - b(j) n2 b(n2 - 1, k), b(j) / p formed first so
    // that nothing overflows for a tiny p.
    pa2_slope += (term / p) * ((j - plan_.n1 * p) / (1.0 - p)) * (1.0 - upper) - term * density;
    curtailed += pending_ * (upper / p);
    const double k = plan_.c2 - j;
    if (k < 0.0) return;
    curtailed += term * (plan_.n2 * (1.0 - upper) + p * density);
    pending_ = term * (k + 1.0);
  }

  int32_t finish(double j, CountPass* pass) {
    if (pending_ == 0.0) return 0;
    double upper, density;
    const int32_t status = pass->count_tail(j, &upper, &density);
    if (status != 0) return status;
    curtailed += pending_ * (upper / p_);
    return 0;
  }

  double second_sample = 0, rejected = 0, curtailed = 0, pa2_slope = 0;

 private:
  const SamplingPlan& plan_;
  const double p_;
  double pending_ = 0;  // b(j) (k + 1) of the last count, waiting for the next tail
};

// The values at p = 1: every item defective, D1 = n1 and D2 = n2.
PlanProbabilities certain_defectives(const SamplingPlan& plan) {
  PlanProbabilities out;
  const bool taken = plan.c1 < plan.n1 && plan.n1 < plan.r1;
  out.pa1 = plan.c1 >= plan.n1 ? 1.0 : 0.0;
  out.second_sample = taken ? 1.0 : 0.0;
  out.pa2 = taken && plan.n1 + plan.n2 <= plan.c2 ? 1.0 : 0.0;
  out.rejection = 1.0 - out.pa1 - out.pa2;
  // Inspection stops at item k + 1 of the second sample, k = c2 - n1.
  const double k = plan.c2 - plan.n1;
  if (taken && k >= 0.0) out.curtailed_second = k + 1.0 < plan.n2 ? k + 1.0 : plan.n2;
  return out;
}

}  // namespace

SumsDomain zeld_sums_domain(const SamplingPlan& plan) {
  if (plan.c1 >= plan.n1) return SumsDomain::kC1NotBelowN1;
  if (plan.r1 - 1.0 > plan.c2) return SumsDomain::kR1AboveC2;
  if (plan.c2 - plan.c1 - 1.0 >= plan.n2) return SumsDomain::kC2BeyondSecondSample;
  const double highest = plan.r1 - 1.0 < plan.n1 ? plan.r1 - 1.0 : plan.n1;
  if (plan.c2 - plan.c1 > kBetaParameterLimit ||
      plan.n2 - (plan.c2 - highest) > kBetaParameterLimit)
    return SumsDomain::kShapeAboveLimit;
  return SumsDomain::kApply;
}

bool zeld_acceptance(const SamplingPlan& plan, double p, double* pa1, double* pa2) {
  *pa1 = 0.0;
  *pa2 = 0.0;
  if (p == 0.0) {
    *pa1 = 1.0;
    return true;
  }
  if (!(p < 1.0)) return true;
  if (zeld_sums_domain(plan) != SumsDomain::kApply) return false;
  SharedLogs shared = shared_logs(p);
  double upper, density;
  if (upper_tail(plan.c1, plan.n1, &shared, &upper, &density) != 0) return false;
  *pa1 = 1.0 - upper;
  CountPass pass(plan, p, &shared);
  PaTwoOnly none;
  return pass.sum(pa2, &none) == 0;
}

int32_t plan_probabilities(const SamplingPlan& plan, double p, PlanProbabilities* out) {
  *out = PlanProbabilities();
  if (p == 0.0) {
    out->pa1 = 1.0;
    return 0;
  }
  if (!(p < 1.0)) {
    *out = certain_defectives(plan);
    return 0;
  }
  SharedLogs shared = shared_logs(p);
  double first_upper, density;
  int32_t status = upper_tail(plan.c1, plan.n1, &shared, &first_upper, &density);
  if (status != 0) return status;
  out->pa1 = 1.0 - first_upper;
  out->pa1_slope = -density;
  // P(D1 >= r1): the tail of Pa1's call where r1 = c1 + 1.
  double beyond_first = first_upper;
  if (plan.r1 > plan.c1 + 1.0) {
    status = upper_tail(plan.r1 - 1.0, plan.n1, &shared, &beyond_first, &density);
    if (status != 0) return status;
  }
  CountPass pass(plan, p, &shared);
  MeasureSums sums(plan, p);
  status = pass.sum(&out->pa2, &sums);
  if (status != 0) return status;
  out->second_sample = sums.second_sample;
  out->rejection = beyond_first + sums.rejected;
  out->curtailed_second = sums.curtailed;
  out->pa2_slope = sums.pa2_slope;
  return 0;
}

double outgoing_quality(const SamplingPlan& plan, Replacement replacement, double p, double pa1,
                        double pa2) {
  const double both = plan.n1 + plan.n2;
  const double t1 = (plan.lot_size - plan.n1) * pa1;
  const double t2 = (plan.lot_size - both) * pa2;
  double aoq;
  if (replacement == Replacement::kReplaced) {
    // Each share escaping is divided by N first: p / N underflows for a
    // lot far larger than 1 / p, and t2 + t1 overflows for N near the
    // largest double.
    aoq = (t2 / plan.lot_size + t1 / plan.lot_size) * p;
  } else {
    // t2 = 0 when N = n1 + n2: nothing escapes after the second sample, and
    // at p = 1 the quotient would be 0/0.
    const double second = t2 == 0.0 ? 0.0 : t2 / (plan.lot_size - both * p);
    aoq = (t1 / (plan.lot_size - plan.n1 * p) + second) * p;
  }
  // AOQ <= p (Pa1 + Pa2) <= p, but where N dwarfs the samples the
  // roundings of Pa1 and Pa2 can carry it an ulp or two above p.
  return aoq > p ? p : aoq;
}

}  // namespace vorlanx
