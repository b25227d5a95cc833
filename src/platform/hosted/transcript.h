// The text that a run left on its screen, for an output that is no terminal.
#ifndef LINDRA_PLATFORM_HOSTED_TRANSCRIPT_H_
#define LINDRA_PLATFORM_HOSTED_TRANSCRIPT_H_

#include <string>

#include "platform/hosted/text_screen.h"

namespace host {

// The rows that scrolled off the top, then the rows of the screen, as UTF-8:
// each row without its trailing blanks and ended by "\n", the all-blank rows
// before the first and after the last row with text left out.  Empty when no
// row holds text.
std::string Transcript(const TextScreen& screen);

}  // namespace host

#endif  // LINDRA_PLATFORM_HOSTED_TRANSCRIPT_H_
