/*
 * Static Registration objects fill one map with row makers, which are then listed or run by family
 * name in ascending order number.
 */
#include <cstdio>
#include <map>

#include "tools/accuracy/accuracy.hpp"

namespace accuracy {

namespace {

struct Family {
  std::string name;
  RowMaker maker;
};

// A function-local static, so the map exists before the first Registration uses it, whatever order
// the source files initialize in.
std::map<int, Family>& all_families() {
  static std::map<int, Family> all;
  return all;
}

}  // namespace

const char* measure_name(Measure measure) {
  return measure == Measure::kUlps ? "ulps" : "absolute";
}

std::string figure(long double value) {
  char text[32];
  // Three significant digits: 1234.5 becomes 1.23e+03.
  std::snprintf(text, sizeof text, "%.3Lg", value);
  return text;
}

Registration::Registration(int order, const std::string& family, RowMaker maker) {
  // emplace keeps the first entry, so each family needs a distinct order.
  all_families().emplace(order, Family{family, std::move(maker)});
}

std::vector<std::string> families() {
  std::vector<std::string> names;
  for (const auto& [order, family] : all_families()) names.push_back(family.name);
  return names;
}

std::vector<Row> measure_family(const std::string& family, const std::string& data_dir,
                                ZeldEvaluation zeld) {
  std::vector<Row> rows;
  Context context{data_dir, &rows, std::move(zeld)};
  // An unknown family matches no entry and yields no rows.
  for (const auto& [order, f] : all_families())
    if (f.name == family) f.maker(context);
  return rows;
}

}  // namespace accuracy
