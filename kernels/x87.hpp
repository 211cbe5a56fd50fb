// The x87 primitives on which the numerical kernels are built. Each wrapper
// is one instruction (or a constant load) on 80-bit extended values; the
// callers keep to the valid input ranges stated here. This is the only file
// of the project that contains inline assembly.
//
// Every statement names each x87 register it touches through its operands
// (t = st(0), u = st(1)) or its clobbers, and pushes only what its outputs
// account for, so that the compiler keeps room on the eight-register stack:
// f2xm1, frndint, fsqrt work in place on st(0); fyl2x reads st(0) and st(1)
// and pops one (st(1) clobbered); fscale reads st(1) and leaves it;
// fxtract turns one input into two outputs; a constant load is its one
// output; fistp pops its input (the "st" clobber).
#pragma once

#include <cstdint>

namespace vorlanx::x87 {

// Control words used by the module. Bits: 0-5 exception masks (IM DM ZM OM
// UM PM), 8-9 precision control (11 = 64-bit significand), 10-11 rounding
// control (00 nearest, 01 down, 10 up, 11 toward zero), 12 infinity control.
constexpr uint16_t kRoundingMask = 0x0C00;
// Round to nearest, 64-bit significand, invalid, zero-divide and overflow
// traps enabled: the word the evaluation routine leaves behind.
constexpr uint16_t kStrictNearest = 0x1372;

// fnstcw: the current control word.
inline uint16_t store_control_word() {
  uint16_t cw;
  __asm__ volatile("fnstcw %0" : "=m"(cw));
  return cw;
}

// fnclex: clears the exception flags, so that loading a control word that
// unmasks an exception cannot raise one left pending by earlier code.
inline void clear_exceptions() { __asm__ volatile("fnclex"); }

// fwait: raises an unmasked exception left pending by the last x87
// instruction, which would otherwise fire only at the next one. Hosts and
// tests run it after a call to see every trap the call set up.
inline void wait_for_exceptions() { __asm__ volatile("fwait"); }

// fldcw: make cw the current control word. Loading a word that unmasks an
// exception already pending would raise it; the module never leaves one.
inline void load_control_word(uint16_t cw) { __asm__ volatile("fldcw %0" : : "m"(cw)); }

// f2xm1: 2^f - 1, valid for -1 <= f <= 1.
inline long double two_to_minus_one(long double f) {
  long double r;
  __asm__("f2xm1" : "=t"(r) : "0"(f));
  return r;
}

// fyl2x: y * log2(x), for x > 0 (x = 0 raises zero-divide, x < 0 invalid).
inline long double y_log2_x(long double y, long double x) {
  long double r;
  __asm__("fyl2x" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
  return r;
}

// fldl2e: log2(e) to the full 64-bit significand.
inline long double log2_e() {
  long double r;
  __asm__("fldl2e" : "=t"(r));
  return r;
}

// fldln2: ln 2 to the full 64-bit significand.
inline long double ln_2() {
  long double r;
  __asm__("fldln2" : "=t"(r));
  return r;
}

// fldln2 + fyl2x: ln x = ln 2 * log2(x), for x > 0. The constant is loaded by
// its own statement, so that the compiler reserves its register.
inline long double natural_log(long double x) { return y_log2_x(ln_2(), x); }

// fscale: x * 2^n for an integral n; exact unless the result leaves the
// extended range (overflow to infinity, underflow to zero or a subnormal).
inline long double scale(long double x, long double n) {
  long double r;
  __asm__("fscale" : "=t"(r) : "0"(x), "u"(n));
  return r;
}

// fxtract: x = significand * 2^exponent with 1 <= |significand| < 2, exact,
// for finite nonzero x (x = 0 raises zero-divide).
struct Extracted {
  long double significand;
  long double exponent;
};
inline Extracted extract(long double x) {
  long double sig, exp;
  __asm__("fxtract" : "=t"(sig), "=u"(exp) : "0"(x));
  return {sig, exp};
}

// frndint: x rounded to an integer under the current rounding control.
inline long double round_to_integer(long double x) {
  long double r;
  __asm__ volatile("frndint" : "=t"(r) : "0"(x));
  return r;
}

// fsqrt: square root, for x >= 0.
inline long double square_root(long double x) {
  long double r;
  __asm__("fsqrt" : "=t"(r) : "0"(x));
  return r;
}

// fistp: x converted to a 32-bit integer under the current rounding control,
// for x inside the int32 range (outside it: invalid operation).
inline int32_t store_int32(long double x) {
  int32_t r;
  __asm__ volatile("fistpl %0" : "=m"(r) : "t"(x) : "st");
  return r;
}

// fldcw + fistp + fldcw: x converted to a 32-bit integer under the control
// word `during`, leaving `after` loaded; x must lie inside the int32 range.
inline int32_t store_int32_under(long double x, uint16_t during, uint16_t after) {
  int32_t r;
  __asm__ volatile("fldcw %2\n\tfistpl %0\n\tfldcw %3"
                   : "=m"(r)
                   : "t"(x), "m"(during), "m"(after)
                   : "st");
  return r;
}

}  // namespace vorlanx::x87
