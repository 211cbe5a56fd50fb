// The x87 primitives declare every register they use: with seven other
// values live on the eight-register stack around a primitive, a push that
// the compiler does not know of would overflow the stack (invalid, a NaN
// when masked, a trap under the strict word).
#include "kernels/x87.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/strict_control_word.hpp"

namespace {

namespace x87 = vorlanx::x87;

// f(x) with seven values live before and after it, all on the x87 stack
// unless the compiler spills one for the room f asks for.
template <typename F>
long double with_seven_live_values(const volatile long double* in, F f) {
  const long double v0 = in[0], v1 = in[1], v2 = in[2], v3 = in[3], v4 = in[4], v5 = in[5],
                    v6 = in[6];
  const long double x = v0 * v1 * v2 * v3 * v4 * v5 * v6;
  const long double r = f(x);
  return ((((((r * v0 + v1) * v2 + v3) * v4 + v5) * v6 + v0 * v1) + v2 * v3) + v4 * v5) + v6;
}

long double around(long double r) {
  return ((((((r * 1.5L + 1.25L) * 1.125L + 1.0625L) * 2.0L + 0.75L) * 1.75L + 1.5L * 1.25L) +
           1.125L * 1.0625L) +
          2.0L * 0.75L) +
         1.75L;
}

// Each primitive (x = 7.39 here) under the strict word with seven values
// live around it, against the same primitive with the stack to itself.
template <typename F>
void expect_room(const char* name, F f) {
  volatile long double in[7] = {1.5L, 1.25L, 1.125L, 1.0625L, 2.0L, 0.75L, 1.75L};
  volatile long double x = 1.5L * 1.25L * 1.125L * 1.0625L * 2.0L * 0.75L * 1.75L;
  const long double expected = around(f(x));
  volatile long double got = 0;
  EXPECT_TRUE(testing_support::runs_without_trap([&] { got = with_seven_live_values(in, f); }))
      << name << " traps";
  EXPECT_EQ(got, expected) << name;
  got = with_seven_live_values(in, f);
  EXPECT_EQ(got, expected) << name << " under the masked word";
}

TEST(X87, PrimitivesLeaveRoomForSevenLiveValues) {
  expect_room("natural_log", [](long double v) { return x87::natural_log(v); });
  expect_room("y_log2_x", [](long double v) { return x87::y_log2_x(v * 0.5L, v); });
  expect_room("log2_e", [](long double v) { return v * x87::log2_e(); });
  expect_room("ln_2", [](long double v) { return v * x87::ln_2(); });
  expect_room("two_to_minus_one", [](long double v) { return x87::two_to_minus_one(v / 8); });
  expect_room("scale", [](long double v) { return x87::scale(v, 3.0L); });
  expect_room("extract", [](long double v) {
    const x87::Extracted parts = x87::extract(v);
    return parts.significand + parts.exponent;
  });
  expect_room("round_to_integer", [](long double v) { return x87::round_to_integer(v); });
  expect_room("round_under", [](long double v) {
    const uint16_t cw = x87::store_control_word();
    return x87::round_under(v, static_cast<uint16_t>(cw | x87::kRoundDown), cw);
  });
  expect_room("square_root", [](long double v) { return x87::square_root(v); });
  expect_room("store_int32", [](long double v) { return x87::store_int32(v) + 0.0L; });
  expect_room("store_int32_under", [](long double v) {
    const uint16_t cw = x87::store_control_word();
    return x87::store_int32_under(v, static_cast<uint16_t>(cw | x87::kRoundingMask), cw) + 0.0L;
  });
}

}  // namespace
