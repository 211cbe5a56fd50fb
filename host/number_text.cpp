// Reading and writing numbers (host/number_text.hpp) with std::from_chars
// and std::to_chars: correctly rounded, as strtod and printf("%.17g") are,
// so that they give the same bits and the same texts, at a fraction of the
// cost. strtod reads the forms that from_chars does not take.
#include "host/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace qexhost {

namespace {

// The significant digits that %.17g writes.
constexpr int kWrittenDigits = 17;

// from_chars takes its result from an integer computation, correctly
// rounded, except where the text is d 10^e with d < 2^53 and 0 <= e <= 22,
// where it forms the product of the two exact doubles (W. D. Clinger, How
// to read floating point numbers accurately, PLDI 1990). On i386 that
// product is rounded to the x87 unit's 64 bits and then to 53, which can
// miss the nearest double by one (2.3982997731151e+35); below 2^53 it is an
// exact integer. Its values from 2^53 up are read again by strtod.
constexpr double kExactProductLimit = 0x1p53;

}  // namespace

bool parse_number(const char* text, size_t size, double* value) {
  if (size == 0) return false;
  const char* const end = text + size;
  // from_chars takes [-]digits[.digits][(e|E)[+-]digits], inf, infinity
  // and nan; it leaves to strtod leading blanks, a leading +, hex and a
  // value beyond the double range (which it refuses). strtod reads a NaN
  // again (its sign and payload as the text has them), and a value from
  // kExactProductLimit up.
  const std::from_chars_result read = std::from_chars(text, end, *value);
  if (read.ec == std::errc() && read.ptr == end && std::fabs(*value) < kExactProductLimit) {
    return true;
  }
  char* stop = nullptr;
  *value = std::strtod(text, &stop);
  return stop == end;
}

char* format_double(double value, char* text) {
  if (std::isnan(value) || std::isinf(value)) {
    const char* special = std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
    const size_t size = std::strlen(special);
    std::memcpy(text, special, size);
    return text + size;
  }
  return std::to_chars(text, text + kDoubleTextSize, value, std::chars_format::general,
                       kWrittenDigits)
      .ptr;
}

std::string format_double(double value) {
  char text[kDoubleTextSize];
  return std::string(text, format_double(value, text));
}

char* format_hex16(uint64_t bits, char* text) {
  static const char kDigits[] = "0123456789abcdef";
  for (int i = 15; i >= 0; --i, bits >>= 4) text[i] = kDigits[bits & 15];
  return text + 16;
}

constexpr double kWholeNumberLimit = 9007199254740992.0;  // 2^53
std::string shortest(double value) {
  char text[kDoubleTextSize];
  if (std::isnan(value) || std::isinf(value)) return format_double(value);
  if (value < kWholeNumberLimit && value > -kWholeNumberLimit &&
      value == static_cast<double>(static_cast<long long>(value))) {
    std::snprintf(text, sizeof text, "%.0f", value);
    return text;
  }
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

std::string formatted(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace qexhost
