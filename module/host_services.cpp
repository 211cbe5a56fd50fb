// Host-service calls. Before slot s of table t is called, use-flag byte t is
// set to 1; the service receives t and s ahead of its own arguments. Tables,
// flags and allocator are looked up through current_host at every call.
#include "module/host_services.hpp"

#include "module/host_context.hpp"
#include "module/host_records.hpp"

namespace vorlanx {

HostContext* current_host = nullptr;

namespace {

template <typename... Args>
int32_t call_service(int32_t table, int32_t slot, Args... args) {
  using Service = int32_t (*)(int32_t, int32_t, Args...);
  HostContext* host = current_host;
  host->table_use_flags[table] = 1;
  auto service = reinterpret_cast<Service>(host->service_tables[table][slot]);
  return service(table, slot, args...);
}

}  // namespace

void* host_allocate(uint32_t size) {
  HostAllocator* allocator = current_host->allocator;
  return allocator->allocate(allocator, size, kAllocationTag);
}

void host_fatal_error(int32_t code, int32_t detail) {
  call_service(kFatalErrorTable, kFatalErrorSlot, code, detail);
}

void host_upcase(char* text, uint16_t length) {
  call_service(kUpcaseTable, kUpcaseSlot, text, static_cast<int32_t>(length));
}

void host_math_error(MathErrorRecord* record) {
  call_service(kMathErrorTable, kMathErrorSlot, record);
}

void copy_missing_value(double* out) {
  const uint8_t* from = current_host->constants->missing_value;
  uint8_t* to = reinterpret_cast<uint8_t*>(out);
  for (int i = 0; i < 8; ++i) to[i] = from[i];
}

}  // namespace vorlanx
