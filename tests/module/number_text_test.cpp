// qexhost's numbers: format_double gives exactly what printf("%.17g")
// gives and parse_number exactly what strtod reads (the value's bits and
// whether the whole text is a number), on tables of hard cases (ties,
// neighbours of midpoints and of powers of ten, products of digits and
// powers of ten, every form of number text) and on pseudo-random values
// (fixed seeds) across the ranges.
#include "host/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kernels/double_bits.hpp"

namespace {

using vorlanx::bits_of;
using vorlanx::double_from_bits;

// Seventeen significant digits are enough to tell any two doubles apart. The longest result, with
// sign, point and a three-digit exponent, has 24 characters and fits the buffer easily.
std::string printf_17g(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// The number of significant digits of v's exact decimal expansion (up to 60).
int exact_digits(double v) {
  char text[128];
  std::snprintf(text, sizeof text, "%.60e", v);
  // `count` numbers the digits and `last` keeps the number of the latest nonzero one, so trailing
  // zeros do not count: 0.5 prints as 5.000...e-01 and gives 1. Sign and point are skipped, and
  // the scan ends before the exponent's digits.
  int last = 0, count = 0;
  for (const char* p = text; *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') {
      ++count;
      if (*p != '0') last = count;
    }
  }
  return last;
}

// The message shows the bits in hex, because the decimal text is the very thing in doubt.
void expect_formatted_as_printf(double v) {
  EXPECT_EQ(qexhost::format_double(v), printf_17g(v)) << "bits " << std::hex << bits_of(v);
}

TEST(FormatDouble, MatchesPrintfOnHardCases) {
  std::vector<double> cases = {0.0,
                               -0.0,
                               1.0,
                               -1.0,
                               0.5,
                               0.1,
                               1e-11,
                               1e-5,
                               1e-4,
                               1e16,
                               1e17,
                               9007199254740992.0,
                               9007199254740993.0,
                               0.01653297369365965,
                               0.019205367781855623,
                               7.4804126229525265e-06,
                               5e-324,
                               2.2250738585072014e-308,
                               1.7976931348623157e308};
  // Around each power of ten of the range and beyond it.
  for (int n = -14; n <= 19; ++n) {
    const double power = std::pow(10.0, n);
    // Two walks from the same power, one up and one down, of four values each; the first pass adds
    // the power twice. `i` is a double because it shares the declaration, and it counts 0 to 3
    // exactly.
    for (double v = power, down = power, i = 0; i < 4; ++i) {
      cases.push_back(v);
      cases.push_back(down);
      v = std::nextafter(v, INFINITY);
      down = std::nextafter(down, 0.0);
    }
  }
  // Exact ties at the 18th digit (a / 2^j with 18 significant digits), and
  // their neighbours.
  std::mt19937_64 random(12);
  int ties = 0;
  while (ties < 2000) {
    const int j = 1 + static_cast<int>(random() % 60);
    // The shift leaves 53 bits, which a double holds exactly. Being odd, the number has no factor
    // of 2 to cancel against the power of two it is divided by.
    const double a = static_cast<double>((random() >> 11) | 1);  // odd, below 2^53
    // Both steps scale by a power of two, so v is exactly a / 2^k, with k from 1 to 67.
    const double v = std::ldexp(a, -j) * std::pow(2.0, -static_cast<int>(random() % 8));
    // An odd number over a power of two has a decimal expansion that ends in 5, as 3/4 = 0.75
    // does. With exactly 18 digits, cutting to 17 therefore leaves a tie. Other values are drawn
    // again without being counted.
    if (exact_digits(v) != 18 || v < 1e-12 || v > 1e18) continue;
    ++ties;
    cases.push_back(v);
    cases.push_back(std::nextafter(v, INFINITY));
    cases.push_back(std::nextafter(v, 0.0));
  }
  for (const double v : cases) {
    expect_formatted_as_printf(v);
    // The negated value must round to the same digits, with the sign in front.
    expect_formatted_as_printf(-v);
  }
  // These texts are written out instead of taken from printf, which may give a NaN a sign.
  EXPECT_EQ(qexhost::format_double(std::nan("")), "nan");
  EXPECT_EQ(qexhost::format_double(INFINITY), "inf");
  EXPECT_EQ(qexhost::format_double(-INFINITY), "-inf");
}

TEST(FormatDouble, MatchesPrintfOnRandomValues) {
  std::mt19937_64 random(34);
  // Three values in four are 1 plus a 52-bit fraction, scaled by 2^-60 to 2^49; the fourth is any
  // 64 bits, which also reaches subnormal and huge values.
  for (int i = 0; i < 200000; ++i) {
    // Log-uniform over the range the batch prints most, and any bits.
    const double v = i % 4 == 3 ? double_from_bits(random())
                                : std::ldexp(1.0 + (random() >> 12) * 0x1p-52,
                                             static_cast<int>(random() % 110) - 60);
    // Random bits can have the exponent of a NaN or an infinity; the test above covers those.
    if (std::isnan(v) || std::isinf(v)) continue;
    expect_formatted_as_printf(v);
    // One fault could fail many thousands of values, so the loop ends at the first.
    if (::testing::Test::HasFailure()) return;
  }
}

void expect_read_as_strtod(const std::string& text) {
  char* end = nullptr;
  const double expected = std::strtod(text.c_str(), &end);
  // strtod reads as far as it can and leaves `end` there: "1x" stops at the x and is not whole.
  // For empty text `end` equals both start and finish, hence the separate test.
  const bool whole = !text.empty() && end == text.c_str() + text.size();
  // A start value that shows up if parse_number returns true without storing a result.
  double value = 12345;
  const bool read = qexhost::parse_number(text.c_str(), text.size(), &value);
  EXPECT_EQ(read, whole) << "\"" << text << "\"";
  if (read && whole) {
    // Comparing bits tells -0 from 0 and lets a NaN equal itself, which == would not.
    EXPECT_EQ(bits_of(value), bits_of(expected)) << "\"" << text << "\"";
  }
}

TEST(ParseNumber, MatchesStrtodOnEveryForm) {
  const char* const cases[] = {
      "",
      "0",
      "-0",
      "+0",
      "00",
      "-0.0",
      "0.",
      ".0",
      ".",
      "-",
      "+",
      "1",
      "-1",
      "+1",
      "1.",
      ".5",
      "-.5",
      "1e5",
      "1E5",
      "1e+5",
      "1e-5",
      "1e",
      "1e+",
      "1e-",
      "e5",
      ".e5",
      "1.e5",
      "1.2.3",
      " 1",
      "1 ",
      "1,5",
      "++1",
      "--1",
      "0x10",
      "0x1p-3",
      "inf",
      "-inf",
      "infinity",
      "nan",
      "nan(1)",
      "-nan",
      "nan(0x7ff)",
      "NaN",
      "1e99999",
      "1e-99999",
      "1e308",
      "1e309",
      "2e-308",
      "5e-324",
      "1e-400",
      "1000",
      "0.02",
      "1000.99",
      "4e9",
      "1e300",
      "1e-6",
      "0.0009221021329786234",
      "5.4696094071546925e-05",
      "0.30000000000000004",
      "9007199254740993",
      "9007199254740992.5",
      "18446744073709551615",
      "18446744073709551616",
      "12345678901234567890",
      "1234567890123456789",
      "0.1234567890123456789",
      "123456789012345678e-22",
      "1234567890123456789e-22",
      "1234567890123456789e-23",
      "000000000000000000000001",
      "1.00000000000000000000",
      "0.000000000000000000000001",
      "9999999999999999999",
      "99999999999999999999",
      "4.9406564584124654e-324",
      "1.7976931348623157e308",
      "1.7976931348623159e308",
      "12abc",
      "1x",
      "1e5x",
      // d 10^e with d < 2^53 and e <= 22, whose product an x87 unit rounds
      // twice
      "2.3982997731151e+35",
      "6.226985993718e+29",
  };
  for (const char* text : cases) expect_read_as_strtod(text);
  const std::string zero_inside(
      "10\0"
      "0",
      4);
  double value;
  EXPECT_FALSE(qexhost::parse_number(zero_inside.c_str(), zero_inside.size(), &value));
}

// d 10^e for digits d below 2^53 and 1 <= e <= 22: the product of two
// exact doubles, which must be rounded once, also where it exceeds 2^53.
TEST(ParseNumber, MatchesStrtodOnProductsOfDigitsAndSmallPowersOfTen) {
  std::mt19937_64 random(78);
  for (int i = 0; i < 200000; ++i) {
    const unsigned long long digits = (random() >> 11) >> (random() % 53);
    const int exponent = 1 + static_cast<int>(random() % 22);
    expect_read_as_strtod(std::to_string(digits) + "e" + std::to_string(exponent));
    if (::testing::Test::HasFailure()) return;
  }
}

TEST(ParseNumber, MatchesStrtodNearMidpointsAndOnRandomTexts) {
  std::mt19937_64 random(56);
  char text[128];
  for (int i = 0; i < 100000; ++i) {
    // Values from 2^-80 up to just below 2^60, with all 52 fraction bits random.
    const double v =
        std::ldexp(1.0 + (random() >> 12) * 0x1p-52, static_cast<int>(random() % 140) - 80);
    // The value with 1 to 20 significant digits, and the midpoint to its
    // neighbour with 16 to 21 (the hardest texts to round).
    std::snprintf(text, sizeof text, "%.*g", 1 + static_cast<int>(random() % 20), v);
    expect_read_as_strtod(text);
    // The midpoint needs one bit more than a double has, so the sum is made in long double. In
    // double it would round to one of the two neighbours and the text would no longer be a hard
    // case.
    const long double midpoint = (static_cast<long double>(v) + std::nextafter(v, INFINITY)) / 2;
    std::snprintf(text, sizeof text, "%.*Lg", 16 + static_cast<int>(random() % 6), midpoint);
    expect_read_as_strtod(text);
    // Below 2^60 there are at most 19 digits before the point and 22 after it, so the text fits
    // the buffer.
    std::snprintf(text, sizeof text, "%.*Lf", static_cast<int>(random() % 23), midpoint);
    expect_read_as_strtod(text);
    // Integers and decimals as plan tables write them.
    const unsigned long long digits = random() >> (random() % 64);
    std::snprintf(text, sizeof text, "%llu", digits);
    expect_read_as_strtod(text);
    const int point = static_cast<int>(random() % 21);
    std::string decimal = text;
    // `point` is the number of digits behind the point: 12345 with 2 becomes 123.45, and with 0 it
    // becomes "12345.". When there are not more digits than that, the integer stays as it is.
    if (point < static_cast<int>(decimal.size())) decimal.insert(decimal.size() - point, ".");
    expect_read_as_strtod(decimal);
    expect_read_as_strtod("-" + decimal);
    expect_read_as_strtod(decimal + "e-" + std::to_string(random() % 30));
    if (::testing::Test::HasFailure()) return;
  }
}

}  // namespace
