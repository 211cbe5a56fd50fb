// The plan report's page of four plots (host/plan_report.hpp, report_svg):
// each a panel with its axes, ticks, labels, curves and marks, over the
// report's grid of p.
#include <cmath>
#include <string>
#include <vector>

#include "host/number_text.hpp"
#include "host/plan_report.hpp"
#include "host/svg.hpp"

namespace qexhost {

namespace {

using svg::line;
using svg::pixels;

// The page and its panels (pixels): two rows of two below the title.
constexpr int kPageWidth = 1240, kPageHeight = 900;
// The title strip comes off the height before the rows are shared out: each panel is 1240 / 2 =
// 620 wide and (900 - 64) / 2 = 418 high. Inside the margins a plot is 620 - 86 - 28 = 506 by 418
// - 62 - 62 = 294 pixels.
constexpr double kTitleHeight = 64;
constexpr double kPanelWidth = kPageWidth / 2.0;
constexpr double kPanelHeight = (kPageHeight - kTitleHeight) / 2.0;
// Margins of a plot within its panel: room for the tick labels, the axis
// labels and the panel's title.
constexpr double kMarginLeft = 86, kMarginRight = 28, kMarginTop = 62, kMarginBottom = 62;
// Room above the highest value, as a fraction of it.
constexpr double kHeadroom = 0.2;
// Marks nearer than this (pixels) stack their labels. The legend: a stroke
// of kLegendStroke before each name, kLegendGap after it, a character of
// 14-pixel sans-serif about kCharacterWidth wide.
constexpr double kCloseMarks = 30, kLegendStroke = 38, kLegendGap = 26, kCharacterWidth = 7.6;

// Blue draws the first curve of each panel, orange the second. Red marks solved points on the OC
// and ASN curves, while an AOQL mark takes the colour of its own curve, so the pairing there must
// be kept when a colour changes.
constexpr const char* kBlue = "#1f5fa8";
constexpr const char* kOrange = "#d35400";
constexpr const char* kRed = "#c0392b";
constexpr const char* kGrey = "#555555";

// One curve of a panel. y runs parallel to the panel's grid of p, value i belonging to ps[i], so
// both must have the same length. colour and dashes are borrowed pointers, and dashes is read at
// index 0, so a solid line takes an empty string and not a null.
struct Series {
  std::vector<double> y;
  std::string name;  // in the legend; empty: no legend
  const char* colour;
  const char* dashes;  // stroke-dasharray, or empty
};

// A marked point: a dot, dashed lines to both axes and a label beside it.
struct Mark {
  double x, y;
  std::string label;
  const char* colour;
};

// A dashed horizontal line across the plot with a label at its right end.
struct Level {
  double y;
  std::string label;
};

// One plot in the page's two by two grid. The constructor fixes the pixel box and the scales, and
// draw then builds the SVG text without changing the panel. The grid must not be empty, its first
// and last p must differ since x divides by their distance, and these two are taken as the ends of
// the axis.
class Panel {
 public:
  Panel(int column, int row, const std::vector<double>& ps, double y_high)
      : left_(column * kPanelWidth + kMarginLeft),
        right_((column + 1) * kPanelWidth - kMarginRight),
        top_(kTitleHeight + row * kPanelHeight + kMarginTop),
        bottom_(kTitleHeight + (row + 1) * kPanelHeight - kMarginBottom),
        x_low_(ps.front()),
        x_high_(ps.back()),
        ps_(ps) {
    y_step_ = svg::tick_step(y_high);
    // The axis ends on a whole number of steps at or above y_high, so its top is a tick. The
    // factor 1 - 1e-9 absorbs the rounding of repeated addition: ten steps of 0.1 sum to
    // 0.9999999999999999, and a bare comparison with 1 would add an eleventh step.
    y_high_ = y_step_;
    while (y_high_ < y_high * (1 - 1e-9)) y_high_ += y_step_;
  }

  // Linear from the grid's first p at left_ to its last at right_. In the left column, over a grid
  // from 0 to 0.1, p = 0.05 falls at 86 + 0.5 * 506 = 339.
  double x(double p) const { return left_ + (p - x_low_) / (x_high_ - x_low_) * (right_ - left_); }
  // SVG's y grows downwards, hence the subtraction: 0 lies on bottom_ and y_high_ on top_.
  double y(double v) const { return bottom_ - v / y_high_ * (bottom_ - top_); }
  // Solved points come from the whole range of p while the grid may cover only part of it; mark
  // uses this test to leave out those beside the plot.
  bool shows(double p) const { return p >= x_low_ && p <= x_high_; }

  // SVG paints later elements over earlier ones, so the order of the calls is the stacking: grid
  // lines lowest, then levels, curves and marks, with the dots on top of the curves they belong
  // to.
  std::string draw(const std::string& title, const std::string& y_label,
                   const std::vector<Series>& series, const std::vector<Mark>& marks,
                   const std::vector<Level>& levels) const {
    std::string out = frame(title, y_label);
    for (const Level& level : levels) {
      out += line(left_, y(level.y), right_, y(level.y),
                  "stroke=\"#7f8c8d\" stroke-width=\"1.5\" stroke-dasharray=\"8 5\"");
      out += "<text x=\"" + pixels(right_ - 6) + "\" y=\"" + pixels(y(level.y) - 7) +
             "\" text-anchor=\"end\" font-size=\"14\" fill=\"" + kGrey + "\">" +
             svg::xml_escaped(level.label) + "</text>\n";
    }
    for (const Series& s : series) out += curve(s);
    // Marks go by index because the place of a label depends on the marks before it in the list.
    for (size_t i = 0; i < marks.size(); ++i) out += mark(marks, i);
    out += legend(series);
    return out;
  }

 private:
  // The grid lines, ticks and tick labels share the group's 13-pixel font; the titles after it set
  // their own sizes. The vertical ticks reuse y_step_, the step y_high_ was built from, so that
  // the top of the box carries a tick.
  std::string frame(const std::string& title, const std::string& y_label) const {
    std::string out = "<g font-size=\"13\">\n";
    for (const double value : svg::tick_values(x_low_, x_high_, svg::tick_step(x_high_ - x_low_))) {
      out += line(x(value), top_, x(value), bottom_, "stroke=\"#e3e3e3\"");
      out += line(x(value), bottom_, x(value), bottom_ + 5, "stroke=\"black\"");
      out += "<text x=\"" + pixels(x(value)) + "\" y=\"" + pixels(bottom_ + 20) +
             "\" text-anchor=\"middle\">" + formatted("%g", value) + "</text>\n";
    }
    for (const double value : svg::tick_values(0, y_high_, y_step_)) {
      out += line(left_, y(value), right_, y(value), "stroke=\"#e3e3e3\"");
      out += line(left_ - 5, y(value), left_, y(value), "stroke=\"black\"");
      out += "<text x=\"" + pixels(left_ - 9) + "\" y=\"" + pixels(y(value) + 4.5) +
             "\" text-anchor=\"end\">" + formatted("%g", value) + "</text>\n";
    }
    out += "</g>\n<rect x=\"" + pixels(left_) + "\" y=\"" + pixels(top_) + "\" width=\"" +
           pixels(right_ - left_) + "\" height=\"" + pixels(bottom_ - top_) +
           "\" fill=\"none\" stroke=\"black\"/>\n";
    out += "<text x=\"" + pixels((left_ + right_) / 2) + "\" y=\"" + pixels(top_ - 36) +
           "\" text-anchor=\"middle\" font-size=\"17\" font-weight=\"bold\">" +
           svg::xml_escaped(title) + "</text>\n";
    out += "<text x=\"" + pixels((left_ + right_) / 2) + "\" y=\"" + pixels(bottom_ + 44) +
           "\" text-anchor=\"middle\" font-size=\"14\">incoming fraction defective p</text>\n";
    out += "<text transform=\"translate(" + pixels(left_ - 62) + " " +
           pixels((top_ + bottom_) / 2) + ") rotate(-90)\" text-anchor=\"middle\" " +
           "font-size=\"14\">" + svg::xml_escaped(y_label) + "</text>\n";
    return out;
  }

  // Nothing clips the line to the box: the y_high given to the constructor has to cover the
  // series, or the curve runs into the title above.
  std::string curve(const Series& s) const {
    std::string out = "<polyline class=\"curve\" fill=\"none\" stroke=\"" + std::string(s.colour) +
                      "\" stroke-width=\"2.4\" stroke-linejoin=\"round\"";
    if (s.dashes[0] != '\0') out += " stroke-dasharray=\"" + std::string(s.dashes) + "\"";
    out += " points=\"";
    for (size_t i = 0; i < ps_.size(); ++i) {
      if (i > 0) out += ' ';
      out += pixels(x(ps_[i])) + "," + pixels(y(s.y[i]));
    }
    return out + "\"/>\n";
  }

  // The label beside the dot, towards the plot's middle, one line lower
  // for each earlier mark within kCloseMarks pixels, so that close marks
  // keep their labels apart (upwards, into the headroom above the curves).
  std::string mark(const std::vector<Mark>& marks, size_t n) const {
    const Mark& m = marks[n];
    if (!shows(m.x)) return "";
    const double px = x(m.x), py = y(m.y);
    int close = 0;
    // Only earlier marks that are drawn count. A mark outside the grid's range has no label to
    // avoid, and counting it would leave a gap.
    for (size_t i = 0; i < n; ++i) {
      if (shows(marks[i].x) && std::fabs(x(marks[i].x) - px) < kCloseMarks &&
          std::fabs(y(marks[i].y) - py) < kCloseMarks)
        ++close;
    }
    const std::string dashed =
        "class=\"mark\" stroke=\"" + std::string(m.colour) + "\" stroke-dasharray=\"5 4\"";
    // In the right half the text ends 10 pixels left of the dot, in the left half it starts 10
    // pixels right of it, so a long label runs into the plot and not over its edge.
    const bool right_half = px > (left_ + right_) / 2;
    // The baseline sits 10 pixels above the dot, and 19 higher for each close earlier mark: the
    // second of two close marks gets py - 29.
    double label_y = py - 10 - 19 * close;
    // For a dot at top_ + 20 the label would stand at top_ + 10, across the frame, so it goes to
    // py + 22 = top_ + 42 instead. Further close marks then stack downwards.
    if (label_y < top_ + 16) label_y = py + 22 + 19 * close;  // under a dot at the top
    return line(left_, py, px, py, dashed.c_str()) + line(px, py, px, bottom_, dashed.c_str()) +
           "<circle class=\"mark\" cx=\"" + pixels(px) + "\" cy=\"" + pixels(py) +
           "\" r=\"4.5\" fill=\"" + m.colour + "\"/>\n" + "<text x=\"" +
           pixels(right_half ? px - 10 : px + 10) + "\" y=\"" + pixels(label_y) +
           "\" text-anchor=\"" + (right_half ? "end" : "start") + "\" font-size=\"14\" fill=\"" +
           m.colour + "\">" + svg::xml_escaped(m.label) + "</text>\n";
  }

  // One row between the panel's title and the plot, centred: a stroke and
  // the name for each named series.
  std::string legend(const std::vector<Series>& series) const {
    // A first pass adds up the row's width, since centring needs it before anything is drawn. It
    // must skip the same series and advance by the same amounts as the drawing loop below.
    double width = 0;
    for (const Series& s : series) {
      if (!s.name.empty()) width += kLegendStroke + kCharacterWidth * s.name.size() + kLegendGap;
    }
    if (width == 0) return "";
    // width includes a gap after the last name that nobody sees; adding kLegendGap back centres
    // the visible part. For names of 21 and 22 characters width is 223.6 + 231.2 = 454.8, the
    // visible row 428.8, and in the right column lx = (706 + 1212 - 428.8) / 2 = 744.6.
    double lx = (left_ + right_ - width + kLegendGap) / 2;
    const double row = top_ - 12;
    std::string out;
    for (const Series& s : series) {
      if (s.name.empty()) continue;
      std::string style = "stroke=\"" + std::string(s.colour) + "\" stroke-width=\"2.4\"";
      if (s.dashes[0] != '\0') style += " stroke-dasharray=\"" + std::string(s.dashes) + "\"";
      // The stroke is kLegendStroke - 8 = 30 pixels long, which leaves 8 before the name, and is
      // raised 5 above the baseline to run level with the middle of the letters.
      out += line(lx, row - 5, lx + kLegendStroke - 8, row - 5, style.c_str());
      out += "<text x=\"" + pixels(lx + kLegendStroke) + "\" y=\"" + pixels(row) +
             "\" font-size=\"14\">" + svg::xml_escaped(s.name) + "</text>\n";
      lx += kLegendStroke + kCharacterWidth * s.name.size() + kLegendGap;
    }
    return out;
  }

  double left_, right_, top_, bottom_;
  double x_low_, x_high_, y_high_ = 1, y_step_ = 1;
  // A reference, not a copy: the vector must outlive the panel, as the local ps of report_svg
  // does.
  const std::vector<double>& ps_;
};

std::string short_number(double value) { return formatted("%.4g", value); }

std::string plan_title(const vorlanx::SamplingPlan& plan) {
  if (is_single(plan)) {
    return "Single sampling plan: N = " + shortest(plan.lot_size) + ", n = " + shortest(plan.n1) +
           ", c = " + shortest(plan.c1);
  }
  return "Double sampling plan: N = " + shortest(plan.lot_size) + ", n1 = " + shortest(plan.n1) +
         ", c1 = " + shortest(plan.c1) + ", r1 = " + shortest(plan.r1) +
         ", n2 = " + shortest(plan.n2) + ", c2 = " + shortest(plan.c2);
}

// Starting from 0 makes an empty list give 0. A NaN compares false and is passed over.
double highest(const std::vector<double>& values) {
  double top = 0;
  for (const double v : values) top = v > top ? v : top;
  return top;
}

}  // namespace

// Turns the rows of the table into one column per measure and draws four panels over the shared
// ps. It needs a report whose table is filled, as every panel reads the first and last p.
std::string report_svg(const ReportRequest& request, const Report& report) {
  const vorlanx::SamplingPlan& plan = request.plan;
  std::vector<double> ps, pa, asn, curtailed, aoq_rep, aoq_norep, ati;
  for (const PlanMeasures& m : report.table) {
    ps.push_back(m.p);
    pa.push_back(m.pa);
    asn.push_back(m.asn);
    curtailed.push_back(m.asn_curtailed);
    aoq_rep.push_back(m.aoq[kReplaced]);
    aoq_norep.push_back(m.aoq[kNotReplaced]);
    ati.push_back(m.ati);
  }
  std::string out = svg::document_start(kPageWidth, kPageHeight);
  out += "<text x=\"" + std::to_string(kPageWidth / 2) +
         "\" y=\"38\" text-anchor=\"middle\" font-size=\"21\" font-weight=\"bold\">" +
         svg::xml_escaped(plan_title(plan)) + "</text>\n";

  // OC: Pa with the risk points.
  std::vector<Mark> risk;
  // risk_pa and risk_points are parallel. A point without a solution has no p to mark; the mark's
  // height is the Pa asked for, not one evaluated again at the solved p.
  for (size_t i = 0; i < report.risk_pa.size(); ++i) {
    const Solution& point = report.risk_points[i];
    if (point.outcome == Solution::kNone) continue;
    risk.push_back({point.p, report.risk_pa[i],
                    "Pa " + shortest(report.risk_pa[i]) + " at p = " + short_number(point.p),
                    kRed});
  }
  // Pa cannot exceed 1, so this axis takes no headroom; a label too near the top is moved under
  // its dot by mark.
  out += Panel(0, 0, ps, 1.0)
             .draw("Operating characteristic (OC)", "probability of acceptance Pa",
                   {{pa, "", kBlue, ""}}, risk, {});

  // ASN, full and curtailed.
  if (is_single(plan)) {
    // With n2 = 0 the ASN is n1 at every p, a flat line, so the scale comes from the plan: n = 50
    // asks for an axis up to at least 60.
    out += Panel(1, 0, ps, plan.n1 * (1 + kHeadroom))
               .draw("Average sample number (ASN)", "items inspected per lot",
                     {{asn, "ASN = n", kBlue, ""}}, {}, {});
  } else {
    std::vector<Mark> largest;
    if (report.largest_asn.outcome == Solution::kSolved) {
      largest.push_back({report.largest_asn.p, report.largest_asn.at.asn,
                         "largest " + short_number(report.largest_asn.at.asn) +
                             " at p = " + short_number(report.largest_asn.p),
                         kRed});
    }
    // The full second sample sets the scale for both curves, since stopping early on rejection can
    // only lower the count.
    out += Panel(1, 0, ps, highest(asn) * (1 + kHeadroom))
               .draw("Average sample number (ASN)", "items inspected per lot",
                     {{asn, "second sample in full", kBlue, ""},
                      {curtailed, "curtailed on rejection", kOrange, "9 5"}},
                     largest, {});
  }

  // AOQ of both options with their AOQLs.
  const double aoql_rep = report.aoql[kReplaced].at.aoq[kReplaced];
  const double aoql_norep = report.aoql[kNotReplaced].at.aoq[kNotReplaced];
  // The largest AOQ may lie between two grid points or beyond the grid, so the axis allows for the
  // solved AOQL too. The option without replacement is enough for both: it divides by N - m p
  // where the other divides by N, and so is never the smaller.
  const double aoq_top = highest(aoq_norep) > aoql_norep ? highest(aoq_norep) : aoql_norep;
  out += Panel(0, 1, ps, aoq_top * (1 + kHeadroom))
             .draw("Average outgoing quality (AOQ)", "average outgoing quality AOQ",
                   {{aoq_rep, "defectives replaced", kBlue, ""},
                    {aoq_norep, "not replaced", kOrange, "9 5"}},
                   {{report.aoql[kReplaced].p, aoql_rep,
                     "AOQL " + short_number(aoql_rep) +
                         " (REP) at p = " + short_number(report.aoql[kReplaced].p),
                     kBlue},
                    {report.aoql[kNotReplaced].p, aoql_norep,
                     "AOQL " + short_number(aoql_norep) +
                         " (NOREP) at p = " + short_number(report.aoql[kNotReplaced].p),
                     kOrange}},
                   {});

  // ATI with the lot size.
  out += Panel(1, 1, ps, plan.lot_size * (1 + kHeadroom))
             .draw("Average total inspection (ATI)", "items inspected per lot",
                   {{ati, "", kBlue, ""}}, {}, {{plan.lot_size, "N = " + shortest(plan.lot_size)}});
  return out + "</svg>\n";
}

}  // namespace qexhost
