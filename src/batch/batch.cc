#include "batch/batch.h"

#include <stdio.h>

#include <algorithm>

#include "batch/options.h"
#include "batch/output_name.h"
#include "platform/batch/batch_files.h"
#include "platform/held_files.h"
#include "platform/hosted/replace_file.h"
#include "platform/pc.h"
#include "platform/run_end.h"
#include "platform/shown_name.h"
#include "runtime/system.h"
#include "runtime/text_file.h"

#ifndef LINDRA_VERSION
#define LINDRA_VERSION "unknown"
#endif

namespace batch {
namespace {

// The two text files of a conversion: large (each holds a block and its
// line ends), so made once.
TextFile g_in;
TextFile g_out;

// Lines converted between two looks at the clock for the progress line.
constexpr uint32_t kLinesPerLook = 4096;
constexpr uint64_t kProgressAfterMs = 500;
constexpr uint64_t kProgressEveryMs = 100;
constexpr size_t kLongestShownName = 32;
// The width of a terminal that does not tell its own.
constexpr unsigned kUsualColumns = 80;

// One line on standard error after the program's name.
void Tell(const std::string& text) {
  batch_host::TellLine(std::string(platform::ProgramName()) + ": " + text);
}

// Lines on standard error, each ended as the host ends lines.
void TellLines(const std::string& text) {
  size_t from = 0;
  while (from < text.size()) {
    const size_t end = text.find('\n', from);
    batch_host::TellLine(std::string_view(text).substr(from, end - from));
    if (end == std::string::npos) break;
    from = end + 1;
  }
}

String ToString(const std::string& s) {
  String out;
  out.length = static_cast<uint8_t>(s.size());
  for (size_t i = 0; i < s.size(); i++) out.text[i] = static_cast<uint8_t>(s[i]);
  return out;
}

// The line end that a rule takes, as -v names it.
const char* RuleName(LineRule rule) { return rule == kLinesUnix ? "LF" : "CR LF"; }

// The end of text that takes at most bytes, cut before a character (UTF-8)
// and not inside one.
std::string Tail(const std::string& text, size_t bytes) {
  if (text.size() <= bytes) return text;
  size_t from = text.size() - bytes;
  while (from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) from++;
  return text.substr(from);
}

// The progress line within room columns, so that it stays on one row and
// each redraw covers the one before: the program's name, the file's (its
// end, when it is long) and the figures; only the figures on a terminal
// too narrow for that, and nothing when even they do not fit.  A byte
// never takes more than one column (a wide character has three or four),
// so a text of room bytes fits.
std::string ProgressText(const std::string& name, const std::string& figures, size_t room) {
  const std::string head = std::string(platform::ProgramName()) + ": ";
  const std::string tail = ": " + figures;
  if (head.size() + tail.size() + 4 <= room) {  // "..." and a character at least
    const size_t fits = std::min(room - head.size() - tail.size(), kLongestShownName);
    return head + (name.size() <= fits ? name : "..." + Tail(name, fits - 3)) + tail;
  }
  return figures.size() <= room ? figures : "";
}

// The progress line on a terminal's standard error for a file that takes
// a while: drawn in place, erased at the end.  None while the output goes
// to a terminal too: drawn over the output's lines there, it would hide
// them.
class Progress {
 public:
  Progress(const std::string& name, bool to_stdout)
      : name_(name),
        terminal_(batch_host::StandardErrorIsTerminal() &&
                  !(to_stdout && batch_host::StandardOutputIsTerminal())),
        start_(terminal_ ? batch_host::MonotonicMilliseconds() : 0),
        size_(!terminal_                ? 0
              : name == kStandardStream ? batch_host::SizeOfStandardInput()
                                        : batch_host::SizeOfFile(name)) {}
  ~Progress() { Erase(); }

  // After the lines so far, of which the bytes read so far.
  void After(uint64_t lines, uint64_t read) {
    if (!terminal_) return;
    const uint64_t now = batch_host::MonotonicMilliseconds();
    if (now - start_ < kProgressAfterMs || now - drawn_at_ < kProgressEveryMs) return;
    drawn_at_ = now;
    char figures[64];
    if (size_ > 0) {
      snprintf(figures, sizeof figures, "%llu%%, %llu lines",
               static_cast<unsigned long long>(read >= size_ ? 100 : read * 100 / size_),
               static_cast<unsigned long long>(lines));
    } else {
      snprintf(figures, sizeof figures, "%llu lines", static_cast<unsigned long long>(lines));
    }
    // Within the terminal's width as it is now: it may have been made
    // narrower since the last time.
    const unsigned columns = batch_host::StandardErrorColumns();
    const std::string text =
        ProgressText(Shown(name_), figures, (columns != 0 ? columns : kUsualColumns) - 1);
    if (text.empty()) {
      Erase();
      return;
    }
    batch_host::TellPending();
    batch_host::WriteStandardError("\r" + text + "\x1b[K");
    shown_ = true;
    batch_host::NoteProgressLine(true);
  }

  // Before any other line on standard error, and at the end.
  void Erase() {
    if (!shown_) return;
    batch_host::NoteProgressLine(false);
    batch_host::WriteStandardError("\r\x1b[K");
    shown_ = false;
  }

 private:
  std::string name_;
  bool terminal_;
  uint64_t start_;
  uint64_t size_;
  uint64_t drawn_at_ = 0;
  bool shown_ = false;
};

struct Run {
  const Options& options;
  Conversion conversion;
};

// Converts one input; returns 0 or the DOS error number of its failure,
// which it has told.
uint16_t ConvertFile(Run& run, const std::string& input) {
  const Options& o = run.options;
  const bool from_stdin = input == kStandardStream;
  // The input.
  uint16_t in_handle = 0;
  if (from_stdin) {
    if (uint16_t e = batch_host::AdoptDescriptor(batch_host::StandardInput(), false, &in_handle)) {
      Tell(input + ": " + batch_host::LastReason());
      return e;
    }
  } else {
    std::string reason;
    if (uint16_t e = batch_host::OpenInput(input, &in_handle, &reason)) {
      Tell(Shown(input) + ": " + reason);
      return e;
    }
  }
  const std::string out_name = o.output_given ? o.output
                               : from_stdin   ? kStandardStream
                                              : OutputNameFor(input, o.extension);
  const bool to_stdout = out_name == kStandardStream;
  // The output, refused before anything is created when the program holds
  // it.
  host::FileReplacement replace;
  uint16_t out_handle = 0;
  std::string out_name_told = to_stdout ? "standard output" : out_name;
  auto refuse = [&](uint16_t error, const std::string& reason) {
    Tell(Shown(out_name_told) + ": " + reason);
    DosClose(in_handle);
    replace.Abandon();
    return error;
  };
  if (to_stdout) {
    // Standard output itself is the output here, but never an input.
    bool held = from_stdin && batch_host::StandardOutputIsStandardInput();
    for (const std::string& file : o.files) {
      held = held || (file != kStandardStream && batch_host::StandardOutputIsTheFile(file));
    }
    if (held) return refuse(kDosAccessDenied, platform::HeldCause(platform::Holder::kRunInput));
    if (uint16_t e =
            batch_host::AdoptDescriptor(batch_host::StandardOutput(), false, &out_handle)) {
      return refuse(e, batch_host::LastReason());
    }
  } else {
    std::string reason;
    if (uint16_t e = replace.Inspect(out_name)) return refuse(e, replace.reason());
    if (uint16_t e = batch_host::CheckOutput(replace.final_name(), &reason)) {
      // An earlier input of the run wrote that file: the line names the
      // input that is left out.
      if (reason == platform::HeldCause(platform::Holder::kRunOutput)) {
        reason = Shown(out_name) + ": " + reason;
        out_name_told = input;
      }
      return refuse(e, reason);
    }
    if (uint16_t e = replace.Open()) return refuse(e, replace.reason());
    if (uint16_t e = batch_host::AdoptDescriptor(replace.descriptor(), false, &out_handle,
                                                 replace.kind() != host::TargetKind::kOther)) {
      return refuse(e, batch_host::LastReason());
    }
  }
  // The lines, a few thousand at a time, and each cut line told with its
  // number.
  UseHandle(g_in, in_handle, kFileReading, o.rule);
  UseHandle(g_out, out_handle, kFileWriting);
  Progress progress(input, to_stdout);
  // What each line about a cut line starts with: the program and the file.
  const std::string cut_lead = std::string(platform::ProgramName()) + ": " + Shown(input) + ":";
  uint64_t lines = 0;
  for (;;) {
    const uint64_t cut_before = g_in.cut_lines;
    const uint32_t n = ConvertLines(g_in, g_out, run.conversion, kLinesPerLook);
    lines += n;
    if (g_in.cut_lines != cut_before) [[unlikely]] {
      progress.Erase();
      char number[24];
      snprintf(number, sizeof number, "%llu", static_cast<unsigned long long>(lines));
      batch_host::TellLineSoon(cut_lead, number, ": line cut to 255 characters");
      continue;
    }
    if (n < kLinesPerLook) break;  // the end of the input, or a failure
    progress.After(lines, g_in.fetched);
  }
  progress.Erase();
  batch_host::TellPending();
  uint16_t failed_handle = 0;
  std::string reason;
  if (IOFailurePending()) {
    failed_handle = batch_host::LastFailedHandle();
    reason = batch_host::LastReason();
  } else {
    CloseFile(g_out);
    if (IOFailurePending()) {
      failed_handle = out_handle;
      reason = batch_host::LastReason();
    }
  }
  const uint16_t error = IOResultCode();
  g_in.mode = kFileClosed;
  g_out.mode = kFileClosed;
  DosClose(in_handle);
  DosClose(out_handle);
  if (error != 0) {
    replace.Abandon();
    const bool reading_failed = failed_handle == in_handle;
    Tell(Shown(reading_failed ? input : to_stdout ? "standard output" : out_name) + ": " + reason);
    return error;
  }
  if (!to_stdout) {
    if (uint16_t e = replace.Commit()) {
      Tell(Shown(out_name) + ": " + replace.reason());
      return e;
    }
    batch_host::HoldWritten(replace.final_name());
  }
  if (o.verbose) {
    batch_host::TellLine(Shown(input) + " -> " + Shown(out_name) + ": " + std::to_string(lines) +
                         (lines == 1 ? " line, " : " lines, ") + RuleName(g_in.rule));
  }
  return 0;
}

// Text on standard output (the usage, the version): 0, or the DOS error
// number of a failure to write it all, which it has told, so that a closed
// or full standard output is no success.
uint16_t WriteStandardOutput(const std::string& text) {
  uint16_t handle = 0;
  uint16_t error = batch_host::AdoptDescriptor(batch_host::StandardOutput(), false, &handle);
  if (error == 0) {
    uint32_t written = 0;
    error = DosWrite(handle, reinterpret_cast<const uint8_t*>(text.data()),
                     static_cast<uint32_t>(text.size()), &written);
    DosClose(handle);
  }
  if (error != 0) Tell("standard output: " + batch_host::LastReason());
  return error;
}

}  // namespace

std::string Shown(const std::string& name) {
  std::string shown;
  platform::ShowName(
      reinterpret_cast<const uint8_t*>(name.data()), static_cast<uint32_t>(name.size()),
      platform::NameText::kUtf8,
      [](void* to, uint8_t b) { static_cast<std::string*>(to)->push_back(static_cast<char>(b)); },
      &shown);
  return shown;
}

int BatchMain(const std::vector<std::string>& args) {
  platform::SetProgramName("lindra-batch");
  batch_host::TakeStandardStreams();
  Options options;
  const std::string wrong = ParseOptions(args, &options);
  if (!wrong.empty()) {
    Tell(Shown(wrong));
    TellLines(ShortUsage());
    return 1;
  }
  if (options.action == Action::kHelp) return WriteStandardOutput(FullUsage());
  if (options.action == Action::kVersion) {
    return WriteStandardOutput("lindra-batch " LINDRA_VERSION "\n");
  }
  batch_host::InstallInterruptCleanup();
  Run run{options, {}};
  SetConversion(run.conversion, ToString(options.prefix), ToString(options.suffix),
                options.escaping);
  for (const std::string& file : options.files) {
    if (file != kStandardStream) batch_host::HoldInput(file);
  }
  uint16_t first_failure = 0;
  for (const std::string& file : options.files) {
    const uint16_t error = ConvertFile(run, file);
    if (error != 0 && first_failure == 0) first_failure = error;
  }
  return first_failure;
}

}  // namespace batch
