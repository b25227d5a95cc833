// The PC as the DOS program reaches it: software interrupts with their
// registers, and words in other segments.  The program runs in one 64 KiB
// segment (CS = DS = ES = SS), and the compiled code relies on ES = DS, so
// other segments are reached through FS only.
#ifndef LINDRA_PLATFORM_DOS_MACHINE_H_
#define LINDRA_PLATFORM_DOS_MACHINE_H_

#include <stdint.h>

namespace dos {

// The registers an interrupt takes and gives back.
struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
};

// Some video BIOSes do not keep BP, so it is saved around every call.
// Returns the carry flag, which DOS sets on failure.
template <uint8_t kVector>
inline bool Interrupt(Regs& r) {
  bool carry;
  asm volatile("pushw %%bp\n\tint %[vector]\n\tpopw %%bp"
               : "=@ccc"(carry), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si),
                 "+D"(r.di)
               : [vector] "i"(kVector)
               : "memory");
  return carry;
}

// The same returning the zero flag, as the keyboard BIOS reports "no key".
template <uint8_t kVector>
inline bool InterruptZero(Regs& r) {
  bool zero;
  asm volatile("pushw %%bp\n\tint %[vector]\n\tpopw %%bp"
               : "=@ccz"(zero), "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si),
                 "+D"(r.di)
               : [vector] "i"(kVector)
               : "memory");
  return zero;
}

inline uint16_t FarLoadWord(uint16_t segment, uint16_t offset) {
  uint16_t value;
  asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%k2), %w0"
               : "=r"(value)
               : "r"(segment), "r"(static_cast<uint32_t>(offset))
               : "memory");
  return value;
}

inline uint8_t FarLoadByte(uint16_t segment, uint16_t offset) {
  uint8_t value;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%k2), %b0"
               : "=q"(value)
               : "r"(segment), "r"(static_cast<uint32_t>(offset))
               : "memory");
  return value;
}

inline void FarStoreWord(uint16_t segment, uint16_t offset, uint16_t value) {
  asm volatile("movw %w0, %%fs\n\tmovw %w1, %%fs:(%k2)"
               :
               : "r"(segment), "r"(value), "r"(static_cast<uint32_t>(offset))
               : "memory");
}

// The program's own segment.
inline uint16_t OwnSegment() {
  uint16_t segment;
  asm("movw %%cs, %w0" : "=r"(segment));
  return segment;
}

// A near offset in the program's segment, as DOS takes it in DX, SI or DI.
inline uint16_t Near(const void* p) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
}

struct Vector {
  uint16_t offset = 0, segment = 0;
};

// INT 21h AH=35h gives the vector in ES:BX; ES is put back at once.
inline Vector GetVector(uint8_t number) {
  uint16_t ax = static_cast<uint16_t>(0x3500 | number);
  Vector v;
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %w2\n\tpopw %%es"
               : "+a"(ax), "=b"(v.offset), "=d"(v.segment)
               :
               : "memory");
  return v;
}

// INT 21h AH=25h takes the vector in DS:DX; DS is put back at once.
inline void SetVector(uint8_t number, Vector v) {
  uint16_t ax = static_cast<uint16_t>(0x2500 | number);
  asm volatile("pushw %%ds\n\tmovw %w2, %%ds\n\tint $0x21\n\tpopw %%ds"
               : "+a"(ax)
               : "d"(v.offset), "c"(v.segment)
               : "memory");
}

}  // namespace dos

#endif  // LINDRA_PLATFORM_DOS_MACHINE_H_
