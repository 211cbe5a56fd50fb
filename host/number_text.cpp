// Reading and writing numbers (host/number_text.hpp).
//
// strtod and printf("%.17g") are correctly rounded but slow: they cost more
// than an evaluation of the worked examples. Both have a fast path here for
// the numbers that plan tables hold, which gives bit for bit what the C
// library gives, and hands every other case to the C library:
// - reading: Clinger's fast path (W. D. Clinger, How to read floating point
//   numbers accurately, PLDI 1990) for up to 15 digits with a power of ten
//   up to 10^22, one correctly rounded operation on exact operands; for up
//   to 19 digits divided by such a power, the quotient with its remainder
//   computed exactly in double-double arithmetic, unless it lies too near
//   a midpoint between two doubles to tell;
// - writing: the 17 significant digits of v in [1e-11, 1e17) as the
//   integer nearest to v * 10^k, k = 0 .. 27, where 10^k = 5^k 2^k is a sum
//   of two doubles and the product is formed exactly (Dekker's two-product),
//   unless it lies too near a tie to tell.
// The arithmetic is SSE2 double arithmetic, no fused multiply-add.
#include "host/number_text.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kernels/double_bits.hpp"

namespace qexhost {

namespace {

constexpr int kMaxExactPower = 22;  // 10^22 = 5^22 2^22 with 5^22 < 2^53
constexpr double kPowersOfTen[kMaxExactPower + 1] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr uint64_t kTwoTo53 = uint64_t{1} << 53;

// a * b = value + error and a + b = value + error exactly, far from overflow
// and underflow (T. J. Dekker, A floating-point technique for extending the
// available precision, Numer. Math. 18, 1971; Knuth, TAOCP 2, 4.2.2).
struct Exact {
  double value, error;
};
constexpr double kSplitter = 134217729.0;  // 2^27 + 1: Veltkamp's split into 26 + 27 bits
Exact split(double a) {
  const double c = kSplitter * a;
  const double high = c - (c - a);
  return {high, a - high};
}
Exact two_product(double a, double b) {
  const double product = a * b;
  const Exact x = split(a), y = split(b);
  return {product, ((x.value * y.value - product) + x.value * y.error + x.error * y.value) +
                       x.error * y.error};
}

// An integer below 2^64 as high + low, each exact.
Exact exact_sum_of(uint64_t n) {
  const int bits = n == 0 ? 0 : 64 - __builtin_clzll(n);
  const int shift = bits > 53 ? bits - 53 : 0;
  const uint64_t high = n >> shift << shift;
  return {static_cast<double>(high), static_cast<double>(n - high)};
}

// The neighbours of a positive finite double.
double next_up(double x) { return vorlanx::double_from_bits(vorlanx::bits_of(x) + 1); }
double next_down(double x) { return vorlanx::double_from_bits(vorlanx::bits_of(x) - 1); }

// Within this fraction of a rounding boundary the fast paths give up.
constexpr double kBoundaryWindow = 0x1p-30;

// A decimal text's value m 10^scale and its sign.
struct Decimal {
  bool negative;
  uint64_t m;
  int scale;
};

// The exponent's [+-]digits after the e of a decimal text, at most
// kMaxExponentDigits of them; *p moves past them.
bool scan_exponent(const char** p, const char* end, int* exponent) {
  constexpr int kMaxExponentDigits = 5;  // far beyond every double
  const char* q = *p;
  const bool below = q < end && *q == '-';
  if (q < end && (*q == '-' || *q == '+')) ++q;
  int value = 0, digits = 0;
  for (; q < end && *q >= '0' && *q <= '9'; ++q) {
    if (++digits > kMaxExponentDigits) return false;
    value = 10 * value + (*q - '0');
  }
  *p = q;
  *exponent = below ? -value : value;
  return digits > 0;
}

// The parts of [+-]digits[.digits][(e|E)[+-]digits] with at most 19
// significant digits; false for every other text.
bool scan_decimal(const char* p, const char* end, Decimal* d) {
  constexpr int kMaxDigits = 19;  // 10^19 < 2^64
  d->negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  d->m = 0;
  d->scale = 0;
  int digits = 0;
  bool any = false;
  for (bool fraction = false; p < end; ++p) {
    if (*p == '.' && !fraction) {
      fraction = true;
      continue;
    }
    if (*p < '0' || *p > '9') break;
    any = true;
    if (d->m == 0 && *p == '0') {  // a leading zero
      d->scale -= fraction;
      continue;
    }
    if (digits == kMaxDigits) return false;
    d->m = 10 * d->m + static_cast<uint64_t>(*p - '0');
    ++digits;
    d->scale -= fraction;
  }
  if (!any) return false;
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    int exponent;
    if (!scan_exponent(&p, end, &exponent)) return false;
    d->scale += exponent;
  }
  return p == end;
}

// The double nearest m 10^scale, when the fast path can tell it.
bool nearest_double(uint64_t m, int scale, double* x) {
  if (m == 0) {
    *x = 0.0;
  } else if (scale >= 0) {
    // Clinger: an exact integer times an exact power, rounded once.
    if (m > kTwoTo53 || scale > kMaxExactPower) return false;
    *x = static_cast<double>(m) * kPowersOfTen[scale];
  } else if (scale < -kMaxExactPower) {
    return false;
  } else if (m <= kTwoTo53) {
    *x = static_cast<double>(m) / kPowersOfTen[-scale];
  } else {
    // m / P for 2^53 < m < 2^64: q = m_high / P rounded, the remainder
    // m - q P exactly but for the last two additions, and the double nearest
    // q + remainder / P, unless that lies by a midpoint.
    const double power = kPowersOfTen[-scale];
    const Exact n = exact_sum_of(m);
    const double q = n.value / power;
    const Exact qp = two_product(q, power);
    const double remainder = ((n.value - qp.value) - qp.error) + n.error;
    const double tail = remainder / power;
    *x = q + tail;
    const double beyond = (q - *x) + tail;  // the rest beyond x
    const double half_gap = (beyond >= 0 ? next_up(*x) - *x : *x - next_down(*x)) / 2;
    if (!(std::fabs(beyond) < half_gap * (1 - kBoundaryWindow))) return false;
  }
  return true;
}

// The value of [+-]digits[.digits][(e|E)[+-]digits] with at most 19
// significant digits, when the fast path can tell it; false otherwise (for
// every other text too).
bool read_decimal(const char* text, const char* end, double* value) {
  Decimal d;
  double x;
  if (!scan_decimal(text, end, &d) || !nearest_double(d.m, d.scale, &x)) return false;
  *value = d.negative ? -x : x;
  return true;
}

// 10^k = high + low exactly, k = 0 .. kMaxScale: 5^k < 2^63 split into two
// exact parts, times 2^k.
constexpr int kMaxScale = 27;
struct PowersOfTen {
  Exact power[kMaxScale + 1];
  PowersOfTen() {
    uint64_t five = 1;
    double two = 1;
    for (int k = 0; k <= kMaxScale; ++k, five *= 5, two *= 2) {
      const Exact parts = exact_sum_of(five);
      power[k] = {parts.value * two, parts.error * two};
    }
  }
};

// A positive integral double of at least 2^52, below 2^64, as an integer.
uint64_t integer_of(double x) {
  const uint64_t bits = vorlanx::bits_of(x);
  const int exponent = static_cast<int>(bits >> 52) - 1075;
  return ((bits & 0x000FFFFFFFFFFFFFull) | 0x0010000000000000ull) << exponent;
}

// round(v * 10^k) for v in [1e-11, 1e17) and k = 0 .. kMaxScale, or 0
// when v * 10^k < 2^53; false where the product lies too near a tie.
bool scaled_digits(double v, int k, uint64_t* digits) {
  static const PowersOfTen powers;
  const Exact& power = powers.power[k];
  // v 10^k = high.value + high.error + low.value + low.error exactly; the
  // first is an integer (above 2^53), the rest is small.
  const Exact high = two_product(v, power.value);
  if (high.value < 0x1p53) {
    *digits = 0;
    return true;
  }
  const Exact low = two_product(v, power.error);
  const double rest = (high.error + low.value) + low.error;
  int whole = static_cast<int>(rest);
  if (rest < whole) --whole;
  const double fraction = rest - whole;
  if (std::fabs(fraction - 0.5) <= kBoundaryWindow) return false;
  *digits = integer_of(high.value) + static_cast<int64_t>(whole + (fraction > 0.5));
  return true;
}

constexpr uint64_t kSeventeenDigits = 100000000000000000ull;  // 10^17
constexpr uint64_t kSixteenDigits = 10000000000000000ull;     // 10^16

// The 17 significant digits of a positive v in [1e-11, 1e17), rounded
// (10^16 <= digits < 10^17), and its decimal exponent X (10^X <= v <
// 10^(X+1)), when the fast path can tell them.
bool seventeen_digits(double v, uint64_t* digits, int* decimal_exponent) {
  // X from the binary exponent, floor(e log10 2) = (e 78913) >> 18 for
  // |e| < 1650, then corrected by the digits.
  const int binary_exponent = static_cast<int>(vorlanx::bits_of(v) >> 52) - 1023;
  int x = (binary_exponent * 78913) >> 18;
  for (int attempt = 0; attempt < 3; ++attempt) {
    const int k = 16 - x;
    if (k < 0 || k > kMaxScale) return false;
    if (!scaled_digits(v, k, digits)) return false;
    if (*digits >= kSeventeenDigits) {
      ++x;
    } else if (*digits < kSixteenDigits) {
      --x;
    } else {
      break;
    }
  }
  *decimal_exponent = x;
  return *digits >= kSixteenDigits && *digits < kSeventeenDigits;
}

// The 17 digit characters of `digits` into d; the index of the last that is
// not a trailing zero (0 when all after the first are).
int digit_characters(uint64_t digits, char d[17]) {
  uint32_t upper = static_cast<uint32_t>(digits / 1000000000u);
  uint32_t lower = static_cast<uint32_t>(digits - uint64_t{upper} * 1000000000u);
  for (int i = 16; i >= 8; --i, lower /= 10) d[i] = static_cast<char>('0' + lower % 10);
  for (int i = 7; i >= 0; --i, upper /= 10) d[i] = static_cast<char>('0' + upper % 10);
  int last = 16;
  while (last > 0 && d[last] == '0') --last;
  return last;
}

// d[0 .. last] with the decimal exponent x as %.17g lays them out: d.ddde+XX
// for x < -4 and x >= 17, ddd.ddd for x >= 0, 0.000ddd below; the end of
// the text.
char* lay_out(const char* d, int last, int x, char* out) {
  if (x < -4 || x >= 17) {
    *out++ = d[0];
    if (last > 0) {
      *out++ = '.';
      for (int i = 1; i <= last; ++i) *out++ = d[i];
    }
    *out++ = 'e';
    *out++ = x < 0 ? '-' : '+';
    const int magnitude = x < 0 ? -x : x;
    if (magnitude >= 100) *out++ = static_cast<char>('0' + magnitude / 100);
    *out++ = static_cast<char>('0' + magnitude / 10 % 10);
    *out++ = static_cast<char>('0' + magnitude % 10);
  } else if (x >= 0) {
    for (int i = 0; i <= x; ++i) *out++ = d[i];
    if (last > x) {
      *out++ = '.';
      for (int i = x + 1; i <= last; ++i) *out++ = d[i];
    }
  } else {
    *out++ = '0';
    *out++ = '.';
    for (int i = 0; i < -x - 1; ++i) *out++ = '0';
    for (int i = 0; i <= last; ++i) *out++ = d[i];
  }
  *out = '\0';
  return out;
}

// %.17g of a positive v in [1e-11, 1e17) when the fast path can tell it;
// the end of the text, or null.
char* format_fast(double v, char* text) {
  uint64_t digits = 0;
  int decimal_exponent;
  if (!seventeen_digits(v, &digits, &decimal_exponent)) return nullptr;
  char d[17];
  const int last = digit_characters(digits, d);
  return lay_out(d, last, decimal_exponent, text);
}

}  // namespace

bool parse_number(const char* text, size_t size, double* value) {
  if (size == 0) return false;
  if (read_decimal(text, text + size, value)) return true;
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
  constexpr double kFastLow = 1e-11, kFastHigh = 1e17;
  const double magnitude = std::fabs(value);
  if (magnitude >= kFastLow && magnitude < kFastHigh) {
    char* const start = text + (value < 0);
    char* const end = format_fast(magnitude, start);
    if (end != nullptr) {
      if (value < 0) *text = '-';
      return end;
    }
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
