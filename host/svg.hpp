// What the SVG plots of qexhost share: coordinates and text as the files
// write them, lines, the document's start, and tick steps and values for an
// axis.
#pragma once

#include <string>
#include <vector>

namespace qexhost {
namespace svg {

// The text with &, <, > and " escaped for XML.
std::string xml_escaped(const std::string& text);
// A coordinate as the files write it (two decimals).
std::string pixels(double value);
// A line element with the given attributes (`style`, written as given).
std::string line(double x1, double y1, double x2, double y2, const char* style);
// The XML declaration, the svg element of the given size and a white
// background.
std::string document_start(int width, int height);

// A tick step of 1, 2 or 5 times a power of ten that divides `span` into
// about kTickTarget intervals.
constexpr double kTickTarget = 6;
double tick_step(double span);
// The tick values: the multiples of `step` from the first at or above `low`
// (+ 0.0 turns a -0 into 0) to `high`, where a relative 1e-9 lets an end
// that is itself a multiple carry its tick.
std::vector<double> tick_values(double low, double high, double step);

}  // namespace svg
}  // namespace qexhost
