// What the compiler expects a C++ run time to provide, for a WebAssembly
// program with no C library: the memory functions it calls for copies and
// clears (over the bulk memory instructions), and the entry points that
// some language constructs refer to.
#include <stddef.h>
#include <stdint.h>

#include "platform/web/web_page.h"

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
  __builtin_memmove(destination, source, count);
  return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
  __builtin_memmove(destination, source, count);
  return destination;
}

void* memset(void* destination, int value, size_t count) {
  __builtin_memset(destination, value, count);
  return destination;
}

int memcmp(const void* a, const void* b, size_t count) {
  const auto* x = static_cast<const uint8_t*>(a);
  const auto* y = static_cast<const uint8_t*>(b);
  for (size_t i = 0; i < count; i++) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return 0;
}

// The global constructors, which the linker collects.  The script calls
// _initialize once, right after it makes the instance: so the linker
// leaves the other exports as they are (without it, it would run the
// constructors again at every call of one, setting the globals back).
void __wasm_call_ctors();
LINDRA_PAGE_EXPORT(_initialize) void WebInitialize() { __wasm_call_ctors(); }

// The run ends through the page and never returns from its entry point, so
// destructors of globals are never run: registering one does nothing.
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }
void* __dso_handle = nullptr;

// Only a broken object could call a pure virtual function: end at once.
void __cxa_pure_virtual() { PageExit(255); }
}

// There is no heap; a virtual destructor still names these.
void operator delete(void*) noexcept {}
void operator delete(void*, size_t) noexcept {}
