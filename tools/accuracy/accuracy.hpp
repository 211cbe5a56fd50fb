// The accuracy report: one row per routine and reference set, with the
// number of points, the largest relative error, the largest error in ulps of
// double and the argument where each occurs. Each routine family adds its
// rows from its own file through a Registration object.
#pragma once

#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/reference_table.hpp"

namespace accuracy {

// Error of one result against a reference value.
struct Error {
  long double absolute;  // |got - exact|
  long double relative;  // |got - exact| / |exact| (absolute when exact = 0)
  long double ulps;      // |got - exact| / ulp(exact) in double
};

inline long double ulp_of_double(long double exact) {
  double e = static_cast<double>(std::fabs(exact));
  if (e == 0 || !std::isfinite(e)) return std::ldexp(1.0L, -1074);
  int exponent;
  std::frexp(e, &exponent);
  return std::ldexp(1.0L, std::max(exponent - 53, -1074));
}

inline Error error_of(double got, long double exact) {
  if (std::isnan(got) || std::isnan(exact)) return {INFINITY, INFINITY, INFINITY};
  if (got == exact) return {0, 0, 0};
  long double diff = std::fabs(static_cast<long double>(got) - exact);
  long double rel = exact == 0 ? diff : diff / std::fabs(exact);
  return {diff, rel, diff / ulp_of_double(exact)};
}

class Row {
 public:
  Row(std::string routine, std::string set) : routine_(std::move(routine)), set_(std::move(set)) {}

  void add(double got, long double exact, const std::string& argument) {
    values_.push_back({argument, got});
    Error e = error_of(got, exact);
    ++points_;
    if (e.absolute > max_absolute_ || points_ == 1) {
      max_absolute_ = e.absolute;
      where_absolute_ = argument;
    }
    if (e.relative > max_relative_ || points_ == 1) {
      max_relative_ = e.relative;
      where_relative_ = argument;
    }
    if (e.ulps > max_ulps_ || points_ == 1) {
      max_ulps_ = e.ulps;
      where_ulps_ = argument;
    }
  }

  const std::string& routine() const { return routine_; }
  const std::string& set() const { return set_; }
  int points() const { return points_; }
  long double max_absolute() const { return max_absolute_; }
  const std::string& where_absolute() const { return where_absolute_; }
  long double max_relative() const { return max_relative_; }
  long double max_ulps() const { return max_ulps_; }
  const std::string& where_relative() const { return where_relative_; }
  const std::string& where_ulps() const { return where_ulps_; }
  // Every measured value with its argument, in the order measured.
  const std::vector<std::pair<std::string, double>>& values() const { return values_; }

 private:
  std::string routine_, set_;
  int points_ = 0;
  long double max_absolute_ = 0, max_relative_ = 0, max_ulps_ = 0;
  std::string where_absolute_, where_relative_, where_ulps_;
  std::vector<std::pair<std::string, double>> values_;
};

struct Context {
  std::string data_dir;
  std::vector<Row>* rows;
  reference::Table table(const std::string& name) const { return reference::load(data_dir, name); }
  Row& row(const std::string& routine, const std::string& set) {
    rows->emplace_back(routine, set);
    return rows->back();
  }
  void add(Row row) { rows->push_back(std::move(row)); }
};

// "line 12: x=0.5" for a report's "at" column.
inline std::string where(const reference::Row& row, const std::string& arguments) {
  return "line " + std::to_string(row.line) + ": " + arguments;
}

// "erf.csv (|x| < 5)": the table's file and subset, for a row's set.
inline std::string set_name(const reference::Table& table) {
  return table.path.substr(table.path.find_last_of('/') + 1) + table.subset;
}

// Whether rows whose reference value lies below the normal double range
// (nonzero but smaller than DBL_MIN) are measured.
enum class BelowDoubleRange { kMeasure, kSkip };

// One row: evaluate(row) against the reference column, the "at" columns
// naming the input columns.
template <typename Evaluate>
Row measure(const std::string& routine, const reference::Table& table,
            const std::vector<std::string>& inputs, const std::string& reference_column,
            Evaluate evaluate, BelowDoubleRange below = BelowDoubleRange::kMeasure) {
  Row row(routine, set_name(table));
  for (const auto& r : table.rows) {
    const long double exact = r.extended(reference_column);
    if (below == BelowDoubleRange::kSkip && exact != 0 && std::fabs(exact) < DBL_MIN) continue;
    std::string arguments;
    for (const auto& column : inputs)
      arguments += (arguments.empty() ? "" : " ") + column + "=" + r.text(column);
    row.add(evaluate(r), exact, where(r, arguments));
  }
  return row;
}

using RowMaker = std::function<void(Context&)>;

// Adds a family's rows; order is the name's order (e.g. "1-kernels").
struct Registration {
  Registration(const std::string& order, RowMaker maker);
};
const std::multimap<std::string, RowMaker>& registered();

}  // namespace accuracy
