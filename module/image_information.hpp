// The static records through which the host finds the module: the image
// information block that mcn_main returns, the descriptor list and the
// module descriptor with the registration handler. Fixed at build time and
// only read by the host.
#pragma once

#include <cstddef>
#include <cstdint>

#include "module/host_context.hpp"

namespace vorlanx {

using RegistrationHandler = void* (*)(int32_t request_type);

struct ModuleDescriptor {
  uint32_t signature;  // 0xffff0000
  uint32_t word_4;     // 0x400
  uint32_t word_8;     // 0x400
  char name[8];        // "vorlanx ", blank-padded, no terminating zero
  uint32_t word_20;    // 0
  RegistrationHandler registration_handler;
  uint32_t word_28;  // 1
  uint32_t word_32;  // 0x25d3
  uint32_t word_36;  // 0x0203a645
  uint32_t word_40;  // 0xf
};
static_assert(sizeof(ModuleDescriptor) == 44);
static_assert(offsetof(ModuleDescriptor, name) == 12);
static_assert(offsetof(ModuleDescriptor, word_20) == 20);
static_assert(offsetof(ModuleDescriptor, registration_handler) == 24);
static_assert(offsetof(ModuleDescriptor, word_28) == 28);
static_assert(offsetof(ModuleDescriptor, word_40) == 40);

// Descriptor addresses ended by a zero word.
struct DescriptorList {
  const ModuleDescriptor* descriptors[2];
};
static_assert(sizeof(DescriptorList) == 8);

struct ImageInformationBlock {
  char marker[24];      // "QEX_Image_Information=" and two zero bytes
  uint32_t magic;       // 0xb0bdebed
  uint32_t word_28;     // 8
  char release[6];      // e.g. "1.00", zero-filled
  char build_id[20];    // 16 characters, zero-filled
  char build_date[26];  // "Mon DD YYYY", zero-filled
  const DescriptorList* descriptor_list;
  const char* copyright;  // one line, begins with a blank
  char tag[4];            // "001"
};
static_assert(sizeof(ImageInformationBlock) == 96);
static_assert(offsetof(ImageInformationBlock, magic) == 24);
static_assert(offsetof(ImageInformationBlock, word_28) == 28);
static_assert(offsetof(ImageInformationBlock, release) == 32);
static_assert(offsetof(ImageInformationBlock, build_id) == 38);
static_assert(offsetof(ImageInformationBlock, build_date) == 58);
static_assert(offsetof(ImageInformationBlock, descriptor_list) == 84);
static_assert(offsetof(ImageInformationBlock, copyright) == 88);
static_assert(offsetof(ImageInformationBlock, tag) == 92);

extern const ImageInformationBlock image_information_block;
extern const DescriptorList descriptor_list;
extern const ModuleDescriptor module_descriptor;

// Words that mcn_main stores and nothing in the module reads again.
struct StoredHostWords {
  uint32_t second_argument;
  uint32_t environment_word;
  uint32_t context_word_328;
};
extern StoredHostWords stored_host_words;

}  // namespace vorlanx

// The module's one export (cdecl, undecorated): records the host context and
// returns the image information block.
extern "C" const vorlanx::ImageInformationBlock* mcn_main(vorlanx::HostContext* host,
                                                          uint32_t second_argument);
