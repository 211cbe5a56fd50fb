// Registration of ZELD: its function definition, and the lists that the
// registration handler allocates through the host for request types 1 and 2.
#include "module/registration.hpp"

#include "function/outgoing_quality.hpp"
#include "module/host_services.hpp"

namespace vorlanx {

namespace {

// ZELD's argument kinds: the option text, then seven numbers.
constexpr uint32_t zeld_argument_kinds() {
  uint32_t word = kArgumentKindText;
  for (int i = 1; i < kZeldArgumentCount; ++i) {
    word |= kArgumentKindNumber << (kArgumentKindBits * i);
  }
  return word;
}
static_assert(zeld_argument_kinds() == 0x0024924a);

// A list of `size` bytes from the host; on failure the fatal-error report,
// and 0.
void* allocate_list(uint32_t size) {
  void* list = host_allocate(size);
  if (list == nullptr) host_fatal_error(kFatalOutOfMemory, 0);
  return list;
}

}  // namespace

const FunctionDefinition zeld_definition = {
    "ZELD", kZeldArgumentCount, kZeldArgumentCount, 0x42, 0, zeld_argument_kinds(),
};

void* build_registration_list(int32_t request_type, int32_t count,
                              const FunctionDefinition* definitions, const EntryPoint* entries) {
  if (request_type == kRequestDefinitions) {
    auto* list = static_cast<NameList*>(allocate_list(sizeof(NameList)));
    if (list == nullptr) return nullptr;
    list->count = count;
    list->definitions = definitions;
    return list;
  }
  if (request_type == kRequestEntries) {
    // Word 0, then one word per entry; a count of 0 or less has no entries.
    const int32_t entry_count = count > 0 ? count : 0;
    auto* list = static_cast<EntryPoint*>(
        allocate_list(sizeof(EntryPoint) * (static_cast<uint32_t>(entry_count) + 1)));
    if (list == nullptr) return nullptr;
    for (int32_t i = 0; i < entry_count; ++i) list[i + 1] = entries[i];
    return list;
  }
  return nullptr;
}

void* registration_handler(int32_t request_type) {
  if (request_type == kRequestDefinitions) {
    return build_registration_list(kRequestDefinitions, 1, &zeld_definition, nullptr);
  }
  if (request_type == kRequestEntries) {
    const EntryPoint entries[1] = {reinterpret_cast<EntryPoint>(&outgoing_quality_eval)};
    return build_registration_list(kRequestEntries, 1, nullptr, entries);
  }
  return nullptr;
}

}  // namespace vorlanx
