// What the fuzz targets share: reading a fuzzer's input as fixed-size
// fields, and reporting a broken invariant.
//
// Every field has a fixed size, so that a mutation of one field leaves the
// others where they were; past the end of the input every byte reads as 0.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "host/host.hpp"
#include "kernels/double_bits.hpp"

namespace fuzz {

// The substitute host whose services the module's code calls, made once
// for the whole run and attached directly (the targets link the module).
inline qexhost::Host& attached_host() {
  static qexhost::Host* host = [] {
    auto* h = new qexhost::Host;
    h->attach_directly();
    return h;
  }();
  return *host;
}

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  uint8_t byte() { return position_ < size_ ? data_[position_++] : (position_++, 0); }
  uint16_t u16() { return static_cast<uint16_t>(byte() | byte() << 8); }
  uint64_t u64() {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t{byte()} << (8 * i);
    return v;
  }

  // A double from a kind byte and eight bytes. The kinds cover every bit
  // pattern (NaN payloads, infinities, subnormals, -0) and the values that
  // the routines' branches turn on, which a uniform bit pattern rarely hits.
  double number() {
    const uint8_t kind = byte();
    const uint64_t bits = u64();
    switch (kind % 8) {
      case 0:  // any bit pattern
        return vorlanx::double_from_bits(bits);
      case 1:  // a small whole number
        return static_cast<double>(bits % 4096);
      case 2:  // a whole number below 2^32
        return static_cast<double>(bits & 0xFFFFFFFFu);
      case 3:  // a small number with a fraction
        return static_cast<double>(bits & 0xFFF) + static_cast<double>(bits >> 12) * 0x1p-52;
      case 4:  // a fraction in [0, 1], both ends included
        return bits == ~uint64_t{0} ? 1.0 : static_cast<double>(bits >> 11) * 0x1p-53;
      case 5: {  // a fraction near 0 or near 1, down to the subnormals and to 0
        const double tiny = std::ldexp(1.0 + static_cast<double>(bits >> 12) * 0x1p-52,
                                       -static_cast<int>(bits & 0x7FF));
        return bits & 0x800 ? 1.0 - tiny : tiny;
      }
      case 6:  // near the shape-parameter limit 2^31 - 1
        return 2147483647.0 + static_cast<int8_t>(bits & 0xFF);
      default:  // a negative small number, whole or not
        return -(static_cast<double>(bits & 0xFFF) + (bits & 0x1000 ? 0.5 : 0.0));
    }
  }

  const uint8_t* rest() const { return position_ < size_ ? data_ + position_ : data_ + size_; }
  size_t rest_size() const { return position_ < size_ ? size_ - position_ : 0; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t position_ = 0;
};

using vorlanx::bits_of;

// Whether two doubles have the same bits (the sign of a zero and a NaN's
// payload count).
inline bool same_bits(double a, double b) { return bits_of(a) == bits_of(b); }

// Set by a target: prints the decoded input of the call being checked.
inline void (*describe_input)() = nullptr;

// A broken invariant: the message and the decoded input, then abort(),
// which libFuzzer reports as a crash and saves the input.
[[noreturn]] inline void fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  if (describe_input != nullptr) describe_input();
  std::abort();
}
#define FUZZ_CHECK(condition) \
  ((condition) ? (void)0 : ::fuzz::fail(#condition " (" __FILE__ ":" FUZZ_LINE_TEXT(__LINE__) ")"))
#define FUZZ_LINE_TEXT(line) FUZZ_LINE_TEXT_(line)
#define FUZZ_LINE_TEXT_(line) #line

}  // namespace fuzz
