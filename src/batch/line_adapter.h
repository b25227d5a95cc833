// One line of lindra-batch's conversion over the runtime's text file: the
// line read by the rule for its line ends, then the prefix, the line with
// the bytes its style's literal cannot hold as they are written another
// way, the suffix and CR LF.  Kept in this one file so that the runtime's
// own calls for the same can take its place with a small change.
#ifndef LINDRA_BATCH_LINE_ADAPTER_H_
#define LINDRA_BATCH_LINE_ADAPTER_H_

#include <stdint.h>

#include "runtime/pstring.h"
#include "runtime/text_file.h"

namespace batch {

// What ends a line.  kDos: CR LF or a lone CR (an LF alone is part of the
// line).  kUnix: LF or CR LF (a lone CR is part of the line).  kDetect:
// the first line end decides: an LF without a CR before it kUnix, else
// kDos.  Ctrl-Z ends the input under every rule.
enum class LineEnds : uint8_t { kDos, kUnix, kDetect };

// How a line is written inside its style's string literal.
enum class Escaping : uint8_t {
  kNone,    // as it stands
  kPpl,     // " doubled
  kPascal,  // ' doubled; 00h-1Fh and 7Fh as #nn outside the quotes
};

// For each byte, what stands for it in the literal: nothing written when
// its length is 0, the byte itself.
struct EscapeTable {
  static constexpr int kLongest = 6;  // '#127'
  uint8_t length[256];
  uint8_t text[256][kLongest];
  bool any = false;  // some byte is written another way
};
void MakeEscapeTable(Escaping escaping, EscapeTable* table);

// Appends the line, escaped by table, to out; returns its length there.
// Room for kLongest bytes for each byte of the line.
unsigned EscapeLine(const EscapeTable& table, const uint8_t* line, unsigned length, uint8_t* out);

// One input being converted.
struct LineReading {
  LineEnds rule = LineEnds::kDetect;  // kDetect until the first line end
  uint64_t lines = 0;                 // lines converted so far
  bool cut = false;                   // the last line was longer than 255
  uint32_t cut_before = 0;            // the text file's count of cut lines
};

// Sets up the text files on handles that are open already (DOS handles of
// the host): nothing is read or written yet.
void AttachForReading(TextFile& f, uint16_t handle);
void AttachForWriting(TextFile& f, uint16_t handle);

void BeginLines(LineReading& reading, LineEnds rule);

// Converts the next line of in, if there is one, to out: false at the end
// of the input.  A failure is left in the I/O result.
bool ConvertNextLine(TextFile& in, TextFile& out, LineReading& reading, const String& prefix,
                     const String& suffix, const EscapeTable& table, String& line);

}  // namespace batch

#endif  // LINDRA_BATCH_LINE_ADAPTER_H_
