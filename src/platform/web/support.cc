// What the compiler expects a C++ run time to provide, for a WebAssembly
// program with no C library, that the page does its own way: the memory
// functions it calls for copies and clears (over the bulk memory
// instructions), the global constructors and the end at once.  The rest is
// the same for every host without a C library
// (platform/no_libc/support.cc).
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

// The global constructors, which the linker collects.  The script calls
// _initialize once, right after it makes the instance: so the linker
// leaves the other exports as they are (without it, it would run the
// constructors again at every call of one, setting the globals back).
void __wasm_call_ctors();
LINDRA_PAGE_EXPORT(_initialize) void WebInitialize() { __wasm_call_ctors(); }

// Only a broken object could call a pure virtual function: end at once.
void __cxa_pure_virtual() { PageExit(255); }
}
