// Work spread over threads (host/parallel.hpp).
#include "host/parallel.hpp"

#include <atomic>
#include <cstdint>
#include <vector>

#if defined(_WIN32)
#include <process.h>
#include <windows.h>
#else
#include <thread>
#endif

namespace qexhost {

namespace {

// The tasks' shared counter: each worker takes the next index until none
// is left.
struct Work {
  const std::function<void(int)>* task;
  int count;
  std::atomic<int> next{0};

  void run() {
    for (int i = next++; i < count; i = next++) (*task)(i);
  }
};

#if defined(_WIN32)
// A thread of the C runtime (_beginthreadex), whose functions the tasks
// call.
unsigned __stdcall run_work(void* work) {
  static_cast<Work*>(work)->run();
  return 0;
}
#endif

}  // namespace

int available_threads() {
#if defined(_WIN32)
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  const int processors = static_cast<int>(info.dwNumberOfProcessors);
#else
  const int processors = static_cast<int>(std::thread::hardware_concurrency());
#endif
  return processors < 1 ? 1 : processors < kMaxThreads ? processors : kMaxThreads;
}

void run_in_parallel(int count, int threads, const std::function<void(int)>& task) {
  Work work;
  work.task = &task;
  work.count = count;
  const int helpers = (threads < count ? threads : count) - 1;
#if defined(_WIN32)
  std::vector<HANDLE> started;
  for (int i = 0; i < helpers; ++i) {
    const uintptr_t thread = _beginthreadex(nullptr, 0, run_work, &work, 0, nullptr);
    // Where a thread cannot start, the others take its share.
    if (thread != 0) started.push_back(reinterpret_cast<HANDLE>(thread));
  }
  work.run();
  for (const HANDLE thread : started) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
#else
  std::vector<std::thread> started;
  for (int i = 0; i < helpers; ++i) started.emplace_back([&work] { work.run(); });
  work.run();
  for (std::thread& thread : started) thread.join();
#endif
}

}  // namespace qexhost
