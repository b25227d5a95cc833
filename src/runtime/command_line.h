// The command line's parameters: the command tail split at its blanks.
#ifndef LINDRA_RUNTIME_COMMAND_LINE_H_
#define LINDRA_RUNTIME_COMMAND_LINE_H_

#include <stdint.h>

#include "runtime/pstring.h"

// The parameters of the command tail: runs of bytes above 20h, separated by
// any bytes of 20h or less.
uint16_t CommandParamCount();
// The n-th parameter (from 1), empty when there are fewer.
String CommandParam(uint16_t n);

#endif  // LINDRA_RUNTIME_COMMAND_LINE_H_
