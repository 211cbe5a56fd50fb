// The AOQ curve, its maximum and the CSV and SVG writers (host/curve.hpp).
//
// Every p comes from exact operations on doubles or from multiplications and
// divisions by fixed constants, never from the C library's transcendental
// functions, so that the native and the Windows build pick the same grid and
// write the same files.
#include "host/curve.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "host/number_text.hpp"
#include "host/svg.hpp"

namespace qexhost {

namespace {

using svg::line;
using svg::pixels;
using svg::tick_step;
using svg::tick_values;
using svg::xml_escaped;

// (sqrt 5 - 1) / 2: the fraction of the bracket that each step keeps.
constexpr double kInverseGolden = 0.61803398874989484820;

// The scan of step 1: 2^(-1/16) apart, from 1 down to 2^-40.
constexpr double kScanRatio = 1.0442737824274138403;  // 2^(1/16)
constexpr int kScanPoints = 16 * 40 + 1;

// Evaluates the plan at p; records the first failure and answers NaN for it
// and, without evaluating, for every later p.
class PlanEvaluator {
 public:
  PlanEvaluator(Session& session, const std::string& name, const CurveRequest& request,
                const CurveProgress& progress, int expected)
      : session_(session),
        name_(name),
        arguments_{request.option, request.plan, 0},
        progress_(progress),
        expected_(expected) {}

  double operator()(double p) {
    if (failed_) return std::numeric_limits<double>::quiet_NaN();
    arguments_.p = p;
    const Evaluation evaluation = session_.evaluate(name_, arguments_);
    ++done_;
    if (progress_) progress_(done_, expected_);
    if (evaluation.status == vorlanx::STATUS_OK) return evaluation.result;
    failed_ = true;
    failure_ = evaluation;
    failure_p_ = p;
    return std::numeric_limits<double>::quiet_NaN();
  }

  // Makes the curve a failed one: true when there was a failure.
  bool failed(Curve* curve) const {
    if (!failed_) return false;
    *curve = Curve();
    curve->failure = failure_;
    curve->failure_p = failure_p_;
    return true;
  }

  // The evaluations still to come are now known to be `remaining`.
  void expect(int remaining) { expected_ = done_ + remaining; }

 private:
  Session& session_;
  const std::string& name_;
  ZeldArguments arguments_;  // the plan's, at the p being evaluated
  const CurveProgress& progress_;
  int expected_;
  int done_ = 0;
  bool failed_ = false;
  Evaluation failure_;
  double failure_p_ = 0;
};

// The plot's geometry (pixels).
constexpr int kWidth = 860;
constexpr int kHeight = 540;
constexpr double kLeft = 100, kRight = kWidth - 40, kTop = 86, kBottom = kHeight - 74;
// The title's largest font size, and the width it may take: a bold
// sans-serif character is about 0.62 of the font size wide.
constexpr double kTitleFontSize = 18, kTitleWidth = 800, kBoldCharacterWidth = 0.62;
// Room above the curve's peak, as a fraction of the peak, for the AOQL label.
constexpr double kHeadroom = 0.12;

// The axes' ranges, their tick steps, and the pixel of a p and of an AOQ.
struct Axes {
  double x_low, x_high, x_step;
  double y_high, y_step;
  double x(double p) const { return kLeft + (p - x_low) / (x_high - x_low) * (kRight - kLeft); }
  double y(double aoq) const { return kBottom - aoq / y_high * (kBottom - kTop); }
};

// p from the grid's first point to its last; the AOQ from 0 to the first
// multiple of its tick step that leaves kHeadroom above the peak (the
// curve's, or the AOQL where it is marked).
Axes scaled_axes(const Curve& curve, bool marked) {
  double peak = 0;
  for (const CurvePoint& point : curve.points) peak = point.aoq > peak ? point.aoq : peak;
  if (marked && curve.aoql > peak) peak = curve.aoql;
  const double y_step = tick_step(peak > 0 ? peak * (1 + kHeadroom) : 1);
  double y_high = y_step;
  while (y_high < peak * (1 + kHeadroom)) y_high += y_step;
  const double x_low = curve.points.front().p, x_high = curve.points.back().p;
  return {x_low, x_high, tick_step(x_high - x_low), y_high, y_step};
}

// The title, the function, the option and the plan in a font that fits
// kTitleWidth, and under it the AOQL and its p.
std::string titles(const Curve& curve, const std::string& name, const CurveRequest& request) {
  std::string call = name + "(" + request.option + ";";
  for (int j = kLotSize; j <= kN2; ++j) {
    call += std::string(j == kLotSize ? " " : ", ") + kZeldArgumentNames[j] + " = " +
            shortest(number(request.plan, j));
  }
  const std::string plan_text = xml_escaped(call + ")");
  const std::string title = "AOQ of " + plan_text;
  const double fitting = kTitleWidth / (kBoldCharacterWidth * title.size());
  const std::string centred = "<text x=\"" + std::to_string(kWidth / 2) + "\" y=\"";
  return centred + "34\" text-anchor=\"middle\" font-size=\"" +
         formatted("%.1f", fitting < kTitleFontSize ? fitting : kTitleFontSize) +
         "\" font-weight=\"bold\">" + title + "</text>\n" + centred +
         "60\" text-anchor=\"middle\" font-size=\"15\">AOQL = " + formatted("%.5g", curve.aoql) +
         " at p = " + formatted("%.5g", curve.p_aoql) + "</text>\n";
}

// Grid lines, ticks and tick labels: p below the plot, the AOQ to its left.
std::string grid_and_ticks(const Axes& axes) {
  const char* const grid = "stroke=\"#dddddd\"";
  const char* const tick = "stroke=\"black\"";
  std::string svg = "<g font-size=\"13\">\n";
  for (const double value : tick_values(axes.x_low, axes.x_high, axes.x_step)) {
    const double x = axes.x(value);
    svg += line(x, kTop, x, kBottom, grid);
    svg += line(x, kBottom, x, kBottom + 6, tick);
    svg += "<text x=\"" + pixels(x) + "\" y=\"" + pixels(kBottom + 22) +
           "\" text-anchor=\"middle\">" + formatted("%g", value) + "</text>\n";
  }
  for (const double value : tick_values(0, axes.y_high, axes.y_step)) {
    const double y = axes.y(value);
    svg += line(kLeft, y, kRight, y, grid);
    svg += line(kLeft - 6, y, kLeft, y, tick);
    svg += "<text x=\"" + pixels(kLeft - 10) + "\" y=\"" + pixels(y + 4.5) +
           "\" text-anchor=\"end\">" + formatted("%g", value) + "</text>\n";
  }
  return svg + "</g>\n";
}

// The plot's frame and the axis labels.
std::string frame_and_axis_labels() {
  return "<rect x=\"" + pixels(kLeft) + "\" y=\"" + pixels(kTop) + "\" width=\"" +
         pixels(kRight - kLeft) + "\" height=\"" + pixels(kBottom - kTop) +
         "\" fill=\"none\" stroke=\"black\"/>\n" + "<text x=\"" + pixels((kLeft + kRight) / 2) +
         "\" y=\"" + pixels(kHeight - 22.0) +
         "\" text-anchor=\"middle\" font-size=\"15\">incoming fraction defective p</text>\n" +
         "<text transform=\"translate(26 " + pixels((kTop + kBottom) / 2) +
         ") rotate(-90)\" text-anchor=\"middle\" font-size=\"15\">average outgoing quality "
         "AOQ</text>\n";
}

// The curve: one polyline through the grid points.
std::string curve_path(const Curve& curve, const Axes& axes) {
  std::string svg =
      "<polyline class=\"curve\" fill=\"none\" stroke=\"#1f5fa8\" stroke-width=\"2.2\" "
      "stroke-linejoin=\"round\" points=\"";
  for (size_t i = 0; i < curve.points.size(); ++i) {
    if (i > 0) svg += ' ';
    svg += pixels(axes.x(curve.points[i].p)) + "," + pixels(axes.y(curve.points[i].aoq));
  }
  return svg + "\"/>\n";
}

// The AOQL: a point, dashed lines to both axes, and its value beside it on
// the side towards the plot's middle.
std::string aoql_marker(const Curve& curve, const Axes& axes) {
  const double x = axes.x(curve.p_aoql), y = axes.y(curve.aoql);
  const char* const dashed = "class=\"aoql\" stroke=\"#c0392b\" stroke-dasharray=\"6 4\"";
  const bool right_half = x > (kLeft + kRight) / 2;
  return line(kLeft, y, x, y, dashed) + line(x, y, x, kBottom, dashed) +
         "<circle class=\"aoql\" cx=\"" + pixels(x) + "\" cy=\"" + pixels(y) +
         "\" r=\"5\" fill=\"#c0392b\"/>\n" + "<text x=\"" + pixels(right_half ? x - 10 : x + 10) +
         "\" y=\"" + pixels(y - 12) + "\" text-anchor=\"" + (right_half ? "end" : "start") +
         "\" font-size=\"15\" fill=\"#c0392b\">AOQL " + formatted("%.5g", curve.aoql) + "</text>\n";
}

}  // namespace

Maximum golden_section_maximum(const std::function<double(double)>& f, double low, double high) {
  double a = low, b = high;
  double c = b - kInverseGolden * (b - a), d = a + kInverseGolden * (b - a);
  double fc = f(c), fd = f(d);
  Maximum best;
  while (true) {
    best.x = fc >= fd ? c : d;
    best.value = fc >= fd ? fc : fd;
    if (b - a <= kAoqlRelativeTolerance * best.x) {
      best.converged = true;
      return best;
    }
    if (best.steps == kGoldenSectionCap) return best;
    if (fc >= fd) {  // the maximum lies in [a, d]
      b = d;
      d = c;
      fd = fc;
      c = b - kInverseGolden * (b - a);
      fc = f(c);
    } else {  // in [c, b]
      a = c;
      c = d;
      fc = fd;
      d = a + kInverseGolden * (b - a);
      fd = f(d);
    }
    ++best.steps;
  }
}

std::vector<double> aoql_scan_points() {
  std::vector<double> points(kScanPoints);
  double p = 1;
  for (int k = kScanPoints - 1; k >= 0; --k, p /= kScanRatio) points[k] = p;
  return points;
}

std::vector<double> curve_grid(double from, double to, int count) {
  std::vector<double> grid;
  const int last = count - 1;
  for (int i = 0; i <= last; ++i) grid.push_back(i == last ? to : from + (to - from) * i / last);
  return grid;
}

Curve compute_curve(Session& session, const std::string& name, const CurveRequest& request,
                    const CurveProgress& progress) {
  Curve curve;
  // The search evaluates f twice before its first step and once per step.
  PlanEvaluator aoq(session, name, request, progress,
                    kScanPoints + kGoldenSectionCap + 2 + request.points);

  // 1. The scan, in increasing p.
  std::vector<CurvePoint> scan;
  for (const double p : aoql_scan_points()) scan.push_back({p, aoq(p)});
  if (aoq.failed(&curve)) return curve;
  int peak = 0;
  for (int k = 1; k < kScanPoints; ++k) {
    if (scan[k].aoq > scan[peak].aoq) peak = k;
  }

  // 2. The AOQL.
  const double low = peak > 0 ? scan[peak - 1].p : 0;
  const double high = peak + 1 < kScanPoints ? scan[peak + 1].p : 1;
  const Maximum maximum = golden_section_maximum(aoq, low, high);
  if (aoq.failed(&curve)) return curve;
  aoq.expect(request.points);
  curve.aoql = maximum.value;
  curve.p_aoql = maximum.x;
  curve.converged = maximum.converged;

  // 3. The grid.
  double to = 1;
  for (int k = peak + 1; k < kScanPoints; ++k) {
    if (scan[k].aoq < kCurveEndFraction * curve.aoql) {
      to = scan[k].p;
      break;
    }
  }
  const double from = request.from_given ? request.from : 0;
  if (request.to_given) to = request.to;
  for (const double q : curve_grid(from, to, request.points)) curve.points.push_back({q, aoq(q)});
  if (aoq.failed(&curve)) return curve;
  curve.ok = true;
  return curve;
}

std::string curve_csv(const Curve& curve) {
  std::string csv = "p,aoq\n";
  for (const CurvePoint& point : curve.points) {
    csv += format_double(point.p) + "," + format_double(point.aoq) + "\n";
  }
  return csv;
}

std::string curve_svg(const Curve& curve, const std::string& name, const CurveRequest& request) {
  const bool marked =
      curve.p_aoql >= curve.points.front().p && curve.p_aoql <= curve.points.back().p;
  const Axes axes = scaled_axes(curve, marked);
  return svg::document_start(kWidth, kHeight) + titles(curve, name, request) +
         grid_and_ticks(axes) + frame_and_axis_labels() + curve_path(curve, axes) +
         (marked ? aoql_marker(curve, axes) : std::string()) + "</svg>\n";
}

}  // namespace qexhost
