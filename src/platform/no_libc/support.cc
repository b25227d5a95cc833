// What the compiler expects a C++ run time to provide, the same for every
// host that has no C library (DOS, the page): the comparison of memory, and
// the entry points that some language constructs refer to.  Each such host
// supplies its own copies and clears (over what its machine does fastest)
// and its way to end at once (__cxa_pure_virtual).
#include <stddef.h>
#include <stdint.h>

extern "C" {

int memcmp(const void* a, const void* b, size_t count) {
  const auto* x = static_cast<const uint8_t*>(a);
  const auto* y = static_cast<const uint8_t*>(b);
  for (size_t i = 0; i < count; i++) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return 0;
}

// The program ends through its host and never returns from its entry
// point, so destructors of globals are never run: registering one does
// nothing.
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }
void* __dso_handle = nullptr;
}

// There is no heap; a virtual destructor still names these.
void operator delete(void*) noexcept {}
void operator delete(void*, size_t) noexcept {}
