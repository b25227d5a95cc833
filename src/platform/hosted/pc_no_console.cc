// The rest of pc.h for a hosted program that has no console of its own, no
// screen and no keys (lindra-batch): what pc_hosted.cc leaves to the host.
// Its interrupts are its own process's (nothing of the machine to take
// over or give back), nobody types, and the end is the process's exit.
#include <stdlib.h>

#include "platform/pc.h"

void DosTakeOverInterrupts() {}
void DosRestoreInterrupts() {}
void KbdRestoreBreak() {}
// An end is told on standard error.
bool KbdTyped() { return false; }
void DosExit(uint8_t code) { exit(code); }
