// qexhost's number reading and writing against the C library, from
// arbitrary bytes: parse_number (std::from_chars, and strtod for the forms
// it leaves) must give bit for bit what strtod gives, and format_double
// (std::to_chars) the text of printf("%.17g").
//
// Input: a mode byte, then
// - mode 0: the rest is a text, read by parse_number and by strtod;
// - mode 1: a decimal built from the input (a sign, up to 24 digits, a
//   point and an exponent from -40 to 40: the digits and powers of ten
//   around the limits of exact double arithmetic), read both ways;
// - mode 2: a double (fuzz::Input::number), written by format_double and by
//   snprintf, and the text read back.
// Invariants: parse_number accepts exactly the texts that strtod reads
// whole, with the same bits; format_double gives snprintf's text (nan, inf
// and -inf spelled so), which reads back to the same double.
#include "host/number_text.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_input.hpp"

namespace {

std::string text_being_checked;
void describe() { std::fprintf(stderr, "text: \"%s\"\n", text_being_checked.c_str()); }

void check_reading(const std::string& text) {
  text_being_checked = text;
  double ours = 0;
  const bool accepted = qexhost::parse_number(text, &ours);
  char* end = nullptr;
  const double expected = std::strtod(text.c_str(), &end);
  const bool whole = !text.empty() && end == text.c_str() + text.size();
  FUZZ_CHECK(accepted == whole);
  if (accepted) FUZZ_CHECK(fuzz::same_bits(ours, expected));
}

std::string decimal_from(fuzz::Input& in) {
  const uint8_t shape = in.byte();
  std::string text;
  if (shape & 1) text += '-';
  const int digits = 1 + in.byte() % 24;
  const int point = in.byte() % (digits + 1);
  for (int i = 0; i < digits; ++i) {
    if (i == point && (shape & 2)) text += '.';
    text += static_cast<char>('0' + in.byte() % 10);
  }
  if (shape & 4) {
    text += (shape & 8) ? 'E' : 'e';
    text += std::to_string(static_cast<int>(in.byte() % 81) - 40);
  }
  return text;
}

void check_writing(double value) {
  char expected[64];
  if (std::isnan(value)) {
    std::strcpy(expected, "nan");
  } else if (std::isinf(value)) {
    std::strcpy(expected, value > 0 ? "inf" : "-inf");
  } else {
    std::snprintf(expected, sizeof expected, "%.17g", value);
  }
  const std::string written = qexhost::format_double(value);
  text_being_checked = written + " (expected " + expected + ")";
  FUZZ_CHECK(written == expected);
  if (!std::isnan(value)) FUZZ_CHECK(std::strtod(written.c_str(), nullptr) == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::describe_input = describe;
  fuzz::Input in(data, size);
  switch (in.byte() % 3) {
    case 0:
      check_reading(std::string(reinterpret_cast<const char*>(in.rest()), in.rest_size()));
      break;
    case 1:
      check_reading(decimal_from(in));
      break;
    default:
      check_writing(in.number());
      break;
  }
  return 0;
}
