// The program: start-up, the style, the form, the conversion.
#ifndef LINDRA_APP_LINDRA_H_
#define LINDRA_APP_LINDRA_H_

// Runs the whole program; it ends through HaltProgram and never returns.
[[noreturn]] void LindraMain();

#endif  // LINDRA_APP_LINDRA_H_
