// Tables of hostile inputs for the kernels: each call runs under the strict
// host control word, where a trap fails the case and names the call, and its
// value is checked against the expected value and against the same call
// under the test process's own word, which masks every exception.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/strict_control_word.hpp"

namespace hostile {

// What a call must give: exactly a value (bit for bit, so the sign of a zero
// counts; any NaN matches a NaN), a value within a relative tolerance, or
// any finite value.
struct Expected {
  enum Kind { kExactly, kNear, kFinite } kind;
  long double value;
  long double relative;
};
inline Expected exactly(long double value) { return {Expected::kExactly, value, 0}; }
inline Expected near(long double value, long double relative) {
  return {Expected::kNear, value, relative};
}
inline Expected finite() { return {Expected::kFinite, 0, 0}; }
constexpr double kInf = __builtin_inf();
constexpr double kNaN = __builtin_nan("");

inline bool identical(long double a, long double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return std::memcmp(&a, &b, 10) == 0;  // the 80 bits of the extended format
}

inline bool meets(long double got, const Expected& e) {
  switch (e.kind) {
    case Expected::kExactly:
      return identical(got, e.value);
    case Expected::kNear:
      return std::fabs(got - e.value) <= e.relative * std::fabs(e.value);
    case Expected::kFinite:
      return std::isfinite(got);
  }
  return false;
}

inline std::string text(long double x) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.21Lg", x);
  return buffer;
}

// "power(1e+300, 100)": a call with its double arguments as %.17g.
template <typename... Arguments>
std::string call(const char* routine, Arguments... arguments) {
  std::string s = std::string(routine) + "(";
  const char* separator = "";
  for (double a : {static_cast<double>(arguments)...}) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%.17g", separator, a);
    s += buffer;
    separator = ", ";
  }
  return s + ")";
}

// f() (an extended or double value) under the strict word and under the
// masked word: no trap, the same value under both, and the expected one.
template <typename F>
::testing::AssertionResult behaves(const std::string& call, F f, const Expected& expected) {
  volatile long double strict = 0;
  if (!testing_support::runs_without_trap([&] { strict = f(); }))
    return ::testing::AssertionFailure() << call << " traps under the strict control word";
  const long double masked = f();
  if (!identical(strict, masked))
    return ::testing::AssertionFailure()
           << call << " = " << text(strict) << " under the strict word but " << text(masked)
           << " with every exception masked";
  if (!meets(strict, expected))
    return ::testing::AssertionFailure()
           << call << " = " << text(strict) << ", expected "
           << (expected.kind == Expected::kFinite ? std::string("a finite value")
                                                  : text(expected.value));
  return ::testing::AssertionSuccess();
}

}  // namespace hostile
