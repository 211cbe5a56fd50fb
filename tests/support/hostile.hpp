// Tables of hostile inputs: each call runs under the test process's own
// control word, which masks every exception, and then under the strict host
// control word, where a trap fails the case and names the call. Its outcome
// (a status and the values it gives) must be the same under both words, bit
// for bit, and the expected one.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "host/host.hpp"
#include "kernels/double_bits.hpp"
#include "kernels/log_scale.hpp"
#include "tests/support/strict_control_word.hpp"

namespace hostile {

constexpr double kInf = __builtin_inf();
constexpr double kNaN = __builtin_nan("");
// The ends of the finite positive doubles: the least subnormal, 2^-1074,
// and the largest double.
constexpr double kSubnormal = 0x1p-1074;
constexpr double kMax = 0x1.fffffffffffffp1023;
// The doubles next to 1.
constexpr double kBelowOne = 0x1.fffffffffffffp-1;
constexpr double kAboveOne = 0x1.0000000000001p0;
// A signalling NaN: loading it into the x87 unit raises invalid.
inline const double kSignallingNaN = vorlanx::double_from_bits(0x7FF0000000000001ull);
// ln 1/2 and ln sqrt(2 pi), rounded to double: the log tails and the log
// density of a normal at its mean.
constexpr double kLogHalf = -0.6931471805599453;
constexpr double kLogSqrtTwoPi = 0.9189385332046728;
// Preset in every output a case reads: an output the call leaves alone
// keeps it.
constexpr double kUnwritten = 12345.0;

// What a value must be: exactly a value (bit for bit, so the sign of a zero
// counts; any NaN matches a NaN), a value within a relative tolerance, a
// finite value other than those the tables name exactly (0, kLogZero,
// kUnwritten), or a double of exactly the given bits (a NaN told apart
// from other NaNs).
struct Expected {
  enum Kind { kExactly, kNear, kFinite, kBits } kind;
  long double value;
  long double relative;
  uint64_t bits;
};
inline Expected exactly(long double value) { return {Expected::kExactly, value, 0, 0}; }
inline Expected near(long double value, long double relative) {
  return {Expected::kNear, value, relative, 0};
}
inline Expected finite() { return {Expected::kFinite, 0, 0, 0}; }
inline Expected unwritten() { return exactly(kUnwritten); }
inline Expected bits(uint64_t bits) { return {Expected::kBits, 0, 0, bits}; }
// The host's missing value, a signalling NaN.
inline Expected missing() { return bits(qexhost::kMissingValueBits); }
// The caller's value of an input field, bit for bit.
inline Expected kept(double input) { return bits(vorlanx::bits_of(input)); }
// A routine's documented value v: a NaN, 0 and +-inf themselves, anything
// else to within 4 ulps (2^-51 relative).
inline Expected documented(double v) {
  if (std::isnan(v) || v == 0 || std::isinf(v)) return exactly(v);
  return near(v, 0x1p-51L);
}

// One value of a call's outcome, named for the failure message: a double,
// or an extended value (the 80 bits of its format compared).
template <typename T>
struct Value {
  const char* name;
  T value;
};
template <typename T>
struct Outcome {
  int32_t status;  // 0 for a routine without one
  std::vector<Value<T>> values;
};

template <typename T>
bool identical(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T) == sizeof(double) ? sizeof(double) : 10) == 0;
}

template <typename T>
bool meets(const T& got, const Expected& e) {
  switch (e.kind) {
    case Expected::kExactly:
      if (std::isnan(e.value)) return std::isnan(got);
      return identical(got, static_cast<T>(e.value));
    case Expected::kNear:
      return std::fabs(got - e.value) <= e.relative * std::fabs(e.value);
    case Expected::kFinite:
      return std::isfinite(got) && got != 0 && got != vorlanx::kLogZero && got != kUnwritten;
    case Expected::kBits: {
      uint64_t got_bits = 0;
      std::memcpy(&got_bits, &got, sizeof got_bits);
      return sizeof(T) == sizeof(double) && got_bits == e.bits;
    }
  }
  return false;
}

inline std::string text(double x) {
  char buffer[48];
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  if (std::isnan(x))
    std::snprintf(buffer, sizeof buffer, "NaN 0x%016llx", (unsigned long long)bits);
  else
    std::snprintf(buffer, sizeof buffer, "%.17g", x);
  return buffer;
}
inline std::string text(long double x) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.21Lg", x);
  return buffer;
}

inline std::string text(const Expected& e) {
  char buffer[40];
  switch (e.kind) {
    case Expected::kExactly:
      return text(e.value);
    case Expected::kNear:
      std::snprintf(buffer, sizeof buffer, " within %Lg relative", e.relative);
      return text(e.value) + buffer;
    case Expected::kFinite:
      return "a finite value";
    case Expected::kBits:
      std::snprintf(buffer, sizeof buffer, "0x%016llx", (unsigned long long)e.bits);
      return buffer;
  }
  return "?";
}

// "power(1e+300, 100)": a call with its double arguments as %.17g.
template <typename... Arguments>
std::string call(const char* routine, Arguments... arguments) {
  std::string s = std::string(routine) + "(";
  const char* separator = "";
  for (double a : {static_cast<double>(arguments)...}) {
    s += separator + text(a);
    separator = ", ";
  }
  return s + ")";
}

// "log_normal_tails(1e+200) log_upper", or the call alone for its only value.
inline std::string named(const std::string& call, const char* name) {
  return *name ? call + " " + name : call;
}

// f() gives an Outcome. It runs twice, under the masked word and then under
// the strict word, so that what it leaves behind (a record it fills) is the
// strict run's: no trap, and the same outcome under both words, which is
// the strict run's outcome in *strict.
template <typename F>
::testing::AssertionResult runs_alike(const std::string& call, F f, decltype(f())* strict) {
  const auto masked = f();
  if (!testing_support::runs_without_trap([&] { *strict = f(); }))
    return ::testing::AssertionFailure() << call << " traps under the strict control word";
  if (strict->status != masked.status)
    return ::testing::AssertionFailure()
           << call << " gives status " << strict->status << " under the strict word but "
           << masked.status << " with every exception masked";
  for (size_t i = 0; i < strict->values.size(); ++i) {
    const auto& value = strict->values[i];
    if (!identical(value.value, masked.values[i].value))
      return ::testing::AssertionFailure()
             << named(call, value.name) << " = " << text(value.value)
             << " under the strict word but " << text(masked.values[i].value)
             << " with every exception masked";
  }
  return ::testing::AssertionSuccess();
}

// runs_alike, and the expected status and values, in the order f gives them.
template <typename F>
::testing::AssertionResult behaves(const std::string& call, F f, int32_t status,
                                   std::initializer_list<Expected> expected) {
  decltype(f()) strict;
  const ::testing::AssertionResult alike = runs_alike(call, f, &strict);
  if (!alike) return alike;
  if (strict.status != status)
    return ::testing::AssertionFailure()
           << call << " gives status " << strict.status << ", expected " << status;
  if (strict.values.size() != expected.size())
    return ::testing::AssertionFailure() << call << " gives " << strict.values.size()
                                         << " values, the case expects " << expected.size();
  const Expected* e = expected.begin();
  for (const auto& value : strict.values) {
    if (!meets(value.value, *e))
      return ::testing::AssertionFailure()
             << named(call, value.name) << " = " << text(value.value) << ", expected " << text(*e);
    ++e;
  }
  return ::testing::AssertionSuccess();
}

// f() gives one value, extended or double, and no status.
template <typename F>
::testing::AssertionResult behaves(const std::string& call, F f, const Expected& expected) {
  return behaves(call,
                 [&] {
                   return Outcome<long double>{0, {{"", static_cast<long double>(f())}}};
                 },
                 0, {expected});
}

}  // namespace hostile
