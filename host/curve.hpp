// The AOQ curve of a double-sampling plan and its maximum, the average
// outgoing quality limit (AOQL), from the values of the loaded module's ZELD:
// a grid of incoming fractions defective p, a golden-section search for the
// AOQL and the p at which it occurs, and the curve's CSV and SVG files.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/session.hpp"

namespace qexhost {

// The golden-section search stops when its bracket is no wider than this
// fraction of the best p found, or after kGoldenSectionCap steps.
constexpr double kAoqlRelativeTolerance = 1e-10;
constexpr int kGoldenSectionCap = 200;

// The default grid ends at the first p beyond the AOQL at which the AOQ has
// fallen below this fraction of the AOQL.
constexpr double kCurveEndFraction = 0.01;
constexpr int kDefaultCurvePoints = 201;

struct Maximum {
  double x = 0;
  double value = 0;
  int steps = 0;
  bool converged = false;  // false: stopped at kGoldenSectionCap
};

// Golden-section search (Kiefer 1953; Press et al., Numerical Recipes,
// 2nd ed., 10.1) for a maximum of f inside [low, high], for an f that rises
// and then falls there. Each step keeps the two points of the bracket that
// enclose the better interior point and evaluates f once, shrinking the
// bracket by 0.618. Stops when high - low <= kAoqlRelativeTolerance * x at
// the best point x found, and returns it with its value; at
// kGoldenSectionCap steps (a maximum at or next to p = 0, where no relative
// width is reached) returns the best point found with converged false. f is
// never evaluated at low or high themselves.
Maximum golden_section_maximum(const std::function<double(double)>& f, double low, double high);

// What to draw: ZELD's option and plan, the p range, when given (from,
// to), and the number of grid points (at least 2).
struct CurveRequest {
  std::string option;
  Plan plan;
  bool from_given = false;
  double from = 0;
  bool to_given = false;
  double to = 0;
  int points = kDefaultCurvePoints;
};

struct CurvePoint {
  double p;
  double aoq;
};

struct Curve {
  // false: an evaluation failed (the module rejected the plan or p); nothing
  // else below is set.
  bool ok = false;
  Evaluation failure;
  double failure_p = 0;

  double aoql = 0;
  double p_aoql = 0;
  bool converged = false;  // the golden-section search met its tolerance
  std::vector<CurvePoint> points;
};

// The scan of compute_curve's step 1 in increasing p: 2^(-k/16) for k = 640
// down to 0, each by repeated division by 2^(1/16) from 1.
std::vector<double> aoql_scan_points();
// `count` (at least 2) values of p evenly spaced from `from` to `to`, the
// last `to` itself: from + (to - from) i / (count - 1).
std::vector<double> curve_grid(double from, double to, int count);

// Told after each evaluation how many are done and how many are expected
// in all (an upper bound until the AOQL search has ended).
using CurveProgress = std::function<void(int done, int expected)>;

// Evaluates function `name` (ZELD) of `session` for the plan:
// 1. a scan of p = 2^(-k/16), k = 640 down to 0 (p from 2^-40 to 1, by
//    repeated division by 2^(1/16) from 1), whose
//    largest AOQ at p_k brackets the AOQL in [p_(k+1), p_(k-1)] (0 below the
//    smallest, 1 above the largest);
// 2. the golden-section search in that bracket;
// 3. the grid: `points` values of p evenly spaced from `from` (default 0) to
//    `to` (default the first scan point beyond the AOQL whose AOQ is below
//    kCurveEndFraction of the AOQL, or 1 when there is none).
// The first evaluation that does not return STATUS_OK ends the computation
// with ok false, the evaluation and its p.
Curve compute_curve(Session& session, const std::string& name, const CurveRequest& request,
                    const CurveProgress& progress = {});

// The CSV file: "p,aoq" and one line per grid point, each number %.17g.
std::string curve_csv(const Curve& curve);

// The SVG file: a plot of the AOQ against p: axes with ticks, tick labels
// and axis labels, the curve as one polyline (class "curve"), the AOQL
// marked by a point and dashed lines to the axes (when its p lies in the
// plotted range), and the function, the option and the plan in the title.
std::string curve_svg(const Curve& curve, const std::string& name, const CurveRequest& request);

}  // namespace qexhost
