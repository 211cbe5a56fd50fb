// ZELD: average outgoing quality of a double-sampling acceptance plan under
// rectifying inspection, as the host calls it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorlanx {

constexpr int32_t STATUS_OK = 0;
constexpr int32_t STATUS_MISSING_RESULT = 120833;  // 0x1D801
constexpr int32_t STATUS_BAD_ARGUMENT = 120836;    // 0x1D804

// Bit 0 of an argument's flags byte: the argument is in error.
constexpr uint8_t kArgumentErrorFlag = 1;

// A counted text as the host passes it.
struct CountedText {
  uint8_t reserved[2];
  uint16_t length;
  char* characters;  // no terminating zero
};
static_assert(sizeof(CountedText) == 8);
static_assert(offsetof(CountedText, length) == 2);
static_assert(offsetof(CountedText, characters) == 4);

struct ArgumentSlot {
  uint8_t reserved_0;
  uint8_t flags;
  uint8_t reserved_2[2];
  void* value;  // double* for numbers, CountedText* for texts
};
static_assert(sizeof(ArgumentSlot) == 8);
static_assert(offsetof(ArgumentSlot, flags) == 1);
static_assert(offsetof(ArgumentSlot, value) == 4);

constexpr int kZeldArgumentCount = 8;

struct ArgumentBlock {
  uint8_t header[20];
  ArgumentSlot arguments[kZeldArgumentCount];
};
static_assert(sizeof(ArgumentBlock) == 84);
static_assert(offsetof(ArgumentBlock, arguments) == 20);

using EvaluationRoutine = int32_t (*)(ArgumentBlock* block, double* result);

// The evaluation routine registered as ZELD. Arguments: option ("REP", "R",
// "NOREP", "N"), N, c1, r1, c2, n1, n2, p. Returns STATUS_OK with the AOQ in
// *result, or another status with *result left at the host's missing value.
// Accuracy: docs/accuracy.md (the ZELD rows over zeld_plans.csv).
int32_t outgoing_quality_eval(ArgumentBlock* block, double* result);

// Compares two texts given by address and length (null address: empty;
// negative length: up to a zero byte). Equal when they agree byte by byte and
// the longer one holds only blanks beyond the shorter: 0. Otherwise the
// 1-based position of the first difference, positive when the first text's
// byte (a blank past its end) is the greater unsigned byte.
int32_t compare_blank_padded(const char* first, int32_t first_length, const char* second,
                             int32_t second_length);

}  // namespace vorlanx
