// Whether a file is a complete module of the kind this build loads, checked
// before the loader sees it: a loader maps what the headers promise and
// faults on a file that is cut short.
#pragma once

#include <string>

namespace qexhost {

enum class ModuleFormat {
  kElf32,  // ELF, 32-bit little-endian i386 shared object (the native build)
  kPe32,   // PE32 i386 DLL (the Windows build)
};

#if defined(_WIN32)
constexpr ModuleFormat kNativeModuleFormat = ModuleFormat::kPe32;
#else
constexpr ModuleFormat kNativeModuleFormat = ModuleFormat::kElf32;
#endif

// True when `path` names a regular file of `format` whose headers are
// consistent and whose headers, segments and sections all lie within the
// file. ELF: the identification (magic, 32-bit, little-endian, version 1),
// a shared object (ET_DYN) for i386, the program headers (each loadable
// and dynamic segment within the file, at most as long as it is in memory)
// and the section headers (each section with contents within the file).
// PE: the MZ header and its e_lfanew, the PE signature, an i386 DLL with a
// PE32 optional header, the headers, each section's raw data and the COFF
// symbol table within the file. Otherwise false, with the reason in
// *error.
bool check_module_file(const std::string& path, ModuleFormat format, std::string* error);

}  // namespace qexhost
