#include "batch/batch.h"

#include <stdio.h>

#include "batch/line_adapter.h"
#include "batch/options.h"
#include "batch/output_name.h"
#include "platform/batch/batch_files.h"
#include "platform/held_files.h"
#include "platform/hosted/replace_file.h"
#include "platform/pc.h"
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
String g_line;

// Lines between two looks at the clock for the progress line.
constexpr uint64_t kLinesPerLook = 4096;
constexpr uint64_t kProgressAfterMs = 500;
constexpr uint64_t kProgressEveryMs = 100;

void Tell(const std::string& text) {
  batch_host::WriteStandardError("lindra-batch: " + text + "\n");
}

String ToString(const std::string& s) {
  String out;
  out.length = static_cast<uint8_t>(s.size());
  for (size_t i = 0; i < s.size(); i++) out.text[i] = static_cast<uint8_t>(s[i]);
  return out;
}

const char* RuleName(LineEnds rule) {
  switch (rule) {
    case LineEnds::kDos:
      return "CR LF";
    case LineEnds::kUnix:
      return "LF";
    case LineEnds::kDetect:
      break;
  }
  return "no line end";
}

// The progress line on a terminal's standard error for a file that takes
// a while: drawn in place, erased at the end.
class Progress {
 public:
  Progress(const std::string& name, uint16_t handle)
      : name_(name),
        handle_(handle),
        terminal_(batch_host::StandardErrorIsTerminal()),
        start_(terminal_ ? batch_host::MonotonicMilliseconds() : 0),
        size_(terminal_ ? batch_host::FileSize(handle) : 0) {}
  ~Progress() { Erase(); }

  void AfterLine(uint64_t lines) {
    if (!terminal_ || lines % kLinesPerLook != 0) return;
    const uint64_t now = batch_host::MonotonicMilliseconds();
    if (now - start_ < kProgressAfterMs || now - drawn_at_ < kProgressEveryMs) return;
    drawn_at_ = now;
    char figures[64];
    if (size_ > 0) {
      const uint64_t read = batch_host::BytesRead(handle_);
      snprintf(figures, sizeof figures, "%llu%%, %llu lines",
               static_cast<unsigned long long>(read >= size_ ? 100 : read * 100 / size_),
               static_cast<unsigned long long>(lines));
    } else {
      snprintf(figures, sizeof figures, "%llu lines", static_cast<unsigned long long>(lines));
    }
    batch_host::WriteStandardError("\rlindra-batch: " + Shown(name_) + ": " + figures + "\x1b[K");
    shown_ = true;
  }

  // Before any other line on standard error, and at the end.
  void Erase() {
    if (!shown_) return;
    batch_host::WriteStandardError("\r\x1b[K");
    shown_ = false;
  }

 private:
  std::string name_;
  uint16_t handle_;
  bool terminal_;
  uint64_t start_;
  uint64_t size_;
  uint64_t drawn_at_ = 0;
  bool shown_ = false;
};

struct Run {
  const Options& options;
  EscapeTable table;
  String prefix, suffix;
  std::vector<host::FileIdentity> inputs;   // of every named input
  std::vector<host::FileIdentity> written;  // the outputs written so far
};

// Why an output of this identity may not be written, or nullptr.  The
// rule: never a file that is an input of the run (by any name), nor one of
// the program's standard streams, nor the output of an earlier file.
const char* HeldReason(const Run& run, const host::FileIdentity& output,
                       const host::FileIdentity& input, bool check_streams) {
  if (output == input) return platform::HeldCause(platform::Holder::kInputFile);
  for (const host::FileIdentity& id : run.inputs) {
    if (output == id) return "the output is an input file of this run";
  }
  for (const host::FileIdentity& id : run.written) {
    if (output == id) return "the output was written by an earlier file of this run";
  }
  if (check_streams) {
    for (const platform::Holder holder : platform::kStandardStreams) {
      const int stream = holder == platform::Holder::kStandardInput    ? 0
                         : holder == platform::Holder::kStandardOutput ? 1
                                                                       : 2;
      if (host::StandardStreamHoldsNothing(stream)) continue;
      if (output == host::IdentityOfStandardStream(stream)) return platform::HeldCause(holder);
    }
  }
  return nullptr;
}

// Converts one input; returns 0 or the DOS error number of its failure,
// which it has told.
uint16_t ConvertFile(Run& run, const std::string& input) {
  const Options& o = run.options;
  const bool from_stdin = input == kStandardStream;
  // The input.
  uint16_t in_handle = 0;
  host::FileIdentity in_id;
  if (from_stdin) {
    if (uint16_t e = batch_host::AdoptDescriptor(batch_host::StandardInput(), false, &in_handle)) {
      Tell(input + ": " + batch_host::LastReason());
      return e;
    }
    in_id = host::IdentityOfStandardStream(0);
  } else {
    std::string reason;
    if (uint16_t e = batch_host::OpenInput(input, &in_handle, &in_id, &reason)) {
      Tell(Shown(input) + ": " + reason);
      return e;
    }
  }
  const std::string out_name = o.output_given ? o.output
                               : from_stdin   ? kStandardStream
                                              : OutputNameFor(input, o.extension);
  const bool to_stdout = out_name == kStandardStream;
  // The output, refused before anything is created when it is held.
  host::ReplaceFile replace;
  uint16_t out_handle = 0;
  auto refuse = [&](uint16_t error, const std::string& reason) {
    Tell(Shown(to_stdout ? "standard output" : out_name) + ": " + reason);
    DosClose(in_handle);
    replace.Abandon();
    return error;
  };
  const char* held = nullptr;
  if (to_stdout) {
    if (!host::StandardStreamHoldsNothing(1)) {
      held = HeldReason(run, host::IdentityOfStandardStream(1), in_id, false);
    }
    if (held != nullptr) return refuse(kDosAccessDenied, held);
    if (uint16_t e =
            batch_host::AdoptDescriptor(batch_host::StandardOutput(), false, &out_handle)) {
      return refuse(e, batch_host::LastReason());
    }
  } else {
    if (uint16_t e = replace.Inspect(out_name)) return refuse(e, replace.reason());
    held = HeldReason(run, replace.identity(), in_id, replace.kind() == host::TargetKind::kRegular);
    if (held != nullptr) return refuse(kDosAccessDenied, held);
    if (uint16_t e = replace.Open()) return refuse(e, replace.reason());
    if (replace.kind() == host::TargetKind::kOther && !replace.HoldsNothingToSpoil()) {
      // What was opened, however it was reached (a terminal by /dev/tty).
      held = HeldReason(run, host::IdentityOfDescriptor(replace.descriptor()), in_id, false);
      if (held == nullptr && replace.IsOwnStandardStream()) {
        held = "the output is one of the program's own standard streams";
      }
      if (held != nullptr) return refuse(kDosAccessDenied, held);
    }
    if (uint16_t e = batch_host::AdoptDescriptor(replace.descriptor(), false, &out_handle)) {
      return refuse(e, batch_host::LastReason());
    }
  }
  // The lines.
  AttachForReading(g_in, in_handle);
  AttachForWriting(g_out, out_handle);
  LineReading reading;
  BeginLines(reading, o.rule);
  Progress progress(input, in_handle);
  while (ConvertNextLine(g_in, g_out, reading, run.prefix, run.suffix, run.table, g_line)) {
    if (reading.cut) [[unlikely]] {
      progress.Erase();
      Tell(Shown(input) + ":" + std::to_string(reading.lines) + ": line cut to 255 characters");
    }
    progress.AfterLine(reading.lines);
  }
  progress.Erase();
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
    run.written.push_back(host::IdentityOfName(replace.final_name()));
  }
  if (o.verbose) {
    batch_host::WriteStandardError(
        Shown(input) + " -> " + Shown(out_name) + ": " + std::to_string(reading.lines) +
        (reading.lines == 1 ? " line, " : " lines, ") + RuleName(reading.rule) + "\n");
  }
  return 0;
}

}  // namespace

std::string Shown(const std::string& name) {
  std::string shown;
  for (const char c : name) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      char code[5];
      snprintf(code, sizeof code, "\\x%02X", b);
      shown += code;
    } else {
      shown += c;
    }
  }
  return shown;
}

int BatchMain(const std::vector<std::string>& args) {
  Options options;
  const std::string wrong = ParseOptions(args, &options);
  if (!wrong.empty()) {
    batch_host::WriteStandardError("lindra-batch: " + Shown(wrong) + "\n" + ShortUsage());
    return 1;
  }
  if (options.action == Action::kHelp) {
    const std::string usage = FullUsage();
    DosWriteStdout(reinterpret_cast<const uint8_t*>(usage.data()),
                   static_cast<uint16_t>(usage.size()));
    return 0;
  }
  if (options.action == Action::kVersion) {
    const std::string version = "lindra-batch " LINDRA_VERSION "\n";
    DosWriteStdout(reinterpret_cast<const uint8_t*>(version.data()),
                   static_cast<uint16_t>(version.size()));
    return 0;
  }
  batch_host::InstallInterruptCleanup();
  Run run{options, {}, ToString(options.prefix), ToString(options.suffix), {}, {}};
  MakeEscapeTable(options.escaping, &run.table);
  for (const std::string& file : options.files) {
    run.inputs.push_back(file == kStandardStream ? host::IdentityOfStandardStream(0)
                                                 : host::IdentityOfName(file));
  }
  uint16_t first_failure = 0;
  for (const std::string& file : options.files) {
    const uint16_t error = ConvertFile(run, file);
    if (error != 0 && first_failure == 0) first_failure = error;
  }
  return first_failure;
}

}  // namespace batch
