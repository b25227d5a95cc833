// The usage screen: the stored image painted over a cleared screen.
#ifndef LINDRA_SCREEN_USAGE_H_
#define LINDRA_SCREEN_USAGE_H_

// Clears the screen, paints the usage image from the top-left cell and puts
// the cursor at column 1, row 14, below it.
void ShowUsage();

#endif  // LINDRA_SCREEN_USAGE_H_
