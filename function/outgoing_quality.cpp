// ZELD: the average outgoing quality (AOQ) of a double-sampling plan under
// rectifying inspection. Take n1 items with d1 defectives: accept if
// d1 <= c1, reject if d1 >= r1, otherwise take n2 more with d2 defectives and
// accept if d1 + d2 <= c2. Rejected lots are screened. With D ~ Bin(n, p),
//   Pa1 = P(D1 <= c1) = 1 - I_p(c1 + 1, n1 - c1)
//   Pa2 = sum over c1 < j < r1 of b(n1, j) P(D2 <= c2 - j)
//   AOQ = p (t1 + t2) / N                             (defectives replaced)
//   AOQ = p (t1 / (N - n1 p) + t2 / (N - (n1 + n2) p)) (not replaced)
// with t1 = (N - n1) Pa1, t2 = (N - n1 - n2) Pa2. This file decodes and
// checks the arguments; the probabilities and the AOQ come from
// plan/acceptance.hpp, which the plan report shares.
#include "function/outgoing_quality.hpp"

#include "kernels/constants.hpp"
#include "kernels/exponential.hpp"
#include "kernels/x87.hpp"
#include "module/host_services.hpp"
#include "plan/acceptance.hpp"

namespace vorlanx {

namespace {

// Argument numbers.
enum Argument { kOption = 0, kLotSize, kC1, kR1, kC2, kN1, kN2, kFraction };
constexpr int kFirstNumber = kLotSize;
constexpr int kLastRounded = kN2;

// The exponent field of a double within its high 32 bits: all ones for an
// infinity or a NaN.
constexpr uint32_t kHighExponentField = static_cast<uint32_t>(kDoubleExponentMask >> 32);

int32_t flag(ArgumentBlock* block, int argument) {
  block->arguments[argument].flags |= kArgumentErrorFlag;
  return STATUS_BAD_ARGUMENT;
}

// Decodes the option text: false when it names neither form.
bool decode_option(const CountedText* option, Replacement* replacement) {
  const uint16_t length = option->length;
  char* text = option->characters;
  host_upcase(text, length);
  switch (length) {
    case 5:
      *replacement = Replacement::kNotReplaced;
      return compare_blank_padded(text, 5, "NOREP", 5) == 0;
    case 3:
      *replacement = Replacement::kReplaced;
      return compare_blank_padded(text, 3, "REP", 3) == 0;
    case 1:
      if (compare_blank_padded(text, 1, "N", 1) == 0) {
        *replacement = Replacement::kNotReplaced;
        return true;
      }
      *replacement = Replacement::kReplaced;
      return compare_blank_padded(text, 1, "R", 1) == 0;
    default:
      return false;
  }
}

}  // namespace

int32_t compare_blank_padded(const char* first, int32_t first_length, const char* second,
                             int32_t second_length) {
  auto length_of = [](const char* text, int32_t length) -> int32_t {
    if (text == nullptr) return 0;
    if (length >= 0) return length;
    int32_t n = 0;
    while (text[n] != 0) ++n;
    return n;
  };
  const int32_t n1 = length_of(first, first_length);
  const int32_t n2 = length_of(second, second_length);
  const int32_t longer = n1 > n2 ? n1 : n2;
  for (int32_t i = 0; i < longer; ++i) {
    const uint8_t a = i < n1 ? static_cast<uint8_t>(first[i]) : ' ';
    const uint8_t b = i < n2 ? static_cast<uint8_t>(second[i]) : ' ';
    if (a != b) return a > b ? i + 1 : -(i + 1);
  }
  return 0;
}

int32_t outgoing_quality_eval(ArgumentBlock* block, double* result) {
  copy_missing_value(result);

  // The checks in their order: the option, each number missing or negative
  // in argument order, then the plan's consistency; where the plan passes
  // them, the binomial sums' domain (zeld_sums_domain, at 0 < p < 1). The
  // substitute host restates this order to explain a missing result
  // (first_failure in host/rejection.cpp).
  Replacement replacement;
  if (!decode_option(static_cast<const CountedText*>(block->arguments[kOption].value),
                     &replacement))
    return flag(block, kOption);

  double values[kFraction + 1];
  for (int i = kFirstNumber; i <= kFraction; ++i) {
    const double* value = static_cast<const double*>(block->arguments[i].value);
    // The exponent field from the value's high word alone, without a
    // floating-point load (a signalling NaN stays as it is): read as two
    // words and then as a double, the value went through the stack and
    // back whole, which the unit cannot forward from the two stores.
    uint32_t high_word;
    __builtin_memcpy(&high_word, reinterpret_cast<const unsigned char*>(value) + 4,
                     sizeof high_word);
    if ((high_word & kHighExponentField) == kHighExponentField) return STATUS_MISSING_RESULT;
    if (*value < 0) return flag(block, i);
    values[i] = *value;
  }
  // Whole numbers, rounded down, and from here on the strict control word:
  // loaded once, and each floor formed under it without a change of the
  // rounding field (floor_extended).
  x87::load_control_word(x87::kStrictNearest);
  for (int i = kFirstNumber; i <= kLastRounded; ++i)
    values[i] = static_cast<double>(floor_extended(values[i]));

  const SamplingPlan plan{values[kLotSize], values[kC1], values[kR1],
                          values[kC2],      values[kN1], values[kN2]};
  const double p = values[kFraction];
  if (plan.n1 + plan.n2 > plan.lot_size) return flag(block, kLotSize);
  if (plan.r1 <= plan.c1 + 1.0) return flag(block, kR1);
  if (plan.c2 < plan.c1) return flag(block, kC2);
  if (plan.n1 < 1.0) return flag(block, kN1);
  if (plan.n2 < 1.0) return flag(block, kN2);
  if (p > 1.0) return flag(block, kFraction);

  double pa1, pa2;
  if (!zeld_acceptance(plan, p, &pa1, &pa2)) return STATUS_MISSING_RESULT;
  *result = outgoing_quality(plan, replacement, p, pa1, pa2);
  return STATUS_OK;
}

}  // namespace vorlanx
