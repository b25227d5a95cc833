// The conversion run and its summary.
#ifndef LINDRA_APP_RUN_H_
#define LINDRA_APP_RUN_H_

// Copies every line of InFile to OutFile between the style's prefix and
// suffix while the spinner turns, closes both, and shows the count and the
// credit line.
void RunConversion();

// The loop alone: every line of InFile to OutFile while the spinner at
// PosCol, PosRow turns, then both files closed.  LineCount - 1 lines.
void ConvertLines();

#endif  // LINDRA_APP_RUN_H_
