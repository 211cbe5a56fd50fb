#include "beta/trapezoid.hpp"

#include "kernels/constants.hpp"
#include "kernels/double_range.hpp"
#include "kernels/exponential.hpp"
#include "kernels/log_scale.hpp"
#include "kernels/x87.hpp"

namespace vorlanx {

namespace {

// Share of the tolerance that three consecutive negligible terms may carry
// (this 14-digit value, not 1/3 to full precision).
constexpr double kTailShare = 0.33333333333333;
// Bound on running sums and on the substitution variable: 2^512 (the
// double below it).
constexpr double kSumLimit = 0x1.fffffffffffffp511;
// Node count of each side of the first pass before truncation.
constexpr int32_t kFirstPassCount = 10000;
// Per-side node limit: evaluation_limit, at least 32767. Capped at 2^29 so
// that the doubling counts of the halving passes stay inside int32.
constexpr int32_t kMinEvaluationLimit = 32767;
constexpr int32_t kMaxEvaluationLimit = 536870912;
// A centre term must be at least 1 / tolerance / DBL_MAX.
// Kind 3: a centre within this relative distance of b maps to t_c = 1.
constexpr double kCentreNearUpper = kSqrtUnitRoundoff;
// Rescaling factors e^d: below e^kLogSmallestNormal taken as 0; at or
// beyond e^709.782712893384 (the double range) the integration fails.
constexpr double kRescaleOverflow = 709.782712893384;

// x has reached an end point of the range (or is NaN).
bool at_end(double x, double end) { return x == end || x != x; }

// E: the estimate, or when scaled log_beta |estimate| + exponent (a zero
// estimate counts as ln 0 = kLogZero).
double level(const QuadratureWork* w) {
  if (!w->log_scaled) return w->estimate;
  if (w->estimate == 0.0) return kLogZero;
  long double log_magnitude = x87::natural_log(__builtin_fabs(w->estimate));
  return static_cast<double>(log_magnitude * w->inv_log_base + w->exponent);
}

// One weighted term w f(x) at *t into *value, then advances *t (by +factor
// in kind 1, by *factor otherwise). At the end of the range (x equal to an
// end point) the term is 0 and *t stays; endpoint_status is returned when
// the last term is still above |reference| * tolerance. 0, 1 (integrand
// failure, or *t beyond 2^512) or endpoint_status.
int32_t trapezoid_term(double* value, double* t, double factor, QuadratureWork* w) {
  double term = 0.0;
  int32_t status = 0;
  bool end_of_range = false;
  if (w->range_kind == kRangeWholeLine) {
    status = w->integrand(*t, w->user, &term);
    *t = *t + factor;
  } else if (w->range_kind == kRangeHalfLine || w->range_kind == kRangeInterval) {
    double x, weight;
    if (w->range_kind == kRangeHalfLine) {
      x = w->lower + *t;
      end_of_range = at_end(x, w->lower);
      weight = *t;
    } else {
      x = (w->lower + w->upper * *t) / (1.0 + *t);
      end_of_range = at_end(x, w->lower) || at_end(x, w->upper);
      weight = (*t / (1.0 + *t)) / (1.0 + *t);
    }
    if (!end_of_range) {
      double fx = 0.0;
      status = w->integrand(x, w->user, &fx);
      if (status == 0 && !w->overflow) term = weight * fx;
      *t = *t * factor;
    }
  } else {
    end_of_range = true;
  }
  if (end_of_range) {
    term = 0.0;
    *value = 0.0;
    if (__builtin_fabs(w->last_term) > __builtin_fabs(w->reference) * w->tolerance)
      return w->endpoint_status;
  }
  if (*t > kSumLimit || status != 0) return 1;
  w->last_term = term;
  *value = term;
  return 0;
}

// The terms of one side: t starts at t0 + t_c (kind 1) or t0 * t_c and
// advances by factor; adds up to *count + 1 terms to `sum`. With truncate
// set, stops when three consecutive terms are below tail_tolerance |sum|
// and stores their index into *count. 0, or 1 on failure (overflow set when
// the sum exceeded 2^512).
int32_t trapezoid_sweep(int32_t truncate, int32_t* count, double factor, double t0,
                        QuadratureWork* w) {
  // Magnitudes of the two previous terms; starting this large, they keep the
  // truncation test from passing before three real terms have been seen.
  double previous_1 = kSumLimit, previous_2 = kSumLimit;
  double t = w->range_kind == kRangeWholeLine ? t0 + w->centre : t0 * w->centre;
  if (*count < 0) return 0;
  for (int32_t k = 1;; ++k) {
    double term;
    if (trapezoid_term(&term, &t, factor, w) != 0 || w->overflow) return 1;
    if (w->log_scaled && w->exponent != w->sum_exponent) {
      // The integrand raised the exponent: express the sums in the new one.
      // The difference of two int32 values is exact in double.
      double d =
          -(static_cast<double>(w->exponent) - static_cast<double>(w->sum_exponent)) * w->log_base;
      double g;
      if (d <= kLogSmallestNormal) {
        g = 0.0;
      } else if (d >= kRescaleOverflow) {
        return 1;
      } else {
        g = static_cast<double>(exponential(d));
      }
      w->sum *= g;
      w->estimate *= g;
      previous_1 *= g;
      previous_2 *= g;
      w->sum_exponent = w->exponent;
    }
    w->sum += term;
    if (truncate) {
      double s = previous_1 + previous_2 + __builtin_fabs(term);
      previous_1 = previous_2;
      previous_2 = __builtin_fabs(term);
      if (s <= __builtin_fabs(w->tail_tolerance * w->sum)) {
        *count = k;
        return 0;
      }
    }
    if (__builtin_fabs(w->sum) > kSumLimit) {
      w->overflow = 1;
      return 1;
    }
    if (k > *count) return 0;
  }
}

// One side of a pass at the current step: nodes t0 +- (k - 1) * step from
// the centre (kind 1), or t0 * e^(+-(k - 1) * step) times the centre.
// direction is +1 for the right side, -1 for the left.
int32_t sweep_side(int32_t truncate, int32_t* count, double direction, QuadratureWork* w) {
  double factor, t0;
  if (w->range_kind == kRangeWholeLine) {
    factor = direction * w->step;
    t0 = direction * w->next_step;
  } else {
    factor = exponential_as_double(direction * w->step);
    t0 = exponential_as_double(direction * w->next_step);
  }
  return trapezoid_sweep(truncate, count, factor, t0, w);
}

// The first pass at step next_step: converts the centre to the substitution
// variable, evaluates the centre and both sides with truncation, and leaves
// h * sum in `estimate`. 0, or 1 on failure.
int32_t trapezoid_first_pass(QuadratureWork* w) {
  w->step = w->next_step;
  // The centre, given in x, becomes the substitution variable t_c.
  if (w->range_kind == kRangeInterval) {
    w->width = w->upper - w->lower;
    if (__builtin_fabs(w->centre - w->upper) >= __builtin_fabs(w->upper) * kCentreNearUpper) {
      w->centre = (w->centre - w->lower) / (w->upper - w->centre);
      if (!(w->centre >= 0.0)) w->centre = 1.0;
    } else {
      w->centre = 1.0;
    }
  } else if (w->range_kind == kRangeHalfLine) {
    w->centre = w->centre - w->lower;
    if (!(w->centre > 0.0)) w->centre = w->initial_step;
  }
  double t = w->centre;
  if (trapezoid_term(&w->estimate, &t, 1.0, w) != 0) return 1;
  if (w->log_scaled) w->sum_exponent = w->exponent;
  if (__builtin_fabs(w->estimate) < 1.0 / w->tolerance / kLargestDouble || w->overflow) return 1;
  double scaled_offset = w->log_scaled ? static_cast<double>(w->exponent) : 0.0;
  w->sum = 0.0;
  w->reference = 1.0 + scaled_offset;
  if (sweep_side(1, &w->right_count, 1.0, w) != 0) return 1;
  scaled_offset = w->log_scaled ? static_cast<double>(w->exponent) : 0.0;
  w->reference = w->sum + scaled_offset;
  if (w->overflow) return 1;
  if (sweep_side(1, &w->left_count, -1.0, w) != 0 || w->overflow) return 1;
  w->estimate = (w->sum + w->estimate) * w->next_step;
  scaled_offset = w->log_scaled ? static_cast<double>(w->exponent) : 0.0;
  w->reference = w->estimate + scaled_offset;
  if (w->range_kind == kRangeInterval) w->estimate = w->width * w->estimate;
  return 0;
}

// Checks the record and sets up the integration: the node limit per side
// (into *limit), the convergence threshold eps (the square root of the
// tolerance, its 3/4 power in tight mode), the counts, the tail tolerance,
// the logarithm of the scale base and the first step. False where no
// integration can succeed: a tolerance or initial step not above 0 (or
// NaN), whose nodes are none or summed with the wrong sign, and with
// scaling a base whose logarithm is not finite and nonzero.
bool prepare(QuadratureWork* w, int32_t* limit, double* eps) {
  if (!(w->tolerance > 0.0) || !(w->initial_step > 0.0)) return false;
  if (w->log_scaled && !(w->scale_base > 0.0 && w->scale_base != 1.0 && is_finite(w->scale_base)))
    return false;
  *limit = w->evaluation_limit >= kMinEvaluationLimit ? w->evaluation_limit : kMinEvaluationLimit;
  if (*limit > kMaxEvaluationLimit) *limit = kMaxEvaluationLimit;
  w->estimate = 0.0;
  w->left_count = w->right_count = kFirstPassCount;
  w->tail_tolerance = w->tolerance * kTailShare;
  *eps = static_cast<double>(x87::square_root(w->tolerance));
  if (w->tight_mode == kTightMode) *eps = static_cast<double>(*eps * x87::square_root(*eps));
  if (w->log_scaled) {
    w->log_base = static_cast<double>(x87::natural_log(w->scale_base));
    w->inv_log_base = 1.0 / w->log_base;
  }
  w->next_step = w->initial_step;
  return true;
}

// Whether a halving that changed the level by `change` to `current` meets
// the record's test: mixed, a change below eps |current| or the tolerance,
// whichever is larger; relative, below eps |current| (or, scaled with the
// absolute test, a level below the tolerance); any other kind never.
bool halving_converged(const QuadratureWork* w, double eps, double change, double current) {
  if (w->test_kind == kTestMixed) {
    double bound = eps * __builtin_fabs(current);
    return change < (bound > w->tolerance ? bound : w->tolerance);
  }
  if (w->test_kind == kTestRelative) {
    return change < eps * __builtin_fabs(current) ||
           (w->log_scaled && w->absolute_test && __builtin_fabs(current) < w->tolerance);
  }
  return false;
}

}  // namespace

int32_t trapezoid_integrate(QuadratureWork* w, double* result) {
  int32_t limit;
  double eps;
  if (!prepare(w, &limit, &eps)) return 1;
  if (trapezoid_first_pass(w) != 0) return 1;
  w->next_step = w->step * 0.5;
  w->halvings = 0;
  int32_t left = w->left_count, right = w->right_count;
  double previous = level(w);
  for (;;) {
    ++w->halvings;
    if (w->halvings > w->max_halvings || w->overflow) return 1;
    // The midpoints of the current nodes, over the same span.
    w->sum = 0.0;
    if (sweep_side(0, &right, 1.0, w) != 0 || w->overflow) return 1;
    if (sweep_side(0, &left, -1.0, w) != 0 || w->overflow) return 1;
    w->sum = w->sum * w->step;
    if (w->range_kind == kRangeInterval) w->sum = w->sum * w->width;
    w->estimate = (w->sum + w->estimate) * 0.5;
    double current = level(w);
    w->step = w->next_step;
    w->next_step = w->next_step * 0.5;
    right = 2 * right;
    left = 2 * left;
    if (w->left_count > limit || w->right_count > limit) return 1;
    w->left_count += left;
    w->right_count += right;
    double change = __builtin_fabs(previous - current);
    w->relative_change = current == 0.0 ? kSumLimit : change / __builtin_fabs(current);
    if (halving_converged(w, eps, change, current)) {
      *result = w->estimate;
      return 0;
    }
    previous = current;
  }
}

}  // namespace vorlanx
