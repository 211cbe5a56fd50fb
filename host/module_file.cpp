// The module file checks (host/module_file.hpp): the ELF32 and PE32 headers
// read from the file, every extent compared with the file's size.
#include "host/module_file.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace qexhost {

namespace {

// Both readers build the value byte by byte, lowest byte first, so the pointer needs no alignment
// and the machine's own byte order does not matter: bytes 4C 01 give 0x014C. Neither knows how
// long the buffer is; the caller must have read enough bytes first.
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Random reads from the file, each checked against its size.
class ModuleBytes {
 public:
  ModuleBytes(const std::string& path, std::string* error) : path_(path), error_(error) {}

  // Must succeed before any other read, since it sets the size that the extent checks compare
  // against. Until then size_ is 0 and a read of even one byte is refused.
  bool open() {
    std::error_code code;
    const std::filesystem::file_status status = std::filesystem::status(path_, code);
    if (code) return fail("cannot open it: " + code.message());
    // A directory, pipe or device stops here, before its size is asked for or it is opened;
    // opening a pipe could block.
    if (!std::filesystem::is_regular_file(status)) return fail("not a regular file");
    size_ = std::filesystem::file_size(path_, code);
    if (code) return fail("cannot read it: " + code.message());
    file_.open(path_, std::ios::binary);
    if (!file_) return fail("cannot open it");
    return true;
  }

  uint64_t size() const { return size_; }

  // `count` bytes at `offset`; false (with the reason) when the file ends
  // before, naming what the bytes hold.
  bool read(uint64_t offset, size_t count, const char* what, std::vector<uint8_t>* bytes) {
    // The extent is checked before the buffer grows, so a wild count from a damaged header cannot
    // ask for more memory than the file has bytes.
    if (!within(offset, count, what)) return false;
    bytes->resize(count);
    file_.seekg(static_cast<std::streamoff>(offset));
    file_.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(count));
    if (!file_) return fail(std::string("cannot read its ") + what);
    return true;
  }

  // An extent of the file; false when it runs past the end.
  bool within(uint64_t offset, uint64_t count, const std::string& what) {
    // Written as a subtraction so that offset + count cannot wrap; the first test keeps size_ -
    // offset from going below zero. In a file of 100 bytes, offset 90 passes with count 10 and
    // fails with 11, and an empty extent at offset 100 passes.
    if (offset <= size_ && count <= size_ - offset) return true;
    return fail("cut short or damaged: its " + what + " ends at byte " +
                std::to_string(offset + count) + ", the file has " + std::to_string(size_) +
                " bytes");
  }

  // Returns false so that a check can report and leave in one statement. Each call overwrites
  // *error_, so callers return at once to keep the first reason.
  bool fail(const std::string& reason) {
    *error_ = path_ + ": " + reason;
    return false;
  }

 private:
  // A reference, not a copy: the caller's string must outlive this object.
  const std::string& path_;
  std::string* error_;
  std::ifstream file_;
  uint64_t size_ = 0;
};

// ELF32 layout (System V ABI, Intel386 supplement).
constexpr size_t kElfHeaderSize = 52;
constexpr size_t kElfProgramHeaderSize = 32;
constexpr size_t kElfSectionHeaderSize = 40;
constexpr uint8_t kElfClass32 = 1, kElfDataLittle = 1, kElfVersion = 1;
constexpr uint16_t kElfSharedObject = 3, kElfMachine386 = 3;
constexpr uint32_t kElfLoad = 1, kElfDynamic = 2;
constexpr uint32_t kElfSectionNull = 0, kElfSectionNoBits = 8;

// The program headers: a loadable and a dynamic segment, each of them
// within the file and no larger there than in memory.
bool check_elf_segments(ModuleBytes& file, uint32_t offset, uint16_t entry_size, uint16_t count) {
  // The entry size must match exactly because the loop below steps through the table by the
  // constant, not by the file's own value.
  if (count == 0 || entry_size != kElfProgramHeaderSize) {
    return file.fail("no usable program headers");
  }
  std::vector<uint8_t> table;
  if (!file.read(offset, size_t{count} * kElfProgramHeaderSize, "program headers", &table)) {
    return false;
  }
  bool loads = false, dynamic = false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = &table[i * kElfProgramHeaderSize];
    const uint32_t type = u32(p), segment_offset = u32(p + 4), file_size = u32(p + 16);
    // Other segment types are passed over, so their extents are not checked.
    if (type != kElfLoad && type != kElfDynamic) continue;
    loads |= type == kElfLoad;
    dynamic |= type == kElfDynamic;
    if (!file.within(segment_offset, file_size, "segment " + std::to_string(i))) return false;
    // The reverse is normal: a segment with 0x200 bytes in the file and 0x300 in memory has its
    // last 0x100 bytes filled with zeros by the loader.
    if (type == kElfLoad && file_size > u32(p + 20)) {
      return file.fail("segment " + std::to_string(i) + " is larger in the file than in memory");
    }
  }
  if (!loads || !dynamic) return file.fail("no loadable or no dynamic segment");
  return true;
}

// The section headers, where there are any: each section with contents
// within the file.
bool check_elf_sections(ModuleBytes& file, uint32_t offset, uint16_t entry_size, uint16_t count) {
  if (offset == 0) return true;
  if (entry_size != kElfSectionHeaderSize) return file.fail("unusable section headers");
  // count = 0 with headers present: the count is in section 0.
  const size_t headers = count != 0 ? count : 1;
  std::vector<uint8_t> table;
  if (!file.read(offset, headers * kElfSectionHeaderSize, "section headers", &table)) {
    return false;
  }
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* s = &table[i * kElfSectionHeaderSize];
    const uint32_t type = u32(s + 4);
    // A no-bits section (such as .bss) states a size in memory but takes no room in the file;
    // comparing that size with the file would reject good modules.
    if (type == kElfSectionNull || type == kElfSectionNoBits) continue;
    if (!file.within(u32(s + 16), u32(s + 20), "section " + std::to_string(i))) return false;
  }
  return true;
}

bool check_elf(ModuleBytes& file) {
  std::vector<uint8_t> h;
  if (file.size() < 4) return file.fail("not an ELF file (too short)");
  // The four magic bytes are read alone, so a short file of another kind is reported as not ELF
  // rather than as cut short.
  if (!file.read(0, 4, "identification", &h)) return false;
  if (h[0] != 0x7F || h[1] != 'E' || h[2] != 'L' || h[3] != 'F')
    return file.fail("not an ELF file");
  if (!file.read(0, kElfHeaderSize, "ELF header", &h)) return false;
  // The class is settled before any offset below is used, because a 64-bit header places its later
  // fields elsewhere.
  if (h[4] != kElfClass32) return file.fail("not a 32-bit ELF file");
  if (h[5] != kElfDataLittle) return file.fail("not a little-endian ELF file");
  if (h[6] != kElfVersion || u32(&h[20]) != kElfVersion) return file.fail("unknown ELF version");
  if (u16(&h[16]) != kElfSharedObject) return file.fail("not a shared object");
  if (u16(&h[18]) != kElfMachine386) {
    return file.fail("not for i386 (machine " + std::to_string(u16(&h[18])) + ")");
  }
  return check_elf_segments(file, u32(&h[28]), u16(&h[42]), u16(&h[44])) &&
         check_elf_sections(file, u32(&h[32]), u16(&h[46]), u16(&h[48]));
}

// PE32 layout (the Portable Executable and COFF format).
constexpr size_t kDosHeaderSize = 64;
constexpr size_t kPeOffsetField = 0x3C;
constexpr size_t kCoffHeaderSize = 20;
constexpr size_t kPeSignatureSize = 4;
constexpr size_t kSectionEntrySize = 40;
constexpr size_t kSymbolSize = 18;
constexpr size_t kMinimumOptionalHeader = 96;  // up to the data directories
constexpr uint16_t kMachineI386 = 0x014C;
constexpr uint16_t kExecutableImage = 0x0002, kDll = 0x2000;
constexpr uint16_t kPe32Magic = 0x010B;

bool check_pe(ModuleBytes& file) {
  std::vector<uint8_t> h;
  if (file.size() < 2) return file.fail("not a Windows module (too short)");
  if (!file.read(0, 2, "MZ header", &h)) return false;
  if (h[0] != 'M' || h[1] != 'Z') return file.fail("not a Windows module (no MZ header)");
  if (!file.read(0, kDosHeaderSize, "MZ header", &h)) return false;
  const uint32_t pe = u32(&h[kPeOffsetField]);
  if (!file.read(pe, kPeSignatureSize + kCoffHeaderSize, "PE header", &h)) return false;
  if (h[0] != 'P' || h[1] != 'E' || h[2] != 0 || h[3] != 0) return file.fail("no PE signature");
  const uint8_t* coff = &h[kPeSignatureSize];
  if (u16(coff) != kMachineI386) {
    return file.fail("not for i386 (machine " + std::to_string(u16(coff)) + ")");
  }
  // These fields are copied out now because coff points into h, which the symbol table check reads
  // into again.
  const uint16_t sections = u16(coff + 2);
  const uint32_t symbols_offset = u32(coff + 8), symbols = u32(coff + 12);
  const uint16_t optional_size = u16(coff + 16), characteristics = u16(coff + 18);
  if ((characteristics & kExecutableImage) == 0 || (characteristics & kDll) == 0) {
    return file.fail("not a DLL");
  }
  // Also guarantees that the reads at bytes 0 and 60 of the optional header below stay inside o.
  if (optional_size < kMinimumOptionalHeader) return file.fail("optional header too small");
  // Summed in 64 bits, so a PE offset near 2^32 cannot wrap round to a small one. With pe = 128
  // the optional header starts at 128 + 4 + 20 = 152.
  const uint64_t optional = uint64_t{pe} + kPeSignatureSize + kCoffHeaderSize;
  std::vector<uint8_t> o;
  if (!file.read(optional, optional_size, "optional header", &o)) return false;
  if (u16(&o[0]) != kPe32Magic) return file.fail("not a 32-bit (PE32) module");
  if (!file.within(0, u32(&o[60]), "headers")) return false;
  std::vector<uint8_t> table;
  // The section table follows the optional header at its declared size, which may exceed the
  // minimum of 96.
  if (!file.read(optional + optional_size, size_t{sections} * kSectionEntrySize, "section table",
                 &table)) {
    return false;
  }
  for (size_t i = 0; i < sections; ++i) {
    const uint8_t* s = &table[i * kSectionEntrySize];
    const uint32_t raw_size = u32(s + 16), raw_offset = u32(s + 20);
    // A section without raw data, such as one of uninitialised data, has no extent in the file to
    // check.
    if (raw_size == 0) continue;
    if (!file.within(raw_offset, raw_size, "section " + std::to_string(i))) return false;
  }
  if (symbols_offset != 0) {
    // The symbols, then the string table, which starts with its own size.
    const uint64_t strings = symbols_offset + uint64_t{symbols} * kSymbolSize;
    // With symbols at 1000 and 10 of them, the string table starts at 1000 + 10 * 18 = 1180. Its
    // size counts these four bytes too, so the next check starts at the same offset.
    if (!file.read(strings, 4, "symbol table", &h)) return false;
    if (!file.within(strings, u32(&h[0]), "string table")) return false;
  }
  return true;
}

}  // namespace

// Opens the file, then hands it to the one checker for the format. The checkers read headers in
// the order in which each locates the next, and stop at the first failure. `error` must not be
// null; it is written only on failure.
bool check_module_file(const std::string& path, ModuleFormat format, std::string* error) {
  ModuleBytes file(path, error);
  if (!file.open()) return false;
  return format == ModuleFormat::kElf32 ? check_elf(file) : check_pe(file);
}

}  // namespace qexhost
