// What lindra-batch says about the character sets of its files, the same
// for each of its front ends: why a change of character set stopped at a
// character, and the notice that a PPL style's inputs are UTF-8, which the
// board shows as other characters.  Each is handed a byte at a time to
// put, with context as its first argument, as ShowName hands a name.
#ifndef LINDRA_RUNTIME_BATCH_WORDS_H_
#define LINDRA_RUNTIME_BATCH_WORDS_H_

#include <stdint.h>

#include "platform/shown_name.h"
#include "runtime/recode.h"

// "'€' (U+20AC) has no code page 437 form", "\xFF is not UTF-8": the
// character shown as every message shows a name.
void PutRefusalReason(const Unrecodable& refusal, platform::PutShownByte put, void* context);

// The notice for the inputs that hold UTF-8 text: the first of them by its
// name (the n bytes at first), and how many others there are.
void PutUtf8Notice(const uint8_t* first, uint32_t n, uint64_t others, platform::PutShownByte put,
                   void* context);

#endif  // LINDRA_RUNTIME_BATCH_WORDS_H_
