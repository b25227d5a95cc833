/*
 * Converts a file in rounds of at most kBatchLinesPerLook lines, along the path that SetBatchLines
 * chose beforehand, and calls the front end between rounds.
 */
#include "runtime/batch_lines.h"

void SetBatchLines(BatchLines& b, const String& prefix, const String& suffix, Escaping escaping,
                   bool cut, Recoding recoding, const String& piece_prefix) {
  SetConversion(b.conversion, prefix, suffix, escaping);
  // Without escaping, long lines are cut even when a recoding sends them through the whole-line
  // path.
  const bool pieces = escaping != kEscapeNone && !cut;
  b.whole = pieces || recoding != kRecodeNone;
  SetWholeLines(b.whole_lines, pieces ? kLongLinesWhole : kCutLongLines, recoding, piece_prefix);
}

uint64_t ConvertBatchLines(TextFile& in, TextFile& out, BatchLines& b, const BatchWatch& watch) {
  uint64_t lines = 0;
  for (;;) {
    const uint64_t cut_before = in.cut_lines;
    const uint32_t n =
        b.whole ? ConvertWholeLines(in, out, b.conversion, b.whole_lines, kBatchLinesPerLook)
                : ConvertLines(in, out, b.conversion, kBatchLinesPerLook);
    lines += n;
    // Tested before the count, because a round with a cut may be short without being the last.
    if (in.cut_lines != cut_before) [[unlikely]] {
      if (watch.cut != nullptr) watch.cut(watch.context, lines);
      continue;
    }
    if (n < kBatchLinesPerLook) return lines;  // the end of the input, or a failure
    if (watch.look != nullptr) watch.look(watch.context, lines);
  }
}
