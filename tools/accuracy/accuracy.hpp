// The accuracy table: one row per routine and reference set, with the
// number of points and, in each of the two measures (ulps of double and
// absolute error), the largest error, its argument and the RMS error. Each
// routine family adds its rows from its own file through a Registration
// object; tools/accuracy/bounds.cpp holds the bound of every row.
#pragma once

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "host/zeld_arguments.hpp"
#include "tools/reference_table.hpp"

namespace accuracy {

// Error of one result against a reference value.
struct Error {
  long double absolute;  // |got - exact|
  long double ulps;      // |got - exact| / ulp(exact) in double
};

inline long double ulp_of_double(long double exact) {
  double e = static_cast<double>(std::fabs(exact));
  if (e == 0 || !std::isfinite(e)) return std::ldexp(1.0L, -1074);
  int exponent;
  std::frexp(e, &exponent);
  return std::ldexp(1.0L, std::max(exponent - 53, -1074));
}

// The bound of a status-0 logarithm: max(1e-12, 4 ulps of it).
inline long double log_bound(long double exact) {
  const long double ulps = 4 * ulp_of_double(exact);
  return ulps > 1e-12L ? ulps : 1e-12L;
}

inline Error error_of(double got, long double exact) {
  if (std::isnan(got) || std::isnan(exact)) return {INFINITY, INFINITY};
  if (got == exact) return {0, 0};
  const long double diff = std::fabs(static_cast<long double>(got) - exact);
  return {diff, diff / ulp_of_double(exact)};
}

// The two measures of a row's error: ulps of double, |got - exact| /
// ulp(exact), where ulp is the spacing of doubles at the exact value
// (2^-1074 below the normal range), a relative error inside the normal
// range; and the absolute error |got - exact|, for values near 0 or
// spanning magnitudes.
enum class Measure { kUlps, kAbsolute };
const char* measure_name(Measure measure);  // "ulps", "absolute"
// An error or bound as the table prints it: 3 significant digits.
std::string figure(long double value);

// The largest error over a row's points in one measure, the argument where
// it occurs, and the RMS error.
struct Statistic {
  long double max = 0;
  std::string worst;
  long double sum_of_squares = 0;

  void add(long double error, const std::string& argument, bool first) {
    if (error > max || first) {
      max = error;
      worst = argument;
    }
    sum_of_squares += error * error;
  }
};

class Row {
 public:
  Row(std::string routine, std::string set) : routine_(std::move(routine)), set_(std::move(set)) {}

  void add(double got, long double exact, const std::string& argument) {
    values_.push_back({argument, got});
    const Error e = error_of(got, exact);
    ++points_;
    absolute_.add(e.absolute, argument, points_ == 1);
    ulps_.add(e.ulps, argument, points_ == 1);
  }

  const std::string& routine() const { return routine_; }
  const std::string& set() const { return set_; }
  int points() const { return points_; }
  const Statistic& statistic(Measure measure) const {
    return measure == Measure::kUlps ? ulps_ : absolute_;
  }
  long double max(Measure measure) const { return statistic(measure).max; }
  long double rms(Measure measure) const {
    return points_ == 0 ? 0 : std::sqrt(statistic(measure).sum_of_squares / points_);
  }
  const std::string& worst(Measure measure) const { return statistic(measure).worst; }
  // Every measured value with its argument, in the order measured.
  const std::vector<std::pair<std::string, double>>& values() const { return values_; }

 private:
  std::string routine_, set_;
  int points_ = 0;
  Statistic absolute_, ulps_;
  std::vector<std::pair<std::string, double>> values_;
};

// Evaluates ZELD; NaN where it gives no result.
using ZeldEvaluation = std::function<double(const qexhost::ZeldArguments& arguments)>;

struct Context {
  std::string data_dir;
  std::vector<Row>* rows;
  ZeldEvaluation zeld;  // for the function family's rows
  reference::Table table(const std::string& name) const { return reference::load(data_dir, name); }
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

// Adds a family's rows ("kernels", "beta", ...); families are measured in
// the order of their numbers.
struct Registration {
  Registration(int order, const std::string& family, RowMaker maker);
};
// The families' names in their order.
std::vector<std::string> families();
// The rows of one family against the reference tables of data_dir.
std::vector<Row> measure_family(const std::string& family, const std::string& data_dir,
                                ZeldEvaluation zeld = {});

}  // namespace accuracy
