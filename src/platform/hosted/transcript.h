// The text that a run left on its screen, for an output that is no terminal.
#ifndef LINDRA_PLATFORM_HOSTED_TRANSCRIPT_H_
#define LINDRA_PLATFORM_HOSTED_TRANSCRIPT_H_

#include <stdint.h>

#include <string>

#include "platform/hosted/text_screen.h"

namespace host {

// The rows that scrolled off the top, then the rows of the screen, as UTF-8:
// each row without its trailing blanks and ended by "\n", the all-blank rows
// before the first and after the last row with text left out.  Empty when no
// row holds text.
std::string Transcript(const TextScreen& screen);

// How the transcript writes a row of cells (character, attribute): the
// width up to its last cell that is not blank, and the characters of cells
// [from, to) as UTF-8, blanks and 00h as spaces.
int TextWidth(const uint8_t* cells, int cols);
std::string CellsText(const uint8_t* cells, int from, int to);

}  // namespace host

#endif  // LINDRA_PLATFORM_HOSTED_TRANSCRIPT_H_
