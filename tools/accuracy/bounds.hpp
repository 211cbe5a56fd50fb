// The bound of every row of the accuracy table: per family, routine and
// reference set, the measure of its error and the largest error allowed.
// The tests of each subsystem assert them (bound_failures), and the
// accuracy table prints them beside the measured figures.
#pragma once

#include <string>
#include <vector>

#include "tools/accuracy/accuracy.hpp"

namespace accuracy {

struct Bound {
  const char* family;
  const char* routine;
  const char* set;
  Measure measure;
  double bound;
};

// The bound of a row of the family; nullptr when there is none.
const Bound* bound_of(const std::string& family, const Row& row);

// What the family's measured rows break, one message each: a row without a
// bound, a bound whose row was not measured, a row without points, a
// largest error above its bound (naming the CSV line of the worst point).
std::vector<std::string> bound_failures(const std::string& family, const std::vector<Row>& rows);

}  // namespace accuracy
