#include "batch/line_adapter.h"

#include "runtime/system.h"

namespace batch {
namespace {

constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint32_t kMaxLine = 255;

void Set(EscapeTable* table, int byte, const char* text) {
  uint8_t n = 0;
  while (text[n] != '\0') {
    table->text[byte][n] = static_cast<uint8_t>(text[n]);
    n++;
  }
  table->length[byte] = n;
  table->any = true;
}

// Makes the buffer hold a byte at pos, reading the next block when it is
// used up; false at the end of the file (or on a failure).
bool HasByte(TextFile& f) {
  if (f.pos < f.end) return true;
  AtEndOfFile(f);  // refills an empty buffer
  return f.pos < f.end;
}

void Keep(String& line, const uint8_t* from, uint32_t n) {
  const uint32_t room = kMaxLine - line.length;
  if (n > room) n = room;
  __builtin_memcpy(line.text + line.length, from, n);
  line.length = static_cast<uint8_t>(line.length + n);
}

// The next line by the Unix rule: up to an LF (a CR right before it is part
// of the line end), a Ctrl-Z or the end of the file.  Returns the bytes of
// the line, of which the first 255 are kept in line.
uint64_t ReadUnixLine(TextFile& f, String& line) {
  uint64_t taken = 0;
  bool cr_last = false;  // the last byte taken was a CR
  line.length = 0;
  while (HasByte(f)) {
    const uint8_t* from = f.buffer + f.pos;
    const uint32_t left = f.end - f.pos;
    const void* lf = __builtin_memchr(from, kLf, left);
    const uint32_t span =
        lf != nullptr ? static_cast<uint32_t>(static_cast<const uint8_t*>(lf) - from) : left;
    const void* z = __builtin_memchr(from, kCtrlZ, span);
    if (z != nullptr) {
      const uint32_t n = static_cast<uint32_t>(static_cast<const uint8_t*>(z) - from);
      Keep(line, from, n);
      taken += n;
      f.pos += n;
      return taken;
    }
    Keep(line, from, span);
    taken += span;
    if (span > 0) cr_last = from[span - 1] == kCr;
    f.pos += span;
    if (lf != nullptr) {
      f.pos++;
      if (cr_last) {  // CR LF: the CR is no part of the line
        taken--;
        if (line.length > taken) line.length = static_cast<uint8_t>(taken);
      }
      return taken;
    }
  }
  return taken;
}

// The first line of an input whose rule is not known yet: up to the first
// CR, LF or Ctrl-Z.  An LF there makes the rule kUnix; a CR makes it kDos,
// and an LF right behind it is part of the line end.
uint64_t ReadFirstLine(TextFile& f, String& line, LineEnds* rule) {
  uint64_t taken = 0;
  line.length = 0;
  while (HasByte(f)) {
    const uint8_t b = f.buffer[f.pos];
    if (b == kCtrlZ) break;
    if (b == kLf) {
      f.pos++;
      *rule = LineEnds::kUnix;
      break;
    }
    if (b == kCr) {
      f.pos++;
      *rule = LineEnds::kDos;
      if (HasByte(f) && f.buffer[f.pos] == kLf) f.pos++;
      break;
    }
    if (line.length < kMaxLine) line.text[line.length++] = b;
    taken++;
    f.pos++;
  }
  return taken;
}

// Writes prefix, the line escaped, suffix and CR LF.
void WriteLine(TextFile& out, const String& prefix, const String& line, const String& suffix,
               const EscapeTable& table) {
  WriteTo(out, prefix);
  unsigned first = 0;
  if (table.any) {
    while (first < line.length && table.length[line.text[first]] == 0) first++;
  } else {
    first = line.length;
  }
  if (first == line.length) {
    WriteTo(out, line);
  } else {
    uint8_t escaped[kMaxLine * EscapeTable::kLongest];
    __builtin_memcpy(escaped, line.text, first);
    const unsigned n =
        first + EscapeLine(table, line.text + first, line.length - first, escaped + first);
    PutFlushing(out, escaped, static_cast<uint16_t>(n));
  }
  WriteTo(out, suffix);
  EndLineTo(out);
}

}  // namespace

void MakeEscapeTable(Escaping escaping, EscapeTable* table) {
  for (int b = 0; b < 256; b++) table->length[b] = 0;
  table->any = false;
  switch (escaping) {
    case Escaping::kNone:
      break;
    case Escaping::kPpl:
      Set(table, '"', "\"\"");
      break;
    case Escaping::kPascal: {
      Set(table, '\'', "''");
      char code[7] = {'\'', '#', 0, 0, 0, 0, 0};
      for (int b = 0; b < 0x80; b++) {
        if (b >= 0x20 && b != 0x7F) continue;
        int i = 2;
        if (b >= 100) code[i++] = static_cast<char>('0' + b / 100);
        if (b >= 10) code[i++] = static_cast<char>('0' + b / 10 % 10);
        code[i++] = static_cast<char>('0' + b % 10);
        code[i++] = '\'';
        code[i] = '\0';
        Set(table, b, code);
      }
      break;
    }
  }
}

unsigned EscapeLine(const EscapeTable& table, const uint8_t* line, unsigned length, uint8_t* out) {
  unsigned n = 0;
  for (unsigned i = 0; i < length; i++) {
    const uint8_t b = line[i];
    const uint8_t k = table.length[b];
    if (k == 0) {
      out[n++] = b;
    } else {
      for (uint8_t j = 0; j < k; j++) out[n++] = table.text[b][j];
    }
  }
  return n;
}

void AttachForReading(TextFile& f, uint16_t handle) {
  f.name.length = 0;
  f.handle = handle;
  f.mode = kFileReading;
  f.size = kFileBufferSize;
  f.pos = 0;
  f.end = 0;
  f.notes = ReadNotes();
  f.ends.Forget();
}

void AttachForWriting(TextFile& f, uint16_t handle) {
  AttachForReading(f, handle);
  f.mode = kFileWriting;
}

void BeginLines(LineReading& reading, LineEnds rule) {
  reading = LineReading();
  reading.rule = rule;
}

bool ConvertNextLine(TextFile& in, TextFile& out, LineReading& reading, const String& prefix,
                     const String& suffix, const EscapeTable& table, String& line) {
  const bool done = AtEndOfFile(in);
  if (done || IOFailurePending()) return false;
  uint64_t taken;
  switch (reading.rule) {
    case LineEnds::kDos:
      reading.cut_before = in.notes.cut_lines;
      if (table.any) {
        ReadLineFrom(in, line);
        if (IOFailurePending()) return false;
        WriteLine(out, prefix, line, suffix, table);
      } else {
        ConvertLine(in, line, out, prefix, suffix);
      }
      reading.cut = in.notes.cut_lines != reading.cut_before;
      reading.lines++;
      return !IOFailurePending();
    case LineEnds::kUnix:
      taken = ReadUnixLine(in, line);
      break;
    case LineEnds::kDetect:
    default:
      taken = ReadFirstLine(in, line, &reading.rule);
      break;
  }
  if (IOFailurePending()) return false;
  reading.cut = taken > kMaxLine;
  WriteLine(out, prefix, line, suffix, table);
  reading.lines++;
  return !IOFailurePending();
}

}  // namespace batch
