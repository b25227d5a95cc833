// The page's many-files part: lindra-batch's conversion of each file of the
// page's batch folder, with its defaults (escaped, line ends detected per
// file, a line longer than 255 characters as several statements, or cut
// under --raw and -U), over the run time's styles, conversion and
// escaping, as lindra-batch runs them.  The script sets the options from
// the page's controls (web_batch_set), names the run's inputs
// (web_batch_hold) and converts them one by one (web_batch_file); each
// output goes in the folder beside its input when it is complete.
#include "platform/pc.h"
#include "platform/run_end.h"
#include "platform/web/page_files.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_page.h"
#include "runtime/escape.h"
#include "runtime/pstring.h"
#include "runtime/styles.h"
#include "runtime/system.h"
#include "runtime/text_file.h"
#include "runtime/whole_lines.h"

namespace {

// The styles of the run time's table, -P to -SFL in its order, then -U:
// the prefix and the suffix given.
constexpr uint32_t kUserStyle = sizeof kStyles / sizeof kStyles[0];
constexpr uint32_t kLinesPerLook = 4096;

struct Batch {
  Conversion conversion;
  // Escaped, a long line is several statements, as lindra-batch writes it.
  bool whole = false;
  WholeLines whole_lines;
  LineRule rule = kLinesDetect;
  uint8_t extension[kMaxLine + 1] = {};
  uint8_t extension_length = 0;
};

Batch batch;
TextFile in_file;
TextFile out_file;

// ---- Lines on standard error ---------------------------------------------------

struct Line {
  uint8_t text[1024];
  uint16_t length = 0;

  void Add(const uint8_t* bytes, uint32_t n) {
    for (uint32_t i = 0; i < n && length < sizeof text; i++) text[length++] = bytes[i];
  }
  void Add(const char* s) {
    while (*s != '\0' && length < sizeof text) text[length++] = static_cast<uint8_t>(*s++);
  }
  void AddNumber(uint64_t n) {
    char digits[24];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + n % 10);
      n /= 10;
    } while (n > 0);
    while (count > 0 && length < sizeof text)
      text[length++] = static_cast<uint8_t>(digits[--count]);
  }
  // A name as lindra-batch shows it: its control characters (C0, DEL and
  // U+0080 to U+009F) as \xHH, so that a name cannot break the line.
  void AddName(const uint8_t* name, uint32_t n) {
    auto escape = [&](uint8_t b) {
      static const char kHex[] = "0123456789ABCDEF";
      const uint8_t code[] = {'\\', 'x', static_cast<uint8_t>(kHex[b >> 4]),
                              static_cast<uint8_t>(kHex[b & 15])};
      Add(code, sizeof code);
    };
    for (uint32_t i = 0; i < n; i++) {
      const uint8_t b = name[i];
      if (b < 0x20 || b == 0x7F) {
        escape(b);
      } else if (b == 0xC2 && i + 1 < n && name[i + 1] >= 0x80 && name[i + 1] < 0xA0) {
        escape(b);
        escape(name[++i]);
      } else {
        Add(&b, 1);
      }
    }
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

// The output's name: the input's with its extension (from its last dot,
// unless that dot starts the name) replaced by the batch's.
uint32_t OutputName(const uint8_t* input, uint32_t n, uint8_t* out) {
  uint32_t stem = n;
  for (uint32_t i = n; i > 1; i--) {
    if (input[i - 1] == '.') {
      stem = i - 1;
      break;
    }
  }
  uint32_t length = 0;
  for (uint32_t i = 0; i < stem; i++) out[length++] = input[i];
  for (uint8_t i = 0; i < batch.extension_length; i++) out[length++] = batch.extension[i];
  return length;
}

}  // namespace

extern "C" {

// The options, from the page's controls: style 0 to 5 for -P, -PL, -S,
// -SL, -SF, -SFL, 6 for -U; raw for --raw; rule 0 to detect each file's
// line ends, 1 for --dos, 2 for --unix.  web_input holds the prefix, the
// suffix and the extension (-e), of the lengths given.  Returns 0, or 1
// for a usage error, which it has told.
LINDRA_PAGE_EXPORT(web_batch_set)
uint32_t WebBatchSet(uint32_t style, uint32_t raw, uint32_t rule, uint32_t prefix_length,
                     uint32_t suffix_length, uint32_t extension_length) {
  platform::SetProgramName("lindra-batch");
  const uint8_t* input = reinterpret_cast<const uint8_t*>(WebInput());
  const uint8_t* prefix = input;
  const uint8_t* suffix = prefix + prefix_length;
  const uint8_t* extension = suffix + suffix_length;
  auto usage = [](const char* why) {
    Line line;
    line.Add(why);
    line.Tell();
    return 1u;
  };
  if (style > kUserStyle) return usage("no such style");
  if (prefix_length > kMaxLine || suffix_length > kMaxLine) {
    return usage("the prefix and the suffix of -U hold at most 255 bytes each");
  }
  if (extension_length > kMaxLine - 1) return usage("the extension of -e holds at most 254 bytes");
  for (uint32_t i = 0; i < extension_length; i++) {
    if (extension[i] == '/' || extension[i] == '\\') {
      return usage("the extension of -e holds no folder separator");
    }
  }
  if (style == kUserStyle && extension_length == 0) {
    return usage("-U needs -e EXT or -o OUT to name its output");
  }
  batch.rule = rule == 1 ? kLinesDos : rule == 2 ? kLinesUnix : kLinesDetect;
  // The extension holds its dot, or is empty.
  batch.extension_length = 0;
  if (extension_length > 0 && extension[0] != '.') batch.extension[batch.extension_length++] = '.';
  const char* style_extension = style == kUserStyle ? "" : kStyles[style].extension;
  if (extension_length > 0) {
    for (uint32_t i = 0; i < extension_length; i++)
      batch.extension[batch.extension_length++] = extension[i];
  } else {
    while (*style_extension != '\0') {
      batch.extension[batch.extension_length++] = static_cast<uint8_t>(*style_extension++);
    }
  }
  if (style == kUserStyle) {
    SetConversion(batch.conversion, ToString(prefix, prefix_length),
                  ToString(suffix, suffix_length), kEscapeNone);
    batch.whole = false;
  } else {
    const BuiltInStyle& s = kStyles[style];
    SetConversion(batch.conversion, ToString(s.prefix), ToString(s.suffix),
                  raw ? kEscapeNone : s.escaping);
    batch.whole = raw == 0;
    SetWholeLines(batch.whole_lines, kLongLinesWhole, kRecodeNone, ToString(s.piece));
  }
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
  uint64_t lines = 0;
  for (;;) {
    const uint64_t cut_before = in_file.cut_lines;
    const uint32_t n = batch.whole
                           ? ConvertWholeLines(in_file, out_file, batch.conversion,
                                               batch.whole_lines, kLinesPerLook)
                           : ConvertLines(in_file, out_file, batch.conversion, kLinesPerLook);
    lines += n;
    if (in_file.cut_lines != cut_before) {
      Line line;
      line.AddName(input, length);
      line.Add(":");
      line.AddNumber(lines);
      line.Add(": line cut to 255 characters");
      line.Tell();
      continue;
    }
    if (n < kLinesPerLook) break;  // the end of the input, or a failure
  }
  if (!IOFailurePending()) CloseFile(out_file);
  const uint16_t error = IOResultCode();
  in_file.mode = kFileClosed;
  out_file.mode = kFileClosed;
  DosClose(in_handle);
  DosClose(out_handle);
  if (error != 0) {
    TellLastFailure();
    return error;
  }
  web::HoldForRun(output, output_length, platform::Holder::kRunOutput);
  return 0;
}
}
