// The image information block, the descriptor list and the module
// descriptor, with their texts taken from module/version.h.
#include "module/image_information.hpp"

#include "module/registration.hpp"
#include "module/version.h"

namespace vorlanx {

namespace {

// Lengths of the texts as the block's fields require them (the fields are
// zero-filled beyond).
static_assert(sizeof(VORLANX_RELEASE) - 1 == 4);
static_assert(sizeof(VORLANX_BUILD_ID) - 1 == 16);
static_assert(sizeof(VORLANX_BUILD_DATE) - 1 == 11);
static_assert(VORLANX_COPYRIGHT[0] == ' ', "the copyright line begins with a blank");

constexpr char kModuleName[] = VORLANX_MODULE_NAME;
constexpr int kModuleNameField = sizeof(ModuleDescriptor::name);
static_assert(sizeof(kModuleName) - 1 <= kModuleNameField);

// Character i of the module name, blank-padded to the descriptor's field.
constexpr char module_name_char(int i) {
  return i < static_cast<int>(sizeof(kModuleName)) - 1 ? kModuleName[i] : ' ';
}

constexpr char kCopyright[] = VORLANX_COPYRIGHT;

}  // namespace

const ModuleDescriptor module_descriptor = {
    0xffff0000u,
    0x400,
    0x400,
    {module_name_char(0), module_name_char(1), module_name_char(2), module_name_char(3),
     module_name_char(4), module_name_char(5), module_name_char(6), module_name_char(7)},
    0,
    registration_handler,
    1,
    0x25d3,
    0x0203a645,
    0xf,
};
static_assert(kModuleNameField == 8, "module_descriptor spells out eight name characters");

const DescriptorList descriptor_list = {{&module_descriptor, nullptr}};

const ImageInformationBlock image_information_block = {
    "QEX_Image_Information=",  // marker
    0xb0bdebedu,               // magic
    8,                         // word_28
    VORLANX_RELEASE,           // release
    VORLANX_BUILD_ID,          // build_id
    VORLANX_BUILD_DATE,        // build_date
    &descriptor_list,          // descriptor_list
    kCopyright,                // copyright
    "001",                     // tag
};

}  // namespace vorlanx
