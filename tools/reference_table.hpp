// Reads the reference tables of tests/data: CSV files whose first line is
// the command that made them ("# ..."), whose second line names the columns,
// and whose other lines hold one case each. Inputs are written so that they
// parse back to the exact doubles the routines receive; reference values
// carry more digits than a long double holds.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace reference {

// The file a table was read from and the index of each of its columns,
// shared by the table's rows.
struct Layout {
  std::string path;
  std::map<std::string, size_t> columns;
};

struct Row {
  int line = 0;  // line number in the file, for messages
  std::vector<std::string> fields;
  std::shared_ptr<const Layout> layout;

  const std::string& text(const std::string& column) const {
    auto it = layout->columns.find(column);
    if (it == layout->columns.end()) throw std::runtime_error(place() + ": no column " + column);
    return fields.at(it->second);
  }
  // The field read whole as a double (strtod) or a long double (strtold):
  // every form they read (nan, inf, hex, exponents beyond the range); an
  // empty field or one they read only in part throws, naming the file, the
  // line and the column.
  double number(const std::string& column) const { return whole(column, std::strtod); }
  long double extended(const std::string& column) const { return whole(column, std::strtold); }

 private:
  std::string place() const { return layout->path + ":" + std::to_string(line); }

  template <typename T>
  T whole(const std::string& column, T (*read)(const char*, char**)) const {
    const std::string& field = text(column);
    char* end = nullptr;
    const T value = read(field.c_str(), &end);
    if (field.empty() || end != field.c_str() + field.size())
      throw std::runtime_error(place() + ": column " + column + ": \"" + field +
                               "\" is not a number");
    return value;
  }
};

struct Table {
  std::string path;
  std::string subset;  // names a selection of the file's rows, e.g. " (n <= 1000)"
  std::string command;
  std::vector<Row> rows;
};

inline std::vector<std::string> split_csv_line(const std::string& line) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, ',')) out.push_back(field);
  if (!line.empty() && line.back() == ',') out.emplace_back();
  return out;
}

// Loads data_dir/name; throws on a missing file or a malformed line.
inline Table load(const std::string& data_dir, const std::string& name) {
  Table table;
  table.path = data_dir + "/" + name;
  std::ifstream in(table.path);
  if (!in) throw std::runtime_error("cannot open " + table.path);
  auto layout = std::make_shared<Layout>();
  layout->path = table.path;
  std::map<std::string, size_t>& columns = layout->columns;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (number == 1) {
      table.command = line;
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    auto fields = split_csv_line(line);
    if (columns.empty()) {
      for (size_t i = 0; i < fields.size(); ++i) columns[fields[i]] = i;
      continue;
    }
    if (fields.size() != columns.size())
      throw std::runtime_error(table.path + ":" + std::to_string(number) + ": wrong field count");
    table.rows.push_back(Row{number, std::move(fields), layout});
  }
  return table;
}

// The rows of a table that satisfy keep(row), as a table of their own
// (a subset, named e.g. " (n <= 1000)").
template <typename Keep>
Table select(const Table& table, Keep keep, const std::string& name = "") {
  Table subset = table;
  subset.subset += name;
  subset.rows.clear();
  for (const auto& row : table.rows)
    if (keep(row)) subset.rows.push_back(row);
  return subset;
}

}  // namespace reference
