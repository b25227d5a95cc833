// lindra-batch's conversion of one file, the same for each of its front
// ends (the command line, the page): its lines escaped or not, a long line
// as several statements or cut, in the character set asked for, a few
// thousand lines at a time so that the front end can show its progress and
// tell each cut line by its number.
#ifndef LINDRA_RUNTIME_BATCH_LINES_H_
#define LINDRA_RUNTIME_BATCH_LINES_H_

#include <stdint.h>

#include "runtime/escape.h"
#include "runtime/pstring.h"
#include "runtime/recode.h"
#include "runtime/text_file.h"
#include "runtime/whole_lines.h"

// Lines converted between two looks at the front end's progress.
inline constexpr uint32_t kBatchLinesPerLook = 4096;

struct BatchLines {
  Conversion conversion;
  // A long line as several statements, or a change of character set: the
  // lines that need either go the way of whole lines.
  bool whole = false;
  WholeLines whole_lines;
};

// Escaped (escaping other than kEscapeNone), a long line is several
// statements opened by piece_prefix, unless cut; a recoding changes the
// character set of every line.
void SetBatchLines(BatchLines& b, const String& prefix, const String& suffix, Escaping escaping,
                   bool cut, Recoding recoding, const String& piece_prefix);

// What a front end does while a file is converted: cut(context, n) for
// line n, which was cut to 255 characters; look(context, lines) after
// each kBatchLinesPerLook lines.  Either may be null.
struct BatchWatch {
  void (*cut)(void* context, uint64_t line) = nullptr;
  void (*look)(void* context, uint64_t lines) = nullptr;
  void* context = nullptr;
};

// Converts every line of in to out, up to the end of the input or a
// failure (the I/O result and b.whole_lines.refusal say which); returns
// how many lines were converted.
uint64_t ConvertBatchLines(TextFile& in, TextFile& out, BatchLines& b, const BatchWatch& watch);

#endif  // LINDRA_RUNTIME_BATCH_LINES_H_
