// The records that cross the host interface on every evaluation: the
// argument block of a registered function with its statuses and flags, and
// the record that power hands to the host's math-error service. Plain
// structs with fixed little-endian layouts and 32-bit addresses.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorlanx {

static_assert(sizeof(void*) == 4, "the host records carry 32-bit addresses");

// What a registered function returns.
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

// The record handed to the host's math-error service (32 bytes, packed).
struct MathErrorRecord {
  int32_t kind;              // 1: domain error
  const char* routine_name;  // "POW"
  double operand_1;          // the exponent y of the failing call
  double operand_2;          // the base x
  double result_value;       // initially 1.797693e308; never used
};
static_assert(sizeof(MathErrorRecord) == 32);
static_assert(offsetof(MathErrorRecord, routine_name) == 4);
static_assert(offsetof(MathErrorRecord, operand_1) == 8);
static_assert(offsetof(MathErrorRecord, operand_2) == 16);
static_assert(offsetof(MathErrorRecord, result_value) == 24);

constexpr int32_t kMathErrorDomain = 1;

}  // namespace vorlanx
