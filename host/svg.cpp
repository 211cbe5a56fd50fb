// The SVG helpers of host/svg.hpp.
#include "host/svg.hpp"

#include <cmath>

#include "host/number_text.hpp"

namespace qexhost {
namespace svg {

// One pass over the input, so the & of an entity just written is not escaped again: a<b becomes
// a&lt;b. Single quotes stay as they are, so attribute values holding this text need double
// quotes.
std::string xml_escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string pixels(double value) { return formatted("%.2f", value); }

std::string line(double x1, double y1, double x2, double y2, const char* style) {
  return "<line x1=\"" + pixels(x1) + "\" y1=\"" + pixels(y1) + "\" x2=\"" + pixels(x2) +
         "\" y2=\"" + pixels(y2) + "\" " + style + "/>\n";
}

std::string document_start(int width, int height) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         std::to_string(width) + "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
         std::to_string(width) + " " + std::to_string(height) +
         "\" font-family=\"sans-serif\">\n"
         "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
}

// The span must be positive and finite, or the loops do not end. A span of 100 gives raw = 16.67,
// magnitude 10 and residual 1.67, hence a step of 20 and five intervals.
double tick_step(double span) {
  const double raw = span / kTickTarget;
  double magnitude = 1;
  while (magnitude > raw) magnitude /= 10;
  while (magnitude * 10 <= raw) magnitude *= 10;
  const double residual = raw / magnitude;
  if (residual < 1.5) return magnitude;
  if (residual < 3.5) return 2 * magnitude;
  if (residual < 7.5) return 5 * magnitude;
  return 10 * magnitude;
}

std::vector<double> tick_values(double low, double high, double step) {
  std::vector<double> values;
  // The 1e-9 keeps a quotient just above a whole number, such as 3.0000000001, from rounding up to
  // 4. Multiplying k by the step avoids the error that repeated addition would build up.
  for (double k = std::ceil(low / step - 1e-9) + 0.0; k * step <= high * (1 + 1e-9); ++k) {
    values.push_back(k * step);
  }
  return values;
}

}  // namespace svg
}  // namespace qexhost
