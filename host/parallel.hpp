// Work spread over threads: the native build's std::thread, the Windows
// build's own threads (its compiler's win32 thread model has no
// std::thread).
#pragma once

#include <functional>

namespace qexhost {

// The threads a search uses: the processor's, at most kMaxThreads (the
// machines here are shared).
constexpr int kMaxThreads = 8;
int available_threads();

// task(i) for every i from 0 to count - 1, on up to `threads` threads (the
// caller's among them), each taking the next i not yet taken; returns when
// all have returned. The tasks must not share what they write.
void run_in_parallel(int count, int threads, const std::function<void(int)>& task);

}  // namespace qexhost
