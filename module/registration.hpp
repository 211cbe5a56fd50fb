// Function registration: the host calls the registration handler with
// request type 1 for the function definitions and 2 for the entry points,
// and owns the lists it receives.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vorlanx {

struct FunctionDefinition {
  char name[24];  // zero-terminated, zero-filled
  uint16_t argument_count;
  uint16_t argument_count_again;
  uint32_t word_28;         // 0x42
  uint32_t word_32;         // 0
  uint32_t argument_kinds;  // 3 bits per argument from the lowest: 2 text, 1 number
};
static_assert(sizeof(FunctionDefinition) == 40);
static_assert(offsetof(FunctionDefinition, argument_count) == 24);
static_assert(offsetof(FunctionDefinition, argument_count_again) == 26);
static_assert(offsetof(FunctionDefinition, word_28) == 28);
static_assert(offsetof(FunctionDefinition, argument_kinds) == 36);

constexpr uint32_t kArgumentKindText = 2;
constexpr uint32_t kArgumentKindNumber = 1;
constexpr int kArgumentKindBits = 3;

struct NameList {
  int32_t count;
  const FunctionDefinition* definitions;
};
static_assert(sizeof(NameList) == 8);

// Entry list: word 0 is not written by the module, words 1..count hold the
// entry points in the order of the definitions.
using EntryPoint = const void*;

constexpr int32_t kRequestDefinitions = 1;
constexpr int32_t kRequestEntries = 2;

extern const FunctionDefinition zeld_definition;

// Allocates and fills a registration list (see the handler); 0 for another
// type or when the allocation fails (after the fatal-error report).
void* build_registration_list(int32_t request_type, int32_t count,
                              const FunctionDefinition* definitions, const EntryPoint* entries);

// The handler in the module descriptor.
void* registration_handler(int32_t request_type);

}  // namespace vorlanx
