// The module's entry points: mcn_main, which the host calls after loading the
// library, and the initialisation entry that the Windows loader calls on load
// and unload.
#include "module/image_information.hpp"

#if defined(_WIN32)
#define VORLANX_EXPORT __declspec(dllexport)
#else
#define VORLANX_EXPORT __attribute__((visibility("default")))
#endif

namespace vorlanx {

StoredHostWords stored_host_words;

}  // namespace vorlanx

// Records the host context and the three host words, in this order, and
// returns the image information block. Allocates nothing, calls no service.
extern "C" VORLANX_EXPORT const vorlanx::ImageInformationBlock* mcn_main(vorlanx::HostContext* host,
                                                                         uint32_t second_argument) {
  using namespace vorlanx;
  current_host = host;
  stored_host_words.second_argument = second_argument;
  stored_host_words.environment_word = *host->environment->copied_word;
  stored_host_words.context_word_328 = host->word_328;
  return &image_information_block;
}

#if defined(_WIN32)
// The loader's initialisation entry (linked as the DLL's entry point): reports
// success for every reason and does nothing else.
extern "C" int __stdcall vorlanx_dll_entry(void* /*instance*/, uint32_t /*reason*/,
                                           void* /*reserved*/) {
  return 1;
}
#endif
