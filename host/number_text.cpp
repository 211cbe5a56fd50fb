// Reading and writing numbers (host/number_text.hpp).
#include "host/number_text.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qexhost {

bool parse_number(const char* text, size_t size, double* value) {
  if (size == 0) return false;
  char* end = nullptr;
  *value = std::strtod(text, &end);
  return end == text + size;
}

char* format_double(double value, char* text) {
  if (std::isnan(value) || std::isinf(value)) {
    const char* special = std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
    const size_t size = std::strlen(special);
    std::memcpy(text, special, size + 1);
    return text + size;
  }
  return text + std::snprintf(text, kDoubleTextSize, "%.17g", value);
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

}  // namespace qexhost
