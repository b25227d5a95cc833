// The output style, fixed at start-up from the command line's first
// parameter.
#ifndef LINDRA_APP_OPTIONS_H_
#define LINDRA_APP_OPTIONS_H_

#include <stdint.h>

#include "runtime/pstring.h"

// Each output line is Prefix, the input line and Suffix.
struct OutputStyle {
  String Prefix;
  String Suffix;
};
extern OutputStyle Style;

// A copy of s with a-z raised to A-Z; every other byte, 80h-FFh included,
// stays as it is.
String UpperStr(const String& s);

// Fixes Style from the first parameter, asking for the prefix and suffix
// under -U.  Without a parameter, or with one that names no style, shows the
// usage screen and ends the program with exit code 1.
void ChooseStyle();

#endif  // LINDRA_APP_OPTIONS_H_
