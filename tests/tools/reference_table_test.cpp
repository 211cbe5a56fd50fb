// The reference tables as the tests and the accuracy tool read them: a
// number is its whole field, as strtod and strtold read it; a field they
// read only in part, or an empty one, is refused with its file, line and
// column; every committed table reads.
#include "tools/reference_table.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// A table "# ...", "name,value", then a row per value, written to a file
// of this process in the test's temporary directory, read and removed.
reference::Table table_of(const std::string& name, const std::vector<std::string>& values) {
  const std::string dir = ::testing::TempDir();
  const std::string file = "reference_table_test_" + std::to_string(getpid()) + "_" + name;
  {
    std::ofstream out(dir + "/" + file);
    out << "# written by reference_table_test\nname,value\n";
    for (const auto& v : values) out << "case," << v << "\n";
  }
  reference::Table table = reference::load(dir, file);
  std::remove((dir + "/" + file).c_str());
  return table;
}

// The message of what read() throws, or "" when it throws nothing.
template <typename Read>
std::string refusal(Read read) {
  try {
    read();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(ReferenceTable, NumbersAreTheirWholeFieldInEveryFormOfStrtod) {
  const std::vector<std::string> values = {"0.5",       "-0",     "nan",   "inf",     "-inf",
                                           "0x1p-1074", "1e-400", "1e400", "1e-5000", "-2.5E+3"};
  const auto table = table_of("numbers.csv", values);
  ASSERT_EQ(table.rows.size(), values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    const reference::Row& r = table.rows[i];
    const double d = std::strtod(values[i].c_str(), nullptr);
    const long double e = std::strtold(values[i].c_str(), nullptr);
    const double got = r.number("value");
    const long double got_extended = r.extended("value");
    EXPECT_EQ(std::memcmp(&got, &d, sizeof d), 0) << values[i];
    EXPECT_EQ(std::memcmp(&got_extended, &e, 10), 0) << values[i];
  }
}

TEST(ReferenceTable, AFieldReadInPartOrEmptyIsRefusedWithItsPlace) {
  const std::vector<std::string> values = {"1.5x", "", " ", "1.5 ", "abc", "--1", "0x", "1e"};
  const auto table = table_of("refused.csv", values);
  ASSERT_EQ(table.rows.size(), values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    const reference::Row& r = table.rows[i];
    // The rows start on line 3, after the command and the column names.
    const std::string place = table.path + ":" + std::to_string(i + 3) + ": column value: \"" +
                              values[i] + "\" is not a number";
    EXPECT_EQ(refusal([&] { r.number("value"); }), place);
    EXPECT_EQ(refusal([&] { r.extended("value"); }), place);
  }
  EXPECT_EQ(refusal([&] { table.rows[0].number("weight"); }), table.path + ":3: no column weight");
}

// Every table of the test data that the tests and the tool read (all but
// the batch runs' input and output, which qexhost reads) has a number in
// every field of its number columns.
TEST(ReferenceTable, EveryCommittedTableReads) {
  const std::set<std::string> text_columns = {"option", "case", "formula", "mixture",
                                              "set",    "kind", "quantity"};
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(VORLANX_TEST_DATA)) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() == ".csv" && name.rfind("zeld_edge_cases", 0) != 0)
      names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  EXPECT_GT(names.size(), 20u);
  for (const auto& name : names) {
    const auto table = reference::load(VORLANX_TEST_DATA, name);
    EXPECT_FALSE(table.rows.empty()) << name;
    for (const auto& r : table.rows)
      for (const auto& [column, index] : r.layout->columns) {
        if (text_columns.count(column)) continue;
        EXPECT_EQ(refusal([&] { r.extended(column); }), "");
        EXPECT_EQ(refusal([&] { r.number(column); }), "");
      }
  }
}

}  // namespace
