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

// Fixes Style from the first parameter, the option of a style
// (runtime/styles.h) in any letter case, asking for the prefix and suffix
// under -U.  Without a parameter, or with one that names no style, shows the
// usage screen and ends the program with exit code 1.
void ChooseStyle();

#endif  // LINDRA_APP_OPTIONS_H_
