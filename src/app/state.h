// The state that the form hands to the conversion run.
#ifndef LINDRA_APP_STATE_H_
#define LINDRA_APP_STATE_H_

#include <stdint.h>

#include "runtime/pstring.h"
#include "runtime/text_file.h"

extern String InName;
extern String OutName;
extern TextFile InFile;
extern TextFile OutFile;
// 1 before the first line; the lines converted are LineCount - 1, exact
// however many there are.
extern uint64_t LineCount;
// Drives the spinner: 1 to 201 at its tests, then back to 0.
extern int16_t SpinCount;
// Work variables: a 0-based screen column and row.
extern uint16_t PosCol;
extern uint16_t PosRow;

#endif  // LINDRA_APP_STATE_H_
