// The host services that the module calls, each through the context of the
// host that called mcn_main (module/host_context.hpp), looked up afresh at
// every call.
#pragma once

#include <cstdint>

namespace vorlanx {

struct MathErrorRecord;

// Tag of every allocation the module makes.
constexpr uint32_t kAllocationTag = 8198;
// Arguments of the fatal-error report for a failed allocation.
constexpr int32_t kFatalOutOfMemory = 1016;

// Memory the host owns afterwards; 0 on failure.
void* host_allocate(uint32_t size);
// Reports a fatal error; the caller gives up if it returns.
void host_fatal_error(int32_t code, int32_t detail);
// Upper-cases a counted text in place.
void host_upcase(char* text, uint16_t length);
// Reports a domain error; the host does not return to the module.
void host_math_error(MathErrorRecord* record);
// The host's missing value, copied bit for bit into *out.
void copy_missing_value(double* out);

}  // namespace vorlanx
