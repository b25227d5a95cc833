// What lindra-batch adds to a conversion: a line longer than 255
// characters written whole, as several statements that together print it,
// and the characters of a line in another character set (recode.h).
//
// The bulk loop of ConvertLines takes the lines that need neither, as
// before; the others (longer than 255 characters, or holding a byte of 80h
// or above under a change of character set) go a way of their own, a run
// of their bytes at a time, so that a line of any length is written with
// no buffer of its size.  The interactive program never calls it.
#ifndef LINDRA_RUNTIME_WHOLE_LINES_H_
#define LINDRA_RUNTIME_WHOLE_LINES_H_

#include <stdint.h>

#include "runtime/pstring.h"
#include "runtime/recode.h"
#include "runtime/text_file.h"

enum LongLines : uint8_t {
  kCutLongLines,    // the first 255 characters, the line counted in cut_lines
  kLongLinesWhole,  // as statements of 255 characters each, the last the rest
};

struct WholeLines {
  LongLines long_lines = kCutLongLines;
  Recoding recoding = kRecodeNone;
  // The prefix of each statement of a long line but its last (the
  // conversion's own prefix opens the last): the style's statement that
  // ends no line of what it prints.
  uint8_t piece_head_length = 0;
  uint8_t piece_head[kMaxLine] = {};
  // What stopped the conversion with kDosInvalidData: the character of the
  // line that the change of character set refused.
  Unrecodable refusal;
};

void SetWholeLines(WholeLines& w, LongLines long_lines, Recoding recoding,
                   const String& piece_prefix);

// As ConvertLines, with the long lines and the change of character set of
// whole: stops behind a line that was cut (kCutLongLines), and at a
// character refused, with the I/O result kDosInvalidData and whole.refusal
// set (the lines before it converted, that one not counted).
uint32_t ConvertWholeLines(TextFile& in, TextFile& out, const Conversion& c, WholeLines& whole,
                           uint32_t most);

// One line of any length by whole's rules; false when a failure is pending
// (a refused character among them), the line then written in part.  *cut
// tells whether it was cut.
bool ConvertWholeLine(TextFile& in, TextFile& out, const Conversion& c, WholeLines& whole,
                      bool* cut);

#endif  // LINDRA_RUNTIME_WHOLE_LINES_H_
