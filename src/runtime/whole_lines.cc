#include "runtime/whole_lines.h"

#include "platform/pc.h"
#include "runtime/system.h"

namespace {

// The characters of one statement, up to 255, in the output's character
// set and not yet escaped.
struct Piece {
  uint8_t bytes[kMaxLine * kMostRecodedBytes];
  uint32_t length = 0;
  uint32_t chars = 0;
};

// A statement: the last of its line opened by the conversion's prefix,
// the others by the piece's.
void WritePiece(TextFile& out, const Conversion& c, const WholeLines& w, const Piece& piece,
                bool last) {
  if (last) {
    WriteBytes(out, c.head, c.head_length);
  } else {
    WriteBytes(out, w.piece_head, w.piece_head_length);
  }
  WriteEscapedBytes(out, piece.bytes, piece.length, c.escaping);
  WriteBytes(out, c.tail, c.tail_length);
}

bool Refuse(WholeLines& w, const Recoder& recoder) {
  w.refusal = recoder.refusal();
  SetIOResult(kDosInvalidData);
  return false;
}

}  // namespace

void SetWholeLines(WholeLines& w, LongLines long_lines, Recoding recoding,
                   const String& piece_prefix) {
  w.long_lines = long_lines;
  w.recoding = recoding;
  w.piece_head_length = piece_prefix.length;
  __builtin_memcpy(w.piece_head, piece_prefix.text, piece_prefix.length);
  w.refusal = Unrecodable();
}

bool ConvertWholeLine(TextFile& in, TextFile& out, const Conversion& c, WholeLines& w, bool* cut) {
  Recoder recoder(w.recoding);
  Piece piece;
  *cut = false;
  // Past its first 255 characters a cut line is only read, and under
  // --cp437 checked: a file is refused whether its bad bytes are cut or not.
  const bool check_cut = w.recoding == kRecodeUtf8ToCp437;
  LineRuns runs;
  const uint8_t* run = nullptr;
  uint32_t n = 0;
  while (NextLineRun(in, runs, &run, &n)) {
    for (uint32_t i = 0; i < n; i++) {
      if (w.recoding == kRecodeNone && piece.chars < kMaxLine) {
        // Each byte a character: as many as the piece has room for at once.
        const uint32_t room = kMaxLine - piece.chars;
        const uint32_t take = n - i < room ? n - i : room;
        __builtin_memcpy(piece.bytes + piece.length, run + i, take);
        piece.length += take;
        piece.chars += take;
        i += take - 1;
        continue;
      }
      uint8_t character[kMostRecodedBytes];
      const int length = recoder.Take(run[i], character);
      if (length < 0) return Refuse(w, recoder);
      if (length == 0) continue;
      if (piece.chars == kMaxLine) {
        if (w.long_lines == kCutLongLines) {
          *cut = true;
          if (check_cut) continue;
          break;
        }
        WritePiece(out, c, w, piece, false);
        piece.length = 0;
        piece.chars = 0;
      }
      for (int k = 0; k < length; k++) piece.bytes[piece.length++] = character[k];
      piece.chars++;
    }
  }
  if (IOFailurePending()) return false;
  if (!recoder.End()) return Refuse(w, recoder);
  WritePiece(out, c, w, piece, true);
  if (*cut) in.cut_lines++;
  return true;
}
