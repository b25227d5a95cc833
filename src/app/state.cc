/*
 * Defines the globals that the conversion loop and its callers share.
 */
#include "app/state.h"

String InName;
String OutName;
TextFile InFile;
TextFile OutFile;
uint64_t LineCount = 0;
int16_t SpinCount = 0;
uint16_t PosCol = 0;
uint16_t PosRow = 0;
