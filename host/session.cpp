// Loading a module from its file, starting it with mcn_main and registering
// its functions, as the host does.
#include "host/session.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/module_file.hpp"
#include "module/registration.hpp"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace qexhost {

namespace {

// The block's first 24 bytes: the marker text and two zero bytes.
constexpr char kImageMarker[24] = "QEX_Image_Information=";
constexpr uint32_t kImageMagic = 0xb0bdebedu;
constexpr uint32_t kDescriptorSignature = 0xffff0000u;
// The second word handed to mcn_main.
constexpr uint32_t kMainSecondArgument = 0x00000001u;
// Argument kinds are 3-bit codes in one 32-bit word.
constexpr int kMaxArguments = 32 / vorlanx::kArgumentKindBits;

#if defined(_WIN32)
// The first character is the one used to build a path from a bare name, so it must be a real
// directory separator. On Windows the colon also counts, so a name with a drive prefix is not
// taken for a bare one.
constexpr const char* kPathSeparators = "\\/:";
#else
constexpr const char* kPathSeparators = "/";
#endif

using MainFunction = const vorlanx::ImageInformationBlock* (*)(vorlanx::HostContext*, uint32_t);

#if defined(_WIN32)
// The loader's common failures in words; the system's own text for others.
std::string load_error_text(DWORD code) {
  static const struct {
    DWORD code;
    const char* text;
  } kKnown[] = {
      {ERROR_FILE_NOT_FOUND, "the file is not found"},
      {ERROR_PATH_NOT_FOUND, "the path is not found"},
      {ERROR_ACCESS_DENIED, "access is denied"},
      {ERROR_BAD_EXE_FORMAT, "not a valid Windows module for this system"},
      {ERROR_MOD_NOT_FOUND, "a module it depends on is not found"},
      {ERROR_PROC_NOT_FOUND, "a procedure it imports is not found"},
      {ERROR_DLL_INIT_FAILED, "its initialisation routine failed"},
      {ERROR_NOACCESS, "it faulted while loading"},
  };
  for (const auto& known : kKnown) {
    if (known.code == code) return known.text;
  }
  char text[512];
  // IGNORE_INSERTS is needed because no insert arguments are passed: placeholders such as %1 stay
  // in the text as they are.
  DWORD size = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                              code, 0, text, sizeof text, nullptr);
  // System messages end in a full stop and a line break. They are cut off because the caller
  // continues the sentence with the error number.
  while (size > 0 && (text[size - 1] == '\n' || text[size - 1] == '\r' || text[size - 1] == '.')) {
    --size;
  }
  return size > 0 ? std::string(text, size) : "an unknown error";
}

void* open_library(const std::string& path, std::string* error) {
  HMODULE library = LoadLibraryA(path.c_str());
  if (library == nullptr) {
    // The code is read before the message is built, since later system calls may overwrite the
    // thread's last error.
    const DWORD code = GetLastError();
    *error = path + ": cannot load it: " + load_error_text(code) + " (error " +
             std::to_string(code) + ")";
  }
  return reinterpret_cast<void*>(library);
}
void* find_symbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
void close_library(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }
#else
void* open_library(const std::string& path, std::string* error) {
  // RTLD_NOW resolves the module's undefined functions here, so a missing one fails the load with
  // a message instead of ending the process at its first call. RTLD_LOCAL keeps its symbols from
  // serving libraries loaded later.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) *error = dlerror();
  return library;
}
void* find_symbol(void* library, const char* name) { return dlsym(library, name); }
void close_library(void* library) { dlclose(library); }
#endif

// Asks the handler for the definitions (type 1) and the entry points
// (type 2) and pairs them up.
bool register_functions(vorlanx::RegistrationHandler handler,
                        std::vector<RegisteredFunction>* functions, std::string* error) {
  const auto* names = static_cast<const vorlanx::NameList*>(handler(vorlanx::kRequestDefinitions));
  const auto* entries = static_cast<const vorlanx::EntryPoint*>(handler(vorlanx::kRequestEntries));
  if (names == nullptr || entries == nullptr) {
    *error = "the registration handler returned no list";
    return false;
  }
  if (names->count < 0) {
    *error = "negative function count " + std::to_string(names->count);
    return false;
  }
  for (int32_t i = 0; i < names->count; ++i) {
    const vorlanx::FunctionDefinition& definition = names->definitions[i];
    RegisteredFunction function;
    // The length is bounded by the field's size, so a name that fills the array without a
    // terminating zero is read correctly.
    function.name.assign(definition.name, strnlen(definition.name, sizeof definition.name));
    function.argument_count = definition.argument_count;
    // The count is stored twice and both copies must agree. With 3 bits a kind, one word holds at
    // most 10 kinds; a larger count would shift past its end in the loop below.
    if (definition.argument_count != definition.argument_count_again ||
        function.argument_count > kMaxArguments) {
      *error = function.name + ": inconsistent argument counts";
      return false;
    }
    // The first argument's kind lies in the lowest bits. A word of 10 (binary 001 010) with two
    // arguments gives 2, text, for k = 0 and 1, number, for k = 1.
    for (int k = 0; k < function.argument_count; ++k) {
      function.argument_kinds.push_back(
          (definition.argument_kinds >> (vorlanx::kArgumentKindBits * k)) & 7u);
    }
    // The entry list is one place ahead of the definitions: definition 0 pairs with entries[1],
    // and entries[0] is not used here.
    function.entry =
        reinterpret_cast<vorlanx::EvaluationRoutine>(const_cast<void*>(entries[i + 1]));
    // Functions are appended, so those of several descriptors collect in one list in descriptor
    // order. A failure at a later definition leaves the earlier ones in it.
    functions->push_back(function);
  }
  return true;
}

}  // namespace

Session::~Session() {
  // The library stays loaded as long as the session, because the registered entries are called in
  // it. A session that never loaded one has nothing to close.
  if (library_ != nullptr) close_library(library_);
}

// The steps run from the file check through loading and mcn_main to registration, and the first
// failure ends them. A library already loaded by then stays open until the destructor closes it.
bool Session::start(const std::string& path, std::string* error) {
  // The loaders search their own directories for a bare file name.
  const bool bare = path.find_first_of(kPathSeparators) == std::string::npos;
  // For example, "m.so" becomes "./m.so", which the loader takes as a path and does not search
  // for.
  const std::string module_path = bare ? std::string(".") + kPathSeparators[0] + path : path;
  if (!check_module_file(module_path, kNativeModuleFormat, error)) return false;
  library_ = open_library(module_path, error);
  if (library_ == nullptr) return false;
  auto start_module = reinterpret_cast<MainFunction>(find_symbol(library_, "mcn_main"));
  if (start_module == nullptr) {
    *error = module_path + ": no mcn_main";
    return false;
  }
  host_.activate();
  block_ = start_module(host_.context(), kMainSecondArgument);
  // The null test must come first, as the others read the block. The comparison covers all 24
  // bytes, so the two zero bytes after the 22 characters of text must match too.
  if (block_ == nullptr || std::memcmp(block_->marker, kImageMarker, sizeof kImageMarker) != 0 ||
      block_->magic != kImageMagic) {
    *error = module_path + ": mcn_main returned no image information block";
    // Cleared so that image_information() does not hand out a block that failed the test.
    block_ = nullptr;
    return false;
  }
  // A null pointer ends the list. An empty list is no error: start then succeeds with no
  // functions.
  for (const vorlanx::ModuleDescriptor* const* descriptor = block_->descriptor_list->descriptors;
       *descriptor != nullptr; ++descriptor) {
    if ((*descriptor)->signature != kDescriptorSignature ||
        (*descriptor)->registration_handler == nullptr) {
      *error = module_path + ": bad module descriptor";
      return false;
    }
    if (!register_functions((*descriptor)->registration_handler, &functions_, error)) return false;
  }
  return true;
}

// A linear search in registration order, so the first of two functions with the same name is
// found. The pointer refers into functions_ and holds only while that vector does not grow.
const RegisteredFunction* Session::find(const std::string& name) const {
  for (const RegisteredFunction& function : functions_) {
    if (function.name == name) return &function;
  }
  return nullptr;
}

namespace {

// An unknown name here breaks the callers' precondition, so it ends the process instead of
// returning an error. Names from outside should go through find first.
const RegisteredFunction& registered(const Session& session, const std::string& name) {
  const RegisteredFunction* function = session.find(name);
  if (function == nullptr) {
    std::fprintf(stderr, "qexhost: %s is not registered\n", name.c_str());
    std::abort();
  }
  return *function;
}

}  // namespace

Evaluation Session::evaluate(const std::string& name, const ZeldArguments& arguments) {
  return host_.evaluate(registered(*this, name).entry, arguments);
}

void Session::evaluate_run(const std::string& name, const ZeldArguments* calls, size_t count,
                           Evaluation* evaluations) {
  // The name is looked up once for the whole run, and the host gets the entry with all the calls.
  host_.evaluate_run(registered(*this, name).entry, calls, count, evaluations);
}

}  // namespace qexhost
