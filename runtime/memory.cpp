// The block fill and block copy that the compiler may emit calls to, for the
// two freestanding artifacts (tests and tools use the C library's). Built
// with -fno-tree-loop-distribute-patterns so that the loops do not turn into
// calls of themselves.
#include <cstddef>

extern "C" void* memset(void* destination, int value, size_t count) {
  unsigned char* to = static_cast<unsigned char*>(destination);
  for (size_t i = 0; i < count; ++i) to[i] = static_cast<unsigned char>(value);
  return destination;
}

extern "C" void* memcpy(void* destination, const void* source, size_t count) {
  unsigned char* to = static_cast<unsigned char*>(destination);
  const unsigned char* from = static_cast<const unsigned char*>(source);
  for (size_t i = 0; i < count; ++i) to[i] = from[i];
  return destination;
}
