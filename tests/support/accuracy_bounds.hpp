// One family's rows of the accuracy table (tools/accuracy) against their
// bounds in tools/accuracy/bounds.cpp: each row without a bound, bound
// without a row, or largest error above its bound is a failure that names
// the row and the CSV line of its worst point.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "tools/accuracy/bounds.hpp"

namespace testing_support {

inline void expect_within_bounds(const std::string& family, accuracy::ZeldEvaluation zeld = {}) {
  const auto rows = accuracy::measure_family(family, VORLANX_TEST_DATA, std::move(zeld));
  EXPECT_FALSE(rows.empty()) << "no rows for " << family;
  for (const auto& failure : accuracy::bound_failures(family, rows)) ADD_FAILURE() << failure;
}

}  // namespace testing_support
