// lindra-batch's name of an input's output, the same for each of its front
// ends: the input's name with the extension of its last part replaced.
// Freestanding, so that every host compiles it.
#ifndef LINDRA_PLATFORM_OUTPUT_NAME_H_
#define LINDRA_PLATFORM_OUTPUT_NAME_H_

#include <stdint.h>

namespace platform {

// How many of the n bytes of name the output's name keeps before its own
// extension: all of them but the extension of the last part (from its last
// dot on, unless that dot starts the part, as in .profile).  separators:
// the characters that end a folder in a name.
uint32_t OutputStemLength(const uint8_t* name, uint32_t n, const char* separators);

}  // namespace platform

#endif  // LINDRA_PLATFORM_OUTPUT_NAME_H_
