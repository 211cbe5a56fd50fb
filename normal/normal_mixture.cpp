// Finite mixtures of normal distributions: log tails, the entry, validation
// and the quantile search.
#include "normal/normal_mixture.hpp"

#include "kernels/constants.hpp"
#include "kernels/double_bits.hpp"
#include "kernels/double_range.hpp"
#include "kernels/exponential.hpp"
#include "kernels/log_gamma.hpp"
#include "kernels/log_scale.hpp"
#include "kernels/x87.hpp"
#include "module/host_services.hpp"
#include "normal/log_normal_tails.hpp"
#include "normal/normal_quantile.hpp"

namespace vorlanx {

namespace {

// Standard deviations below this are raised to it in the tails.
constexpr double kNarrowestDeviation = kSqrtUnitRoundoff;

// The weights' partial sums may not exceed the upper bound, their total
// must lie between the two.
constexpr double kWeightSumLow = 0.9999999999999989;
constexpr double kWeightSumHigh = 1.000000000000001;

// Slots of the search (ProbeArrays).
constexpr int kLowerEnd = 0;     // a, lower end of the working interval
constexpr int kUpperEnd = 1;     // b, upper end of the working interval
constexpr int kNewPoint = 2;     // the new point of each step
constexpr int kBracketLow = 3;   // enclosing bracket; in the scan the last mean passed
constexpr int kBracketHigh = 4;  // enclosing bracket; in the scan the mean probed

// Narrowing of the bracket, in standard deviations from each mean.
constexpr double kNarrowing = 5.0;
// The search: at most this many iterations; it ends when the target
// function is within kValueTolerance of its target and the point moved less
// than kPointTolerance (both absolute).
constexpr int kSearchIterations = 40;
constexpr double kValueTolerance = 1e-5;
constexpr double kPointTolerance = 1e-5;
// Bisection steps at most after the cap, where a bracket is known: enough to
// bring one of width 1e25 below the point tolerance.
constexpr int kFinishSteps = 100;
// The point that meets the test is taken where Newton's correction at it is
// at most this part of max(|x|, s), s = min(p, 1 - p) / f(x) the distance
// over which the smaller tail changes by its own size (the library's bound
// on a quantile); beyond, Newton steps go on from it, at most
// kPolishSteps, each while it brings the target function closer.
constexpr double kRootTolerance = 1e-12;
constexpr int kPolishSteps = 8;
// The previous point before the first iteration, so that it cannot pass.
constexpr double kNoPreviousPoint = kLargestDouble;
// A Newton step (target - F) e^x for x above this lies beyond the double range
// even for the smallest nonzero target - F, 2^-1074 (ln(2^1024 / 2^-1074) =
// 1454.3...); the product in extended precision would overflow further on.
constexpr double kStepBeyondDouble = 1455.0;
// Newton's method on the cubic model: steps per run, and the relative
// step size (against max(|x|, kModelScaleFloor)) that ends it.
constexpr int kModelSteps = 30;
constexpr double kModelTolerance = 1e-7;
constexpr double kModelScaleFloor = 0.001;

// ---- validation -------------------------------------------------------------

// Shell's sort of the components by ascending mean, the three arrays
// permuted together; equal means are exchanged too.
void sort_by_mean(NormalMixture* mixture) {
  const int32_t n = mixture->component_count;
  double* mu = mixture->means;
  double* sigma = mixture->sds;
  double* w = mixture->weights;
  for (int32_t gap = n / 2; gap > 0; gap /= 2) {
    for (int32_t i = gap; i < n; ++i) {
      for (int32_t j = i - gap; j >= 0; j -= gap) {
        if (!(mu[j] >= mu[j + gap])) break;  // ordered (or unordered): done
        const double m = mu[j], s = sigma[j], v = w[j];
        mu[j] = mu[j + gap];
        sigma[j] = sigma[j + gap];
        w[j] = w[j + gap];
        mu[j + gap] = m;
        sigma[j + gap] = s;
        w[j + gap] = v;
      }
    }
  }
}

int32_t validate(NormalMixture* mixture) {
  const int32_t n = mixture->component_count;
  double sum = 0;
  for (int32_t k = 0; k < n; ++k) {
    const double w = mixture->weights[k];
    if (!(w > 0 && w <= 1.0)) return k + n;
    sum += w;
    if (sum > kWeightSumHigh) return 10 * n;
    if (!(mixture->sds[k] >= 0)) return 2 * n + k;
  }
  // A negative count's code 10 n saturates where it leaves the int32 range.
  if (sum < kWeightSumLow || sum > kWeightSumHigh) return n < INT32_MIN / 10 ? INT32_MIN : 10 * n;
  if (mixture->options & MIXTURE_QUANTILE) sort_by_mean(mixture);
  mixture->flags |= MIXTURE_VALIDATED;
  return 0;
}

// ---- quantile search --------------------------------------------------------

void copy_slot(ProbeArrays& a, int from, int to) {
  a.X[to] = a.X[from];
  a.F[to] = a.F[from];
  a.D[to] = a.D[from];
  a.L[to] = a.L[from];
  a.U[to] = a.U[from];
}

// The point, value and derivative of a slot only (the one-sided modes).
void copy_step(ProbeArrays& a, int from, int to) {
  a.X[to] = a.X[from];
  a.F[to] = a.F[from];
  a.D[to] = a.D[from];
}

// f/F = e^(ln f - ln F), the slope of ln F, as a double (+inf beyond the
// double range).
double slope_of_log_lower(double log_density, double log_lower) {
  return exponential_as_double(log_density - log_lower);
}

// Newton's step for a log tail f with log density d towards the target:
// x + direction (target - f) e^(f - d), as a double (+-inf beyond the double
// range, without forming a product beyond it). On target the step is a zero,
// however large e^(f - d); an infinite x and an infinite step back give NaN,
// as inf - inf does.
double newton_step(double x, double direction, double target, double f, double d) {
  const double miss = target - f;
  if (miss == 0) return x + direction * miss;
  const double exponent = f - d;
  const long double change = exponent > kStepBeyondDouble
                                 ? (direction * miss > 0 ? __builtin_infl() : -__builtin_infl())
                                 : direction * miss * exponential(exponent);
  if (__builtin_isinf(change) && x == -change) return default_nan();
  return rounded_to_double(x + change);
}

int32_t probe(NormalMixture* mixture, int slot, ProbeArrays& a) {
  return mixture_probe(mixture, slot, a.X, a.F, a.D, a.L, a.U);
}

// h^2 times the cubic Hermite interpolant of ln F on [a, b] with values
// Fa, Fb and slopes Da, Db at the ends, and its derivative:
//   M(x)  = (Db (x-a)^3 + Da (x-b)^3)/3 + kappa (x-b)^2 ((x-a)/2 - (x-b)/6) + S,
//   M'(x) = Db (x-a)^2 + Da (x-b)^2 + kappa (x-a)(x-b),
// kappa = 6 ((Fa - Fb)/h + (Db + Da)/3), S = h^2 (Fb - Db h/3), h = b - a.
struct CubicModel {
  double a, b, da, db, kappa, s;

  double value(double x) const {
    const double p = x - a, q = x - b;
    return (db * p * p * p + da * q * q * q) / 3 + kappa * q * q * (p / 2 - q / 6) + s;
  }
  double slope(double x) const {
    const double p = x - a, q = x - b;
    return db * p * p + da * q * q + kappa * p * q;
  }
};

// One run of Newton's method on M(x) = level from x; false when an iterate
// leaves [a, b]. After kModelSteps steps the last accepted iterate stands.
bool model_newton(const CubicModel& m, double level, double* x) {
  for (int step = 0; step < kModelSteps; ++step) {
    const double delta = (m.value(*x) - level) / m.slope(*x);
    const double next = *x - delta;
    const double scale =
        __builtin_fabs(next) > kModelScaleFloor ? __builtin_fabs(next) : kModelScaleFloor;
    if (__builtin_fabs(delta) < kModelTolerance * scale) {
      *x = next;
      return true;
    }
    if ((next - m.b) * (next - m.a) > 0) return false;
    *x = next;
  }
  return true;
}

// The next point of the bracketed mode: the root of the cubic model of ln F
// on the working interval at the target, clamped into the enclosing
// bracket. Newton's method starts from the end chosen by the model at the
// smaller root of M', and from the other end if it leaves the interval;
// false when both runs leave it.
bool model_step(const ProbeArrays& arrays, double target, double* next) {
  const double a = arrays.X[kLowerEnd], b = arrays.X[kUpperEnd];
  const double fa = arrays.F[kLowerEnd], fb = arrays.F[kUpperEnd];
  const double da = arrays.D[kLowerEnd], db = arrays.D[kUpperEnd];
  const double h = b - a;
  const double level = h * h * target;
  const double kappa = 6 * ((fa - fb) / h + (db + da) / 3);
  const CubicModel model{a, b, da, db, kappa, h * h * (fb - db * h / 3)};

  // M'(x) = 0 at x = (a - r b)/(1 - r), r a root of Db r^2 + kappa r + Da.
  double start = a;
  const double d = kappa * kappa - 4 * db * da;
  if (d > 0) {
    const double root = x87::square_root(d);
    const double r1 = (-kappa - root) * 0.5 / db;
    const double r2 = (-kappa + root) * 0.5 / db;
    const double x1 = (a - r1 * b) / (1 - r1);
    const double x2 = (a - r2 * b) / (1 - r2);
    const double extremum = x2 < x1 ? x2 : x1;
    if (!(model.value(extremum) > level)) start = b;
  }
  double x = start;
  if (!model_newton(model, level, &x)) {
    x = start == a ? b : a;
    if (!model_newton(model, level, &x)) return false;
  }
  if (!(x >= arrays.X[kBracketLow])) x = arrays.X[kBracketLow];
  if (x > arrays.X[kBracketHigh]) x = arrays.X[kBracketHigh];
  *next = x;
  return true;
}

// -1 when the target lies below the value (or unordered), else +1.
int side_of(double target, double value) { return target - value >= 0 ? 1 : -1; }

// A model step onto an end of the enclosing bracket whose value misses the
// target makes no progress: probing the end again leaves every slot as it
// was, and the next model step is the same one. A narrow component makes
// ln F steep over a bracket narrower than the model's Newton tolerance,
// where this happens (the narrow mixtures of normal_mixture_quantile.csv).
bool misses_at(const ProbeArrays& a, int end, double target, double x) {
  return x == a.X[end] && !(__builtin_fabs(a.F[end] - target) < kValueTolerance);
}
bool stalls_at_an_end(const ProbeArrays& a, double target, double x) {
  return misses_at(a, kBracketLow, target, x) || misses_at(a, kBracketHigh, target, x);
}

// The midpoint of the enclosing bracket: the step where the model makes no
// progress or leaves the bracket from both ends.
double bisection(const ProbeArrays& a) { return 0.5 * a.X[kBracketLow] + 0.5 * a.X[kBracketHigh]; }

// The search's memory: the points probed so far that missed the target, and
// the latest point on each side of the target (the bisection after the cap
// starts from them in every mode). In the one-sided modes a Newton step back
// onto a point that missed repeats a cycle that never ends (the search's
// state, the moving end and the previous point, is then one it had before).
// From such a step on, where points on both sides are known, the search is
// guarded: a Newton step that does not fall strictly between the latest
// points on the two sides is replaced by their midpoint.
struct Straddle {
  double missed[kSearchIterations];
  int missed_count = 0;
  double side_point[2] = {0, 0};
  double side_value[2] = {0, 0};
  bool side_known[2] = {false, false};
  bool guarded = false;

  void saw(double x, double value, double target) {
    const int side = side_of(target, value) > 0;
    side_point[side] = x;
    side_value[side] = value;
    side_known[side] = true;
  }
  void moved(double x, double value, double target) {
    if (!(__builtin_fabs(value - target) < kValueTolerance)) missed[missed_count++] = x;
  }
  bool returns(double x) const {
    for (int i = 0; i < missed_count; ++i)
      if (x == missed[i]) return true;
    return false;
  }
  bool brackets() const { return side_known[0] && side_known[1]; }
  double midpoint() const { return 0.5 * side_point[0] + 0.5 * side_point[1]; }
  double step(double x) {
    if (!guarded) {
      if (!returns(x) || !brackets()) return x;
      guarded = true;
    }
    const double low = side_point[0] < side_point[1] ? side_point[0] : side_point[1];
    const double high = side_point[0] < side_point[1] ? side_point[1] : side_point[0];
    if (x > low && x < high) return x;
    return midpoint();
  }
};

// The stopping test for the new point (slot 2).
bool meets_the_test(const ProbeArrays& a, double target, double previous) {
  return __builtin_fabs(a.F[kNewPoint] - target) < kValueTolerance &&
         __builtin_fabs(a.X[kNewPoint] - previous) < kPointTolerance;
}

// Newton's correction at the new point (slot 2) for the target: on ln F
// from its log density (MODE_LOWER_TAIL), on ln(1 - F) (MODE_UPPER_TAIL),
// or on ln F from its slope f/F (MODE_BRACKETED); +-inf or NaN where it
// leaves the double range.
double newton_correction(int32_t mode, const ProbeArrays& a, double target) {
  const double miss = target - a.F[kNewPoint];
  if (mode == MODE_BRACKETED) return miss / a.D[kNewPoint];
  const double change = miss * exponential_as_double(a.F[kNewPoint] - a.D[kNewPoint]);
  return mode == MODE_UPPER_TAIL ? -change : change;
}

// The point found, slot 2, once it meets the test: where Newton's
// correction at it exceeds kRootTolerance of max(|x|, s) (the stopping
// test leaves the last step's error, up to ~1e-9 of the root), Newton
// steps from it, each kept while it brings the target function closer
// (else the point before it is probed again, so that the record's results
// belong to the point stored). Status 0 with the point stored, or a
// probe's status.
int32_t polished(NormalMixture* mixture, ProbeArrays& a, double target) {
  const double p = mixture->probability;
  const double log_smaller_tail = p <= 0.5 ? x87::natural_log(p) : log_one_plus(-p);
  for (int step = 0; step < kPolishSteps; ++step) {
    const double x = a.X[kNewPoint];
    const double correction = newton_correction(mixture->search_mode, a, target);
    const double scale = exponential_as_double(log_smaller_tail - mixture->log_density);
    const double magnitude = __builtin_fabs(x) > scale ? __builtin_fabs(x) : scale;
    if (!(__builtin_fabs(correction) > kRootTolerance * magnitude)) break;
    const double next = x + correction;
    if (!is_finite(next) || next == x) break;
    const double miss = __builtin_fabs(a.F[kNewPoint] - target);
    a.X[kNewPoint] = next;
    if (int32_t status = probe(mixture, kNewPoint, a)) return status;
    if (__builtin_fabs(a.F[kNewPoint] - target) < miss) continue;
    a.X[kNewPoint] = x;
    if (int32_t status = probe(mixture, kNewPoint, a)) return status;
    break;
  }
  mixture->point = a.X[kNewPoint];
  return 0;
}

// Slot 3 to the lower and slot 4 to the upper end of the working interval.
void bracket_to_interval(ProbeArrays& a) {
  copy_slot(a, kBracketLow, kLowerEnd);
  copy_slot(a, kBracketHigh, kUpperEnd);
}

// Setup: the scan over the means, the choice of mode, the starting points.
int32_t search_setup(NormalMixture* mixture, ProbeArrays& a) {
  const int32_t n = mixture->component_count;
  const double p = mixture->probability;
  const double log_p = x87::natural_log(p);
  const double log_q = log_one_plus(-p);  // ln(1 - p)
  const double* mu = mixture->means;
  const double* sigma = mixture->sds;

  mixture->search_mode = MODE_LOWER_TAIL;
  int32_t j = n;  // the first mean whose lower tail exceeds p; n: none
  for (int32_t i = 0; i < n; ++i) {
    a.X[kBracketHigh] = mu[i];
    if (int32_t status = probe(mixture, kBracketHigh, a)) return status;
    if (a.F[kBracketHigh] > log_p) {
      j = i;
      break;
    }
    copy_slot(a, kBracketHigh, kBracketLow);
  }

  if (j == 0) {  // below the smallest mean
    mixture->search_mode = MODE_LOWER_TAIL;
    mixture->target = log_p;
    copy_slot(a, kBracketHigh, kUpperEnd);
    a.X[kLowerEnd] = normal_quantile(p) * sigma[0] + mu[0];
    return probe(mixture, kLowerEnd, a);
  }
  if (j == n) {  // above the largest mean
    mixture->search_mode = MODE_UPPER_TAIL;
    mixture->target = log_q;
    a.F[kBracketHigh] = a.U[kBracketHigh];
    copy_slot(a, kBracketHigh, kLowerEnd);
    a.X[kUpperEnd] = normal_quantile(p) * sigma[n - 1] + mu[n - 1];
    return probe(mixture, kUpperEnd, a);
  }

  // Between mu[j-1] (slot 3) and mu[j] (slot 4).
  mixture->search_mode = MODE_BRACKETED;
  mixture->target = log_p;
  a.D[kBracketHigh] = slope_of_log_lower(a.D[kBracketHigh], a.L[kBracketHigh]);
  a.D[kBracketLow] = slope_of_log_lower(a.D[kBracketLow], a.L[kBracketLow]);
  a.X[kNewPoint] = a.X[kBracketLow] + kNarrowing * sigma[j - 1];
  if (a.X[kNewPoint] < a.X[kBracketHigh]) {
    if (int32_t status = probe(mixture, kNewPoint, a)) return status;
    copy_slot(a, kNewPoint, a.F[kNewPoint] > mixture->target ? kBracketHigh : kBracketLow);
  }
  a.X[kUpperEnd] = a.X[kBracketHigh] - kNarrowing * sigma[j];
  if (a.X[kUpperEnd] > a.X[kBracketLow]) {
    if (int32_t status = probe(mixture, kUpperEnd, a)) return status;
    copy_slot(a, kUpperEnd, a.F[kUpperEnd] <= mixture->target ? kBracketLow : kBracketHigh);
  }
  bracket_to_interval(a);
  return 0;
}

// The next point of the search by its mode: a one-sided Newton step from
// the end that moves, or the cubic model's step inside the bracket (a
// bisection where the model fails or stalls at an end); false for a mode
// the search does not know.
bool next_point(int32_t mode, const ProbeArrays& a, double target, Straddle& straddle, double* x) {
  switch (mode) {
    case MODE_UPPER_TAIL:  // Newton's step for ln(1 - F) from the upper end
      *x = newton_step(a.X[kUpperEnd], -1, target, a.F[kUpperEnd], a.D[kUpperEnd]);
      if (!(*x >= a.X[kLowerEnd])) *x = a.X[kLowerEnd];
      *x = straddle.step(*x);
      return true;
    case MODE_LOWER_TAIL:  // Newton's step for ln F from the lower end
      *x = newton_step(a.X[kLowerEnd], 1, target, a.F[kLowerEnd], a.D[kLowerEnd]);
      if (*x > a.X[kUpperEnd]) *x = a.X[kUpperEnd];
      *x = straddle.step(*x);
      return true;
    case MODE_BRACKETED:
      if (!model_step(a, target, x) || stalls_at_an_end(a, target, *x)) *x = bisection(a);
      return true;
    default:
      return false;
  }
}

// The new point becomes the end that moves (one-sided modes), or the end of
// the bracket on its side of the target, the bracket then the interval.
void move_interval(int32_t mode, ProbeArrays& a, double target) {
  switch (mode) {
    case MODE_LOWER_TAIL:
      copy_step(a, kNewPoint, kLowerEnd);
      break;
    case MODE_UPPER_TAIL:
      copy_step(a, kNewPoint, kUpperEnd);
      break;
    default:  // MODE_BRACKETED: keep the root between slots 3 and 4
      copy_slot(a, kNewPoint,
                side_of(target, a.F[kBracketLow]) == side_of(target, a.F[kNewPoint])
                    ? kBracketLow
                    : kBracketHigh);
      bracket_to_interval(a);
      break;
  }
}

// At the cap, where points on both sides of the target are known, bisection
// between the latest two finishes the search: the steps shrank the bracket
// too slowly (F flat over it, both ends within the value tolerance), or no
// double meets the test (ln F changes by more than the value tolerance
// between adjacent doubles); it ends where no double lies between the two,
// with the one of them whose value lies nearer the target.
// Status 0 with the point stored, or 1 with the last point probed where the
// bracket is still open after kFinishSteps.
int32_t finish_by_bisection(NormalMixture* mixture, ProbeArrays& a, double target,
                            Straddle& straddle, double previous) {
  for (int step = 0; step < kFinishSteps && straddle.brackets(); ++step) {
    const double x = straddle.midpoint();
    if (x == straddle.side_point[0] || x == straddle.side_point[1]) {
      // Two finite sides with no double between them, both next to the
      // root: the one whose value lies nearer the target, probed again
      // where it is not the latest point. (An infinite side is no bracket.)
      if (!is_finite(straddle.side_point[0]) || !is_finite(straddle.side_point[1])) break;
      const int nearer = __builtin_fabs(straddle.side_value[1] - target) <
                         __builtin_fabs(straddle.side_value[0] - target);
      if (a.X[kNewPoint] != straddle.side_point[nearer]) {
        a.X[kNewPoint] = straddle.side_point[nearer];
        if (int32_t status = probe(mixture, kNewPoint, a)) return status;
      }
      mixture->point = a.X[kNewPoint];
      return 0;
    }
    a.X[kNewPoint] = x;
    if (int32_t status = probe(mixture, kNewPoint, a)) return status;
    if (meets_the_test(a, target, previous)) return polished(mixture, a, target);
    straddle.saw(x, a.F[kNewPoint], target);
    previous = x;
  }
  mixture->point = a.X[kNewPoint];
  return 1;
}

int32_t quantile_search(NormalMixture* mixture) {
  const double p = mixture->probability;
  // p outside (0, 1) has no finite quantile, and without components there
  // is nothing to search.
  if (!(p > 0 && p < 1) || mixture->component_count <= 0) return 1;

  ProbeArrays a{};
  if (int32_t status = search_setup(mixture, a)) return status;

  const double target = mixture->target;
  double previous = kNoPreviousPoint;
  Straddle straddle;
  straddle.saw(a.X[kLowerEnd], a.F[kLowerEnd], target);
  straddle.saw(a.X[kUpperEnd], a.F[kUpperEnd], target);
  for (int iteration = 0; iteration < kSearchIterations; ++iteration) {
    double x;
    if (!next_point(mixture->search_mode, a, target, straddle, &x)) return 1;
    a.X[kNewPoint] = x;
    if (int32_t status = probe(mixture, kNewPoint, a)) return status;
    if (meets_the_test(a, target, previous)) return polished(mixture, a, target);
    move_interval(mixture->search_mode, a, target);
    straddle.saw(a.X[kNewPoint], a.F[kNewPoint], target);
    straddle.moved(a.X[kNewPoint], a.F[kNewPoint], target);
    previous = a.X[kNewPoint];
  }
  return finish_by_bisection(mixture, a, target, straddle, previous);
}

// ln w; a weight that validation would refuse (a record marked as validated
// by its caller) gives what the logarithm gives, -inf for 0, NaN below.
double log_of_weight(double w) {
  if (w > 0) return x87::natural_log(w);
  return w == 0 ? -__builtin_inf() : default_nan();
}

}  // namespace

int32_t mixture_log_tails(NormalMixture* mixture) {
  mixture->log_lower = kLogZero;
  mixture->log_upper = kLogZero;
  mixture->log_density = kLogZero;
  const double x = mixture->point;
  for (int32_t k = 0; k < mixture->component_count; ++k) {
    const double sigma = mixture->sds[k];
    const double s = sigma >= kNarrowestDeviation ? sigma : kNarrowestDeviation;
    double lower, upper, density;
    if (log_normal_tails((x - mixture->means[k]) / s, &lower, &upper, &density) != 0) {
      copy_missing_value(&mixture->log_lower);
      copy_missing_value(&mixture->log_upper);
      copy_missing_value(&mixture->log_density);
      return 1;
    }
    const double log_weight = log_of_weight(mixture->weights[k]);
    lower = lower + log_weight;
    upper = upper + log_weight;
    density = (log_weight - static_cast<double>(x87::natural_log(s))) + density;
    mixture->log_lower = log_add_exp_clamped(mixture->log_lower, lower, 1);
    mixture->log_upper = log_add_exp_clamped(mixture->log_upper, upper, 1);
    mixture->log_density = log_add_exp_clamped(mixture->log_density, density, 0);
  }
  return 0;
}

int32_t mixture_probe(NormalMixture* mixture, int32_t slot, double* X, double* F, double* D,
                      double* L, double* U) {
  mixture->point = X[slot];
  if (int32_t status = mixture_log_tails(mixture)) return status;
  L[slot] = mixture->log_lower;
  U[slot] = mixture->log_upper;
  D[slot] = mixture->log_density;
  switch (mixture->search_mode) {
    case MODE_UPPER_TAIL:
      F[slot] = U[slot];
      return 0;
    case MODE_LOWER_TAIL:
      F[slot] = L[slot];
      return 0;
    case MODE_BRACKETED:
      F[slot] = L[slot];
      D[slot] = slope_of_log_lower(D[slot], L[slot]);
      return 0;
    default:
      return kProbeUnknownMode;
  }
}

int32_t normal_mixture(NormalMixture* mixture) {
  if (!(mixture->flags & MIXTURE_VALIDATED)) {
    if (int32_t status = validate(mixture)) return status;
  }
  if (!(mixture->options & MIXTURE_QUANTILE)) return mixture_log_tails(mixture);
  return quantile_search(mixture);
}

}  // namespace vorlanx
