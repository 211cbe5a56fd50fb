// The context record that the host hands to mcn_main, as far as the module
// reads it, and where the host services (module/host_services.hpp) live in
// its tables. Every service call looks the context up afresh through
// current_host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "module/host_records.hpp"

namespace vorlanx {

// A table service: int32 service(table, slot, <the service's own arguments>).
// The module declares each slot's own signature at its call.
using ServiceSlot = void (*)();
using ServiceTable = ServiceSlot*;

// Allocator object: its first word is the allocation function.
struct HostAllocator;
using AllocateFunction = void* (*)(HostAllocator* allocator, uint32_t size, uint32_t tag);
struct HostAllocator {
  AllocateFunction allocate;
};

// The host's constants record, as far as the module reads it.
struct HostConstants {
  uint8_t other[368];
  uint8_t missing_value[8];  // the host's "missing" double, copied bit for bit
};
static_assert(offsetof(HostConstants, missing_value) == 368);

// The environment record: its word at offset 756 points at a word that
// mcn_main copies.
struct HostEnvironment {
  uint8_t other[756];
  const uint32_t* copied_word;
};
static_assert(offsetof(HostEnvironment, copied_word) == 756);

struct HostContext {
  ServiceTable* service_tables;  // array of service-table addresses
  uint8_t* table_use_flags;      // one byte per table, set before each call
  uint8_t reserved_8[28];
  const HostConstants* constants;
  HostAllocator* allocator;
  uint8_t reserved_44[204];
  const HostEnvironment* environment;
  uint8_t reserved_252[76];
  uint32_t word_328;  // copied by mcn_main
};
static_assert(offsetof(HostContext, service_tables) == 0);
static_assert(offsetof(HostContext, table_use_flags) == 4);
static_assert(offsetof(HostContext, constants) == 36);
static_assert(offsetof(HostContext, allocator) == 40);
static_assert(offsetof(HostContext, environment) == 248);
static_assert(offsetof(HostContext, word_328) == 328);
static_assert(sizeof(HostContext) == 332);

// Where the services live: (table, slot).
constexpr int32_t kUpcaseTable = 0, kUpcaseSlot = 331;
constexpr int32_t kMathErrorTable = 1, kMathErrorSlot = 2;
constexpr int32_t kFatalErrorTable = 30, kFatalErrorSlot = 4;

// The context of the host that called mcn_main; written only by mcn_main.
extern HostContext* current_host;

}  // namespace vorlanx
