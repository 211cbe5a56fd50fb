// Numbers as qexhost reads and writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qexhost {

// The whole of text[0, size) as strtod reads it, bit for bit (so "nan",
// "inf", "-0", hex floats and leading blanks as strtod takes them):
// std::from_chars where it takes the whole text, strtod for the other
// forms; text[size] must be a zero byte. false for an empty text and for
// one that strtod reads only in part.
bool parse_number(const char* text, size_t size, double* value);
inline bool parse_number(const std::string& text, double* value) {
  return parse_number(text.c_str(), text.size(), value);
}

// %.17g, which reads back as the same double (std::to_chars, general
// format, 17 significant digits), with the non-finite values spelled nan,
// inf and -inf whatever their sign bit or payload.
constexpr size_t kDoubleTextSize = 32;
std::string format_double(double value);
// The same into text (kDoubleTextSize bytes); returns the end of the text.
char* format_double(double value, char* text);

// The 16 hexadecimal digits (lower case, zero-padded) of bits; returns the
// end of the text.
char* format_hex16(uint64_t bits, char* text);

// A number as a person would type it: whole numbers below 2^53 in full,
// others as the shortest %g text that reads back as the same double.
std::string shortest(double value);

// printf's form of one number, e.g. formatted("%.5g", x).
std::string formatted(const char* format, double value);

}  // namespace qexhost
