// What the compiler expects a C++ run time to provide, for a program with no
// C library, that DOS does its own way: the memory functions it calls for
// copies and clears, and the end at once.  The rest is the same for every
// host without a C library (platform/no_libc/support.cc).
#include <stddef.h>
#include <stdint.h>

#include "platform/dos/startup.h"

extern "C" {

void* memcpy(void* destination, const void* source, size_t count) {
  auto* d = static_cast<uint8_t*>(destination);
  const auto* s = static_cast<const uint8_t*>(source);
  for (size_t i = 0; i < count; i++) d[i] = s[i];
  return destination;
}

void* memmove(void* destination, const void* source, size_t count) {
  auto* d = static_cast<uint8_t*>(destination);
  const auto* s = static_cast<const uint8_t*>(source);
  if (d < s) {
    for (size_t i = 0; i < count; i++) d[i] = s[i];
  } else {
    for (size_t i = count; i > 0; i--) d[i - 1] = s[i - 1];
  }
  return destination;
}

void* memset(void* destination, int value, size_t count) {
  auto* d = static_cast<uint8_t*>(destination);
  for (size_t i = 0; i < count; i++) d[i] = static_cast<uint8_t>(value);
  return destination;
}

// Only a broken object could call a pure virtual function: end at once.
void __cxa_pure_virtual() { DosEndAtOnce(); }
}
