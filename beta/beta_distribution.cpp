#include "beta/beta_distribution.hpp"

#include "beta/beta_log_tails.hpp"
#include "kernels/constants.hpp"
#include "kernels/exponential.hpp"
#include "kernels/incomplete_beta.hpp"
#include "kernels/x87.hpp"

namespace vorlanx {

namespace {

// Ends of the search interval: DBL_MIN * 1e15 (2.2250738585072014e-293)
// and 1 - 100 * 2^-53 (0.9999999999999889).
constexpr double kXLow = kSmallestNormal * 1e15;
constexpr double kXHigh = 1.0 - 100 * 0x1p-53;

// Stage 3, the search in the log of the side: at most 100 steps, which end
// at a change of 2^-50 in v, or a miss within 2^-50 of the log tail's
// terms; above 1/2 its points reach the largest double below 1.
constexpr int kLogSideSteps = 100;
constexpr long double kLogSideTolerance = 0x1p-50L;
constexpr double kLargestBelowOne = 1.0 - 0x1p-53;
// The miss of the smaller tail's log that the first two stages' points may
// leave.
constexpr long double kQuantileCheck = 0x1p-41L;

// Abramowitz and Stegun 26.2.22: the normal deviate of an upper tail q,
// t = sqrt(-2 ln q), y = t - (c0 + c1 t) / (1 + d1 t + d2 t^2).
constexpr double kC0 = 2.30753;
constexpr double kC1 = 0.27061;
constexpr double kD1 = 0.99229;
constexpr double kD2 = 0.04481;
// Abramowitz and Stegun 26.5.22, with 5/6 and 2/3 as written there.
constexpr double kFiveSixths = 0.8333;
constexpr double kTwoThirds = 0.6666;
// Below this the normal start value is replaced by q^(1/alpha).
constexpr double kSmallestNormalStart = 1e-9;

// Newton stage: at most 30 steps, converged when |I - q| < 1e-7 q; a
// density below 1e4 / DBL_MAX makes the step a move towards 0 or 1.
constexpr int kNewtonSteps = 30;
constexpr double kNewtonTolerance = 1e-7;
constexpr double kSmallestDensity = 5.562684646268004e-305;

// Fallback stage: excluded for shapes below 0.001 and p above
// 0.9999999894632878; walk of at most 30 unit steps, secant of at most 30
// steps converged at 1e-7 relative in u.
constexpr double kSmallestFallbackShape = 0.001;
constexpr double kLargestFallbackP = 0.9999999894632878;
constexpr int kWalkSteps = 30;
constexpr double kWalkStep = 1.0;
constexpr int kSecantSteps = 30;
constexpr double kSearchTolerance = 1e-7;
// exp(-exp(-u)) is 0 in double once exp(-u) exceeds this; capping it keeps
// the outer exponential finite for any u.
constexpr double kLargestInnerExponent = 1000.0;

// u = -ln(-ln x), the search variable of the fallback.
double search_variable(double x) {
  return static_cast<double>(-x87::natural_log(-x87::natural_log(x)));
}

// Where the quantile lies against the search interval [x_low, x_high]:
// inside (ln P(X <= x_low) <= ln p <= ln P(X <= x_high)), below x_low,
// above x_high, or unknown where the tails fail at an end.
enum class Placement { kInside, kBelow, kAbove, kUnknown };

Placement place_quantile(BetaDistribution* r) {
  r->x_low = kXLow;
  r->x = r->x_low;
  r->reflected = 0;
  if (beta_log_tails(r) != 0) return Placement::kUnknown;
  if (r->log_lower > r->log_p) return Placement::kBelow;
  r->cdf_at_x_low = static_cast<double>(exponential(r->log_lower));
  r->x_high = kXHigh;
  r->x = r->x_high;
  r->reflected = 0;
  if (beta_log_tails(r) != 0) return Placement::kUnknown;
  if (r->log_lower < r->log_p) return Placement::kAbove;
  r->cdf_at_x_high = static_cast<double>(exponential(r->log_lower));
  return Placement::kInside;
}

// Stage 3: the root in v = ln x where it lies at or below 1/2, in
// v = ln(1 - x) above, by Newton's method kept inside a bracket of v
// (bisection where a step leaves it), on the log of the tail of the
// smaller probability (ln P(X <= x) - ln p for p <= 1/2, ln P(X > x) -
// ln(1 - p) above, 1 - p exact; negated where that tail lies on the other
// side of x, so that it increases with v): towards either end the tails are
// nearly a power of x (of 1 - x), nearly straight in v, with the slope
// s f(x) / T (s = x or 1 - x, T the tail). The bracket runs from v = ln(1/2)
// to ln DBL_MIN (to ln 2^-53 above, the largest double below 1). Each
// point is a double, x = e^v or 1 - e^v, and v that of the double. From
// `start`, a point of (0, 1) (held inside the bracket). The search ends
// when a step leaves the point as it was or moves v by less than 2^-50,
// when the tail misses the target by no more than its own rounding (2^-50
// of 1 + |v| + |ln f(x)|), or when it returns to the point before (at most
// 100 steps). Where the tail is nearly x^a with a small a, its rounding
// puts the root to about that rounding over a (a relative 1e-11 at
// a = 0.01, x = 1e-300). Status 0 with the point in x, 1 where the root lies
// below DBL_MIN (no normal double), the tails fail or the steps do not
// settle. A root within 2^-53 of 1 gives 1 - 2^-53, or 1 within 2^-54 (where
// the tails, which need b = 1 there, are not taken).
int32_t search_in_log_side(BetaDistribution* r, double start) {
  r->x = 0.5;
  r->reflected = 0;
  if (beta_log_tails(r) != 0) return 1;
  const bool above = r->log_lower < r->log_p;
  const double target =
      static_cast<double>(x87::natural_log(above ? static_cast<long double>(1.0 - r->p) : r->p));
  // The point x of v, and v of that double.
  const auto point_of = [above](long double v) {
    return above ? static_cast<double>(1.0L - exponential_of_extended(v))
                 : static_cast<double>(exponential_of_extended(v));
  };
  const auto side_of = [above](double x) {
    return x87::natural_log(above ? 1.0L - x : static_cast<long double>(x));
  };
  // The bracket: the far end, where the tail must not exceed the target
  // (else the root lies beyond it: below DBL_MIN, or within 2^-53 of 1,
  // where 1 - 2^-53 or, within 2^-54, 1 is the nearest double), and 1/2.
  const double far = above ? kLargestBelowOne : kSmallestNormal;
  long double low = side_of(far);
  long double high = -static_cast<long double>(kLn2);
  r->x = far;
  r->reflected = 0;
  if (beta_log_tails(r) != 0) return 1;
  const double far_tail = above ? r->log_upper : r->log_lower;
  if (far_tail > target) {
    if (!above) return 1;
    // Newton's estimate of the root's v from there: below ln 2^-54 (or
    // with a slope too small to form one) the double nearest it is 1.
    const long double slope = exponential(static_cast<double>(low + r->log_density - far_tail));
    r->x = !(slope * kLn2 > far_tail - target) ? 1.0 : far;
    return 0;
  }
  double x = start;
  if (!(x > (above ? 0.5 : kSmallestNormal))) x = above ? 0.5 : kSmallestNormal;
  if (!(x < (above ? kLargestBelowOne : 0.5))) x = above ? kLargestBelowOne : 0.5;
  // The steps measure the miss on the tail of the smaller probability,
  // min(p, 1 - p), whose log holds the digits that fix the quantile: the
  // side's own tail where that is it, else minus the other tail's log,
  // which increases with v as well (the slope s f(x) / T with T that tail).
  const bool upper_measure = r->p > 0.5;
  const bool own_measure = upper_measure == above;
  const double measure_target =
      static_cast<double>(x87::natural_log(upper_measure ? 1.0L - r->p : r->p));
  // The point before the last, and its miss of the target: the tails'
  // rounding can make the steps alternate between two neighbouring doubles.
  double previous = -1.0;
  long double previous_miss = 0.0L;
  for (int step = 0; step < kLogSideSteps; ++step) {
    const long double v = side_of(x);
    r->x = x;
    r->reflected = 0;
    if (beta_log_tails(r) != 0) return 1;
    const double tail = upper_measure ? r->log_upper : r->log_lower;
    const long double miss = own_measure ? tail - measure_target : measure_target - tail;
    const long double slope = exponential(static_cast<double>(v + r->log_density - tail));
    // (written so that a NaN slope ends the search)
    if (!(slope > 0.0L)) return 1;
    if (miss > 0.0L) {
      high = v;
    } else {
      low = v;
    }
    // Newton's step where it stays inside the bracket, else its middle (the
    // step tested before it is formed, so that no value beyond the bracket
    // arises).
    const long double reach = slope * (miss > 0.0L ? v - low : high - v);
    long double next_v = 0.5L * (low + high);
    if (__builtin_fabsl(miss) < reach) next_v = v - miss / slope;
    const double next = point_of(next_v);
    const long double noise =
        kLogSideTolerance * (1.0L + __builtin_fabsl(v) + __builtin_fabs(r->log_density));
    if (__builtin_fabsl(miss) <= noise) {
      r->x = x;
      return 0;
    }
    if (next == x || __builtin_fabsl(next_v - v) < kLogSideTolerance) {
      r->x = next;
      return 0;
    }
    if (next == previous) {
      r->x = __builtin_fabsl(previous_miss) < __builtin_fabsl(miss) ? previous : x;
      return 0;
    }
    previous = x;
    previous_miss = miss;
    x = next;
  }
  return 1;
}

// Whether the point in x meets p to within 2^-41 of the smaller
// probability min(p, 1 - p), by the log of the tail on that side there: the
// quantile's error on the scale min(p, 1 - p) / f(x) over which that tail
// changes by its own size, the bound of a quantile with room for the
// tails' rounding. Stage 1 stops at a change of 1e-7 of the probability
// and stage 2 at one of 1e-7 in u, which leave up to 3e-9 where the tail is
// nearly a small power of x (a = 0.0105, b = 1179 at p = 0.87).
// The tails need reflected clear; the stage's own value is kept.
bool meets_probability(BetaDistribution* r) {
  const uint8_t reflected = r->reflected;
  r->reflected = 0;
  const int32_t status = beta_log_tails(r);
  r->reflected = reflected;
  if (status != 0) return false;
  const long double miss = r->p > 0.5 ? r->log_upper - x87::natural_log(1.0L - r->p)
                                      : r->log_lower - x87::natural_log(r->p);
  return __builtin_fabsl(miss) <= kQuantileCheck;
}

// The working problem of stage 1, the lower half q = min(p, 1 - p) (p, a, b
// or 1 - p, b, a), and its start value from the normal deviate of q
// (26.2.22): by 26.5.22 where both working shapes exceed 1 (which also
// selects Halley's steps), else from the mean and standard deviation, or
// q^(1/alpha) where that falls below 1e-9.
void newton_start(BetaDistribution* r) {
  const double p = r->p;
  r->reflected = p > 0.5;
  r->work_a = r->reflected ? r->b : r->a;
  r->work_b = r->reflected ? r->a : r->b;
  r->work_p = r->reflected ? 1.0 - p : p;
  const double q = r->work_p, alpha = r->work_a, beta = r->work_b;
  const double t = static_cast<double>(x87::square_root(x87::natural_log(q) * -2.0));
  const double y = t - (t * kC1 + kC0) / ((t * kD2 + kD1) * t + 1.0);
  double x0;
  r->use_halley = alpha > 1.0 && beta > 1.0;
  if (r->use_halley) {
    const double lambda = (y * y - 3.0) / 6.0;
    const double h = 2.0 / (1.0 / (2.0 * alpha - 1.0) + 1.0 / (2.0 * beta - 1.0));
    const double w = y * static_cast<double>(x87::square_root(h + lambda)) / h -
                     (1.0 / (2.0 * beta - 1.0) - 1.0 / (2.0 * alpha - 1.0)) *
                         (lambda + kFiveSixths - kTwoThirds / h);
    x0 = static_cast<double>(alpha / (alpha + beta * exponential(2.0 * w)));
  } else {
    x0 = alpha / (alpha + beta) - y * static_cast<double>(x87::square_root(
                                          alpha * beta / ((alpha + beta + 1.0) * (alpha + beta))));
    if (!(x0 >= kSmallestNormalStart)) {
      x0 = static_cast<double>(exponential(static_cast<double>(x87::natural_log(q) / alpha)));
    }
  }
  r->start_value = x0;
}

// One Newton (Halley) step of stage 1 from x, where I_x = probability with
// the density: the point it proposes, a move towards 0 or 1 where the
// density is below 1e4 / DBL_MAX.
double newton_proposal(const BetaDistribution* r, double x, double probability, double density) {
  const double q = r->work_p, alpha = r->work_a, beta = r->work_b;
  if (!(density >= kSmallestDensity)) return probability <= q ? 1.0 : 0.0;
  const double delta =
      r->use_halley
          ? (probability - q) /
                ((q - probability) * 0.5 * ((alpha - 1.0) / x - (beta - 1.0) / (1.0 - x)) + density)
          : (probability - q) / density;
  return x - delta;
}

// Stage 1: Newton (Halley) steps on incomplete_beta for the working
// problem from the start value, the proposals outside (0, 1) replaced by
// the midpoint towards the end. True with the quantile in x once
// |I - q| < 1e-7 q at the point of a step before the last (the result is
// the point that step moved to); false with x = -1 otherwise.
bool newton_stage(BetaDistribution* r) {
  const double q = r->work_p, alpha = r->work_a, beta = r->work_b;
  r->x = -1.0;
  double x = r->start_value;
  const double absolute_tolerance = q * kNewtonTolerance;
  for (int step = 1; step <= kNewtonSteps; ++step) {
    double probability, density;
    if (incomplete_beta(x, alpha, beta, &probability, &density) != 0) return false;
    const double proposed = newton_proposal(r, x, probability, density);
    if (proposed >= 1.0) {
      x = (x + 1.0) * 0.5;
    } else if (proposed <= 0.0) {
      x = x * 0.5;
    } else {
      x = proposed;
    }
    if (__builtin_fabs(q - probability) < absolute_tolerance) {
      if (step == kNewtonSteps) return false;  // too late to count
      r->x = r->reflected ? 1.0 - x : x;
      return true;
    }
  }
  return false;
}

// A point of stage 2: u and the log-odds ln P(X <= x) - ln P(X > x) there.
struct SearchPoint {
  double u, log_odds;
};

SearchPoint probed_point(const BetaDistribution* r, double u) {
  return {u, r->log_lower - r->log_upper};
}

// The walk of stage 2 from the point just probed at *u: unit steps in u
// towards ln p, at most 30, while the point probed lies beyond it; *u
// ends at the last point probed, *previous holds the one before (or the
// first, if no step was taken). False where a probe fails.
bool walk_towards_target(BetaDistribution* r, double* u, SearchPoint* previous) {
  const double direction = r->log_lower > r->log_p ? -kWalkStep : kWalkStep;
  *previous = probed_point(r, *u);
  for (int k = 0; k < kWalkSteps; ++k) {
    const bool beyond = direction < 0 ? r->log_lower > r->log_p : r->log_lower < r->log_p;
    if (!beyond) break;
    *previous = probed_point(r, *u);
    *u = *u + direction;
    if (beta_probe(r, *u) != 0) return false;
  }
  return true;
}

// The secant iteration of stage 2 on g(u) = log-odds with the target
// ln(p / (1 - p)): A starts at the walk's previous point, B at its last;
// each step puts the new point in A and the old A in B. The status of the
// quantile search.
int32_t secant_search(BetaDistribution* r, double target, SearchPoint a, SearchPoint b) {
  for (int k = 0;;) {
    const double d = b.log_odds - a.log_odds;
    // Two equal log-odds mean convergence, unless the last point probed was
    // clamped: two points clamped to the same end of the interval have the
    // same log-odds wherever the quantile lies.
    if (__builtin_fabs(d) < __builtin_fabs(target) * r->tolerance)
      return r->clamp_side == 0 ? 0 : 1;
    if (d == 0.0) return 1;  // equal log-odds at the target 0: no secant step
    const double u_new = a.u + (target - a.log_odds) / d * (b.u - a.u);
    b = a;
    if (beta_probe(r, u_new) != 0) return 1;
    a = probed_point(r, u_new);
    if (__builtin_fabs(b.u - a.u) < __builtin_fabs(a.u) * r->search_tolerance) return 0;
    if (++k >= kSecantSteps) return 1;
  }
}

// Stage 2: the walk and the secant iteration in u = -ln(-ln x) on the
// log-odds, for the caller's problem, from the start value held inside the
// search interval (as every probe is, so that u is finite).
int32_t search_in_u(BetaDistribution* r) {
  const double a = r->a, b = r->b, p = r->p;
  if (a < kSmallestFallbackShape || b < kSmallestFallbackShape || p > kLargestFallbackP) return 1;
  r->search_tolerance = kSearchTolerance;
  const double target = static_cast<double>(x87::natural_log(p / (1.0 - p)));
  double start = r->start_value;
  if (start < r->x_low) start = r->x_low;
  if (start > r->x_high) start = r->x_high;
  double u = search_variable(start);
  if (beta_probe(r, u) != 0) return 1;
  if (r->log_lower == r->log_p) return 0;
  SearchPoint previous;
  if (!walk_towards_target(r, &u, &previous)) return 1;
  return secant_search(r, target, previous, probed_point(r, u));
}

// The quantile branch of beta_distribution, for 0 <= p <= 1.
int32_t beta_quantile(BetaDistribution* r) {
  const double p = r->p;
  if (p == 0.0 || p == 1.0) {
    r->x = p;
    return 0;
  }
  r->log_p = static_cast<double>(x87::natural_log(p));
  switch (place_quantile(r)) {
    case Placement::kInside:
      break;
    case Placement::kBelow:
      return search_in_log_side(r, r->x_low);
    case Placement::kAbove:
      return search_in_log_side(r, r->x_high);
    case Placement::kUnknown:
      return 1;
  }
  fill_beta_moments(r);
  newton_start(r);
  // Stage 1, else stage 2, each kept where its point meets p.
  const bool newton = newton_stage(r);
  if (newton ? meets_probability(r) : search_in_u(r) == 0 && meets_probability(r)) return 0;
  // Stage 3 from the point of stage 1 or 2, or where stage 2 failed or is
  // excluded from the start value (that of the reflected problem turned
  // back).
  const double start = r->x > 0.0 && r->x < 1.0 ? r->x
                       : r->reflected           ? 1.0 - r->start_value
                                                : r->start_value;
  return search_in_log_side(r, start);
}

}  // namespace

int32_t beta_distribution(BetaDistribution* r) {
  if (r->flags == 0) r->flags = BETA_TAILS;
  if (!(r->a > 0.0) || !(r->b > 0.0)) return 1;
  if ((r->flags & BETA_TAILS) && (!(r->x >= 0.0) || !(r->x <= 1.0))) return 1;
  if ((r->flags & BETA_QUANTILE) && (!(r->p >= 0.0) || !(r->p <= 1.0))) return 1;
  if (r->flags & BETA_TAILS) return beta_log_tails(r);
  if (r->flags & BETA_QUANTILE) return beta_quantile(r);
  if (r->flags & BETA_LOG_DENSITY) return beta_log_density(r->x, r->a, r->b, &r->log_density);
  return 0;
}

int32_t beta_probe(BetaDistribution* r, double u) {
  // A NaN u, signalling or quiet, gives a NaN x, which the tails reject;
  // it never reaches the x87 unit (whose load of a signalling NaN, and
  // whose ordered comparison of any NaN, raise invalid).
  double x = __builtin_nan("");
  if (u == u) {
    long double inner = exponential(-u);
    if (inner > kLargestInnerExponent) inner = kLargestInnerExponent;
    x = static_cast<double>(exponential(static_cast<double>(-inner)));
  }
  r->clamp_side = 0;
  if (x <= r->x_low) {
    x = r->x_low;
    r->clamp_side = 1;
  } else if (x >= r->x_high) {
    x = r->x_high;
    r->clamp_side = 2;
  }
  r->x = x;
  r->reflected = 0;
  if (beta_log_tails(r) != 0) return 1;
  if (r->clamp_side == 1 && r->log_lower > r->log_p) return 2;
  if (r->clamp_side == 2 && r->log_lower < r->log_p) return 3;
  return 0;
}

}  // namespace vorlanx
