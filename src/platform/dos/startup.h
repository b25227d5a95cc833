// What the start-up code (start.S) and the program's C++ share: the entry
// point, the interrupt handlers and the flags they set.
#ifndef LINDRA_PLATFORM_DOS_STARTUP_H_
#define LINDRA_PLATFORM_DOS_STARTUP_H_

#include <stdint.h>

extern "C" {

// Called once .bss is zeroed and the global constructors have run.
[[noreturn]] void DosMain();
// Called by the INT 23h handler: the vectors given back, exit code 255.
[[noreturn]] void DosEndAtOnce();

// Handlers for INT 1Bh, INT 23h and INT 24h, in the program's segment.
void DosBreakHandler();
void DosCtrlCHandler();
void DosCriticalHandler();

// Set by the INT 1Bh handler.
extern volatile uint8_t dos_break_flag;
// Set by the INT 24h handler, with the device's error code in the low byte.
extern volatile uint8_t dos_critical_hit;
extern volatile uint16_t dos_critical_code;
}

#endif  // LINDRA_PLATFORM_DOS_STARTUP_H_
