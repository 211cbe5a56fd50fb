// The risk points, the AOQL and the largest ASN of a plan
// (host/plan_solvers.hpp). Every p comes from exact operations on doubles
// and square roots (correctly rounded) or from the module's kernels under
// the strict control word, never from the C library's transcendental
// functions, so that the native and the Windows build find the same p.
#include "host/plan_solvers.hpp"

#include <cmath>
#include <vector>

#include "kernels/exponential.hpp"
#include "kernels/log_gamma.hpp"

namespace qexhost {

namespace {

// Evaluates the plan's measures, at most kSolveCap times; a failure or the
// cap ends the solve, which the solution then tells.
class Evaluations {
 public:
  Evaluations(const vorlanx::SamplingPlan& plan, Solution* solution)
      : plan_(plan), solution_(solution) {}

  // false when the cap is reached or the evaluation fails (the solution's
  // outcome then says which).
  bool at(double p, PlanMeasures* measures) {
    if (solution_->evaluations >= kSolveCap) {
      solution_->outcome = Solution::kCapped;
      return false;
    }
    ++solution_->evaluations;
    const int32_t status = plan_measures(plan_, p, measures);
    if (status == 0) return true;
    solution_->outcome = Solution::kFailed;
    solution_->status = status;
    solution_->p = p;
    return false;
  }

 private:
  const vorlanx::SamplingPlan& plan_;
  Solution* solution_;
};

// The middle of [a, b]: geometric for a > 0, so that a bracket shrinks in
// ratio; arithmetic from 0.
double middle(double a, double b) { return a > 0 ? std::sqrt(a) * std::sqrt(b) : 0.5 * (a + b); }

bool same_sign(double u, double v) { return (u > 0) == (v > 0); }

// A root of value(measures) between the points x0 and x1, whose values f0
// and f1 are of opposite signs and not 0: regula falsi with the Illinois
// step (Dowell and Jarratt 1971: the value of the end kept twice in a row
// halved), each step at least half the tolerance long, so that the last
// one crosses the root, and a step to the middle wherever three steps have
// not halved the bracket. Stops when the bracket is no wider than
// kSolveTolerance of its lower end, or at a value of 0; *at holds the
// measures at the end of the bracket whose value is the smaller. False
// where the evaluations stop first.
template <class Value>
bool bracketed_root(Evaluations* evaluations, const Value& value, const PlanMeasures& start0,
                    const PlanMeasures& start1, PlanMeasures* at) {
  PlanMeasures end0 = start0, end1 = start1;
  double x0 = end0.p, x1 = end1.p;
  double f0 = value(end0), f1 = value(end1);
  double width = std::fabs(x1 - x0);
  int slow_steps = 0;
  while (true) {
    const double low = x0 < x1 ? x0 : x1, high = x0 < x1 ? x1 : x0;
    const double least = 0.5 * kSolveTolerance * low;
    if (high - low <= 2.0 * least) {
      *at = std::fabs(value(end0)) < std::fabs(value(end1)) ? end0 : end1;
      return true;
    }
    double x;
    if (slow_steps >= 3) {
      x = middle(low, high);
      slow_steps = 0;
    } else {
      x = x1 - f1 * (x1 - x0) / (f1 - f0);
      // At least `least` from x1 and from x0, towards x0.
      if (x0 > x1) {
        if (!(x >= x1 + least)) x = x1 + least;
        if (!(x <= x0 - least)) x = x0 - least;
      } else {
        if (!(x <= x1 - least)) x = x1 - least;
        if (!(x >= x0 + least)) x = x0 + least;
      }
    }
    PlanMeasures next;
    if (!evaluations->at(x, &next)) return false;
    const double f = value(next);
    if (f == 0) {
      *at = next;
      return true;
    }
    if (same_sign(f, f1)) {
      f0 *= 0.5;  // x0 kept once more
    } else {
      x0 = x1;
      f0 = f1;
      end0 = end1;
    }
    x1 = x;
    f1 = f;
    end1 = next;
    const double now = std::fabs(x1 - x0);
    if (now <= 0.5 * width) {
      width = now;
      slow_steps = 0;
    } else {
      ++slow_steps;
    }
  }
}

// A point of the AOQL's branch and bound.
struct Point {
  PlanMeasures at;
  bool maximum = false;  // a root of the slope: its slope counts as 0
  bool settled = false;  // the interval from here to the next point is done
};

// The upper bound of the AOQ on [a, b] (host/plan_solvers.hpp).
double bound(const vorlanx::SamplingPlan& plan, int option, const PlanMeasures& a, double b) {
  const double lot = plan.lot_size;
  const bool replaced = option == kReplaced;
  auto factor = [&](double m, double p) {
    return lot - m == 0.0 ? 0.0 : (lot - m) / (replaced ? lot : lot - m * p);
  };
  const double f1b = factor(plan.n1, b), f2b = factor(plan.n1 + plan.n2, b);
  const double f2a = factor(plan.n1 + plan.n2, a.p);
  const double split = a.pa * f2b + a.pa1 * (f1b - f2a);
  const double whole = a.pa * f1b;
  return b * (split < whole ? split : whole);
}

double slope_sign_value(const Point& point, int option) {
  return point.maximum ? 0.0 : point.at.aoq_slope[option];
}

}  // namespace

Solution quality_at_acceptance(const vorlanx::SamplingPlan& plan, double pa) {
  Solution solution;
  Evaluations evaluations(plan, &solution);
  PlanMeasures at;
  if (!evaluations.at(1.0, &at)) return solution;
  if (at.pa == 1.0) return solution;  // kNone
  auto value = [pa](const PlanMeasures& m) { return m.pa - pa; };
  double p = (plan.c1 + 1.0) / (plan.n1 + 1.0);
  if (!evaluations.at(p, &at)) return solution;
  PlanMeasures other = at;
  // Towards the crossing: p doubled (halving 1 - p near 1) while Pa is
  // above pa, halved while below.
  while (value(at) != 0 && same_sign(value(at), value(other))) {
    other = at;
    p = value(at) > 0 ? (p < 0.5 ? 2.0 * p : 0.5 * (p + 1.0)) : 0.5 * p;
    if (!evaluations.at(p, &at)) return solution;
  }
  if (value(at) != 0 && !bracketed_root(&evaluations, value, other, at, &at)) return solution;
  solution.outcome = Solution::kSolved;
  solution.p = at.p;
  solution.at = at;
  return solution;
}

Solution average_outgoing_quality_limit(const vorlanx::SamplingPlan& plan, int option) {
  Solution solution;
  Evaluations evaluations(plan, &solution);
  std::vector<Point> points(2);
  if (!evaluations.at(0.0, &points[0].at) || !evaluations.at(1.0, &points[1].at)) return solution;
  if (plan.lot_size == plan.n1) {
    // The first sample is the whole lot: nothing escapes, the AOQ is 0 at
    // every p, and its maximum is taken at p = 0.
    solution.outcome = Solution::kSolved;
    solution.p = 0.0;
    solution.at = points[0].at;
    return solution;
  }
  double best = 0;
  size_t best_index = 0;
  auto consider = [&](size_t i) {
    if (points[i].at.aoq[option] > best) {
      best = points[i].at.aoq[option];
      best_index = i;
    }
  };
  consider(1);
  auto insert = [&](size_t i, const Point& point) {
    points.insert(points.begin() + static_cast<std::ptrdiff_t>(i), point);
    if (best_index >= i) ++best_index;
    consider(i);
  };
  // The seeds 2^-k down to the first at or below the best AOQ.
  for (double p = 0.5;; p *= 0.5) {
    Point seed;
    if (!evaluations.at(p, &seed.at)) return solution;
    insert(1, seed);
    if (p <= best) break;
  }
  while (true) {
    // The open interval of largest bound.
    size_t open = points.size();
    double largest = best;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      if (points[i].settled) continue;
      const double b = bound(plan, option, points[i].at, points[i + 1].at.p);
      if (b <= best) {
        points[i].settled = true;
      } else if (b > largest || open == points.size()) {
        largest = b;
        open = i;
      }
    }
    if (open == points.size()) break;
    Point& left = points[open];
    const Point& right = points[open + 1];
    const double a = left.at.p, b = right.at.p;
    const double fa = slope_sign_value(left, option), fb = slope_sign_value(right, option);
    const bool interior = a > 0 && b < 1;
    if (interior && fa > 0 && fb < 0) {
      Point root;
      root.maximum = true;
      auto slope = [option](const PlanMeasures& m) { return m.aoq_slope[option]; };
      if (!bracketed_root(&evaluations, slope, left.at, right.at, &root.at)) break;
      insert(open + 1, root);
    } else if (!interior || b > kSplitRatio * a) {
      Point split;
      if (!evaluations.at(b < 1 ? middle(a, b) : 0.5 * (a + 1.0), &split.at)) break;
      insert(open + 1, split);
    } else {
      left.settled = true;
    }
  }
  if (solution.outcome == Solution::kFailed) return solution;
  if (solution.outcome != Solution::kCapped) solution.outcome = Solution::kSolved;
  solution.p = points[best_index].at.p;
  solution.at = points[best_index].at;
  return solution;
}

Solution largest_average_sample_number(const vorlanx::SamplingPlan& plan) {
  Solution solution;
  if (is_single(plan) || plan.c1 >= plan.n1) return solution;  // kNone
  Evaluations evaluations(plan, &solution);
  double p = 1.0;
  if (plan.r1 <= plan.n1) {
    const StrictControlWord strict;
    using vorlanx::log_gamma;
    const long double log_odds = ((log_gamma(plan.r1) + log_gamma(plan.n1 - plan.r1 + 1.0)) -
                                  (log_gamma(plan.c1 + 1.0) + log_gamma(plan.n1 - plan.c1))) /
                                 (plan.r1 - 1.0 - plan.c1);
    p = static_cast<double>(1.0L / (1.0L + vorlanx::exponential(static_cast<double>(-log_odds))));
  }
  if (!evaluations.at(p, &solution.at)) return solution;
  solution.outcome = Solution::kSolved;
  solution.p = p;
  return solution;
}

}  // namespace qexhost
