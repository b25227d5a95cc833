// The page's many-files part: lindra-batch's conversion of each file of the
// page's batch folder, with its defaults (escaped, line ends detected per
// file, a line longer than 255 characters as several statements, or cut
// under --cut, --raw and -U, the bytes as they are unless --cp437 or
// --utf8), over the same styles, conversion, output names and words as
// lindra-batch's.  The script sets the options from the page's controls
// (web_batch_set), names the run's inputs (web_batch_hold), converts them
// one by one (web_batch_file) and ends the run (web_batch_end); each output
// goes in the folder beside its input when it is complete.
#include "platform/output_name.h"
#include "platform/pc.h"
#include "platform/run_end.h"
#include "platform/shown_name.h"
#include "platform/web/page_files.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_page.h"
#include "runtime/batch_lines.h"
#include "runtime/batch_words.h"
#include "runtime/decimal.h"
#include "runtime/pstring.h"
#include "runtime/recode.h"
#include "runtime/styles.h"
#include "runtime/system.h"
#include "runtime/text_file.h"

namespace {

// The page's names hold no folder: a slash, which no picked file's name
// holds, ends one as on POSIX.
constexpr char kFolderSeparators[] = "/";

struct Batch {
  BatchLines lines;
  LineRule rule = kLinesDetect;
  uint8_t extension[kMaxLine + 1] = {};
  uint8_t extension_length = 0;
  // An escaped run of a PPL style with no change of character set looks
  // for UTF-8 in each input: the first such input, and how many.
  bool judge_utf8 = false;
  uint8_t utf8_first[web::kInputBytes] = {};
  uint32_t utf8_first_length = 0;
  uint64_t utf8_inputs = 0;
};

Batch batch;
TextFile in_file;
TextFile out_file;

// ---- Lines on standard error ---------------------------------------------------

struct Line {
  uint8_t text[1024];
  uint16_t length = 0;

  static void Put(void* line, uint8_t b) {
    Line& l = *static_cast<Line*>(line);
    if (l.length < sizeof l.text) l.text[l.length++] = b;
  }
  void Add(const char* s) {
    while (*s != '\0') Put(this, static_cast<uint8_t>(*s++));
  }
  void AddNumber(uint64_t n) {
    uint8_t digits[kMostDecimalDigits];
    const uint8_t count = DecimalDigits(n, digits);
    for (uint8_t i = 0; i < count; i++) Put(this, digits[i]);
  }
  // A name as lindra-batch shows it.
  void AddName(const uint8_t* name, uint32_t n) {
    platform::ShowName(name, n, platform::NameText::kUtf8, Put, this);
  }
  void Tell() const { DosTellReason(text, length); }
};

void TellLastFailure() {
  uint16_t length = 0;
  const uint8_t* text = web::LastFailure(&length);
  DosTellReason(text, length);
}

String ToString(const uint8_t* bytes, uint32_t n) {
  String s;
  s.length = static_cast<uint8_t>(n);
  for (uint32_t i = 0; i < n; i++) s.text[i] = bytes[i];
  return s;
}

String ToString(const char* text) {
  uint32_t n = 0;
  while (text[n] != '\0') n++;
  return ToString(reinterpret_cast<const uint8_t*>(text), n);
}

// The output's name: the input's with its extension replaced by the
// batch's.
uint32_t OutputName(const uint8_t* input, uint32_t n, uint8_t* out) {
  const uint32_t stem = platform::OutputStemLength(input, n, kFolderSeparators);
  uint32_t length = 0;
  for (uint32_t i = 0; i < stem; i++) out[length++] = input[i];
  for (uint8_t i = 0; i < batch.extension_length; i++) out[length++] = batch.extension[i];
  return length;
}

// What is told while a file is converted: each cut line by its number.
struct Watched {
  const uint8_t* input;
  uint32_t length;
};

void TellCutLine(void* context, uint64_t number) {
  const Watched& w = *static_cast<const Watched*>(context);
  Line line;
  line.AddName(w.input, w.length);
  line.Add(":");
  line.AddNumber(number);
  line.Add(": line cut to 255 characters");
  line.Tell();
}

}  // namespace

extern "C" {

// The options, from the page's controls.  web_input holds the style's
// option (-P to -SFL, or -U), the prefix and the suffix of -U and the
// extension of -e, of the lengths given; raw and cut for --raw and --cut;
// recoding 1 for --cp437, 2 for --utf8; rule 1 for --dos, 2 for --unix,
// else each file's line ends are detected.  Returns 0, or 1 for a usage
// error, which it has told.
LINDRA_PAGE_EXPORT(web_batch_set)
uint32_t WebBatchSet(uint32_t style_length, uint32_t prefix_length, uint32_t suffix_length,
                     uint32_t extension_length, uint32_t raw, uint32_t cut, uint32_t recoding,
                     uint32_t rule) {
  platform::SetProgramName("lindra-batch");
  const uint8_t* option = reinterpret_cast<const uint8_t*>(WebInput());
  const uint8_t* prefix = option + style_length;
  const uint8_t* suffix = prefix + prefix_length;
  const uint8_t* extension = suffix + suffix_length;
  auto usage = [](const char* why) {
    Line line;
    line.Add(why);
    line.Tell();
    return 1u;
  };
  const BuiltInStyle* style = FindStyle(option, style_length);
  const bool user = MatchesOption(option, style_length, kUserStyleOption);
  if (style == nullptr && !user) return usage("no style given");
  if (prefix_length > kMaxLine || suffix_length > kMaxLine) {
    return usage("the prefix and the suffix of -U are at most 255 bytes each");
  }
  if (extension_length > kMaxLine - 1) return usage("the extension of -e holds at most 254 bytes");
  for (uint32_t i = 0; i < extension_length; i++) {
    if (extension[i] == '/' || extension[i] == '\\') {
      return usage("the extension of -e holds no folder separator");
    }
  }
  if (user && extension_length == 0) return usage("-U needs -e EXT or -o OUT to name its output");
  batch.rule = rule == 1 ? kLinesDos : rule == 2 ? kLinesUnix : kLinesDetect;
  // The extension holds its dot, or is empty; -e wins over the style's.
  batch.extension_length = 0;
  if (extension_length > 0) {
    if (extension[0] != '.') batch.extension[batch.extension_length++] = '.';
    for (uint32_t i = 0; i < extension_length; i++)
      batch.extension[batch.extension_length++] = extension[i];
  } else {
    for (const char* e = style->extension; *e != '\0'; e++)
      batch.extension[batch.extension_length++] = static_cast<uint8_t>(*e);
  }
  const Recoding recode = recoding == 1   ? kRecodeUtf8ToCp437
                          : recoding == 2 ? kRecodeCp437ToUtf8
                                          : kRecodeNone;
  const Escaping escaping = user || raw != 0 ? kEscapeNone : style->escaping;
  SetBatchLines(batch.lines, user ? ToString(prefix, prefix_length) : ToString(style->prefix),
                user ? ToString(suffix, suffix_length) : ToString(style->suffix), escaping,
                cut != 0, recode, ToString(user ? "" : style->piece));
  batch.judge_utf8 = escaping == kEscapePpl && recode == kRecodeNone;
  batch.utf8_inputs = 0;
  return 0;
}

// An input of the run, named in web_input: no output of the run may be it.
LINDRA_PAGE_EXPORT(web_batch_hold) void WebBatchHold(uint32_t length) {
  web::HoldForRun(reinterpret_cast<const uint8_t*>(WebInput()), length,
                  platform::Holder::kRunInput);
}

// Converts the input named in web_input; returns 0 or the DOS error number
// of its failure, which it has told.
LINDRA_PAGE_EXPORT(web_batch_file) uint32_t WebBatchFile(uint32_t length) {
  static uint8_t input[web::kInputBytes];
  static uint8_t output[web::kInputBytes + kMaxLine];
  const uint8_t* given = reinterpret_cast<const uint8_t*>(WebInput());
  if (length > sizeof input) length = sizeof input;
  for (uint32_t i = 0; i < length; i++) input[i] = given[i];
  const uint32_t output_length = OutputName(input, length, output);

  uint16_t in_handle = 0, out_handle = 0;
  if (const uint16_t e = web::OpenFolderFile(input, length, &in_handle)) {
    TellLastFailure();
    return e;
  }
  const char* cause = nullptr;
  if (const uint16_t e = web::CreateFolderFile(output, output_length, &out_handle, &cause)) {
    // An earlier input of the run wrote that file: the line names the
    // input that is left out.
    Line line;
    if (cause == platform::HeldCause(platform::Holder::kRunOutput)) {
      line.AddName(input, length);
      line.Add(": ");
    }
    line.AddName(output, output_length);
    line.Add(": ");
    line.Add(cause != nullptr ? cause : "the output cannot be created");
    line.Tell();
    DosClose(in_handle);
    return e;
  }
  UseHandle(in_file, in_handle, kFileReading, batch.rule);
  UseHandle(out_file, out_handle, kFileWriting);
  if (batch.judge_utf8 && !AtEndOfFileRefilling(in_file) &&
      IsUtf8BeyondAscii(in_file.buffer + in_file.pos, in_file.end - in_file.pos)) {
    if (batch.utf8_inputs++ == 0) {
      for (uint32_t i = 0; i < length; i++) batch.utf8_first[i] = input[i];
      batch.utf8_first_length = length;
    }
  }
  Watched watched{input, length};
  BatchWatch watch;
  watch.cut = TellCutLine;
  watch.context = &watched;
  const uint64_t lines = ConvertBatchLines(in_file, out_file, batch.lines, watch);
  // A character that the change of character set refused: the line that
  // holds it is named, and the output is left out, as lindra-batch does.
  Unrecodable& refusal = batch.lines.whole_lines.refusal;
  const bool refused = refusal.kind != Unrecodable::kNone;
  const bool failed = refused || IOFailurePending();
  if (!failed) CloseFile(out_file);
  const uint16_t error = IOResultCode();
  in_file.mode = kFileClosed;
  out_file.mode = kFileClosed;
  DosClose(in_handle);
  if (failed) web::DiscardFolderFile(out_handle);
  DosClose(out_handle);
  if (refused) {
    Line line;
    line.AddName(input, length);
    line.Add(":");
    line.AddNumber(lines + 1);
    line.Add(": ");
    PutRefusalReason(refusal, Line::Put, &line);
    line.Tell();
    refusal = Unrecodable();
    return error;
  }
  if (error != 0) {
    TellLastFailure();
    return error;
  }
  web::HoldForRun(output, output_length, platform::Holder::kRunOutput);
  return 0;
}

// The end of the run: the notice of the inputs that hold UTF-8 text.
LINDRA_PAGE_EXPORT(web_batch_end) void WebBatchEnd() {
  if (batch.utf8_inputs == 0) return;
  Line line;
  PutUtf8Notice(batch.utf8_first, batch.utf8_first_length, batch.utf8_inputs - 1, Line::Put, &line);
  line.Tell();
}
}
