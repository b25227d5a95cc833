#include "batch/batch.h"

#include "batch/character_sets.h"
#include "batch/error_lines.h"
#include "batch/jobs.h"
#include "batch/options.h"
#include "batch/output_name.h"
#include "batch/progress.h"
#include "platform/batch/batch_process.h"
#include "platform/batch/workers.h"
#include "platform/held_files.h"
#include "platform/hosted/dos_files.h"
#include "platform/hosted/pc_hosted.h"
#include "platform/pc.h"
#include "platform/run_end.h"
#include "platform/shown_name.h"
#include "runtime/batch_lines.h"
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

// How lines name standard output.
constexpr const char* kStandardOutputName = "standard output";

// One line on standard error after the program's name.
void Tell(const std::string& text) { TellLine(std::string(platform::ProgramName()) + ": " + text); }

// Lines on standard error, each ended as the host ends lines.
void TellLines(const std::string& text) {
  size_t from = 0;
  while (from < text.size()) {
    const size_t end = text.find('\n', from);
    TellLine(std::string_view(text).substr(from, end - from));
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

// The host's reason for its last failure, for a line that names the file
// itself.
std::string Reason() { return host::LastFileFailureReason(); }

struct Run {
  const Options& options;
  BatchLines lines;
  // An escaped run of a PPL style with no change of character set looks
  // for UTF-8 in each input.
  bool judge_utf8 = false;
  Utf8Inputs utf8_inputs;
};

// One conversion: its input and its output, each by its name as given
// ("-": a standard stream) and its handle.
struct Job {
  std::string input;
  uint16_t in_handle = 0;
  std::string output;
  uint16_t out_handle = 0;
  bool to_stdout() const { return output == kStandardStream; }
  // The output as lines name it.
  std::string OutputTold() const { return to_stdout() ? kStandardOutputName : output; }
};

// Opens the input; 0, or the DOS error number of its failure, which it has
// told.
uint16_t OpenInput(Job& job) {
  const uint16_t error =
      job.input == kStandardStream
          ? host::FileTakeStandardStream(platform::Holder::kStandardInput, &job.in_handle)
          : host::FileOpen(job.input, &job.in_handle);
  if (error != 0) Tell(Shown(job.input) + ": " + Reason());
  return error;
}

// Opens the output, refused before anything is created when the program
// holds it; 0, or the DOS error number of its failure, which it has told.
uint16_t OpenOutput(const Options& o, Job& job) {
  job.output = OutputOf(o, job.input);
  const uint16_t error = job.to_stdout() ? host::FileTakeStandardStream(
                                               platform::Holder::kStandardOutput, &job.out_handle)
                                         : host::FileCreateReplacing(job.output, &job.out_handle);
  if (error == 0) return 0;
  platform::Holder holder;
  if (host::LastRefusalHolder(&holder) && holder == platform::Holder::kRunOutput) {
    // An earlier input of the run wrote that file: the line names the
    // input that is left out.
    Tell(Shown(job.input) + ": " + Shown(job.output) + ": " + Reason());
  } else {
    Tell(Shown(job.OutputTold()) + ": " + Reason());
  }
  return error;
}

// The digits of a line's number, written into number from its end: a few
// divisions, where general formatting would cost a cut line more than the
// line's conversion.  (The DOS program's decimal writer, which divides in
// 16-bit pieces, costs some times as much.)
std::string_view LineNumber(uint64_t n, char (&number)[20]) {
  size_t at = sizeof number;
  do {
    number[--at] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  return std::string_view(number + at, sizeof number - at);
}

// Converts the lines, each cut line told with its number, the progress
// shown; returns how many.
uint64_t ConvertAll(Run& run, const Job& job) {
  UseHandle(g_in, job.in_handle, kFileReading, run.options.rule);
  UseHandle(g_out, job.out_handle, kFileWriting);
  if (run.judge_utf8 && !AtEndOfFileRefilling(g_in)) {
    run.utf8_inputs.Judge(job.input == kStandardStream ? "standard input" : job.input,
                          g_in.buffer + g_in.pos, g_in.end - g_in.pos);
  }
  struct Watched {
    Progress progress;
    // What each line about a cut line starts with: the program and the file.
    std::string cut_lead;
  } watched{Progress(job.input, job.to_stdout()),
            std::string(platform::ProgramName()) + ": " + Shown(job.input) + ":"};
  BatchWatch watch;
  watch.context = &watched;
  watch.cut = [](void* context, uint64_t line) {
    Watched& w = *static_cast<Watched*>(context);
    w.progress.Erase();
    char number[20];
    TellLineSoon(w.cut_lead, LineNumber(line, number), ": line cut to 255 characters");
  };
  watch.look = [](void* context, uint64_t lines) {
    static_cast<Watched*>(context)->progress.After(lines, g_in.fetched);
  };
  return ConvertBatchLines(g_in, g_out, run.lines, watch);
}

// Ends a conversion of `lines` lines: the output closed, which puts it in
// place, when every line got there, else discarded; the failure told with
// the file it concerns (and the line, for a character refused).  0 or the
// DOS error number of the failure.
uint16_t Finish(Run& run, const Job& job, uint64_t lines) {
  TellPending();
  uint16_t failed_handle = 0;
  std::string reason;
  std::string failed_line;
  Unrecodable& refusal = run.lines.whole_lines.refusal;
  if (refusal.kind != Unrecodable::kNone) {
    failed_handle = job.in_handle;
    failed_line = ":" + std::to_string(lines + 1);
    reason = RefusalReason(refusal);
    refusal = Unrecodable();
    host::FileDiscard(job.out_handle);
  } else if (IOFailurePending()) {
    failed_handle = host::LastFailedHandle();
    reason = Reason();
    host::FileDiscard(job.out_handle);
  } else {
    CloseFile(g_out);  // the last block, and the output in place
    if (IOFailurePending()) {
      failed_handle = job.out_handle;
      reason = Reason();
    }
  }
  const uint16_t error = IOResultCode();
  g_in.mode = kFileClosed;
  g_out.mode = kFileClosed;
  host::FileClose(job.in_handle);
  if (error != 0) {
    Tell(Shown(failed_handle == job.in_handle ? job.input : job.OutputTold()) + failed_line + ": " +
         reason);
  }
  return error;
}

// Converts one input; returns 0 or the DOS error number of its failure,
// which it has told.
uint16_t ConvertFile(Run& run, const std::string& input) {
  Job job;
  job.input = input;
  if (uint16_t e = OpenInput(job)) return e;
  if (uint16_t e = OpenOutput(run.options, job)) {
    host::FileClose(job.in_handle);
    return e;
  }
  const uint64_t lines = ConvertAll(run, job);
  if (uint16_t e = Finish(run, job, lines)) return e;
  if (run.options.verbose) {
    const std::string recoding = RecodingName(run.options.recoding);
    TellLine(Shown(input) + " -> " + Shown(job.output) + ": " + std::to_string(lines) +
             (lines == 1 ? " line, " : " lines, ") + RuleName(g_in.rule) +
             (recoding.empty() ? "" : ", " + recoding));
  }
  return 0;
}

// One file of a job's worker, and whether the run's last notice names it.
uint16_t ConvertOne(void* context, const std::string& input, bool* noted) {
  Run& run = *static_cast<Run*>(context);
  const size_t before = run.utf8_inputs.Count();
  const uint16_t error = ConvertFile(run, input);
  *noted = run.utf8_inputs.Count() != before;
  return error;
}

// Text on standard output (the usage, the version): 0, or the DOS error
// number of a failure to write it all, which it has told, so that a closed
// or full standard output is no success.
uint16_t WriteStandardOutput(const std::string& text) {
  uint16_t handle = 0;
  uint16_t error = host::FileTakeStandardStream(platform::Holder::kStandardOutput, &handle);
  if (error == 0) {
    uint32_t written = 0;
    error = host::FileWrite(handle, reinterpret_cast<const uint8_t*>(text.data()),
                            static_cast<uint32_t>(text.size()), &written);
    const uint16_t closed = host::FileClose(handle);
    if (error == 0) error = closed;
  }
  if (error != 0) Tell(std::string(kStandardOutputName) + ": " + Reason());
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
  Run run{options, {}, false, {}};
  SetBatchLines(run.lines, ToString(options.prefix), ToString(options.suffix), options.escaping,
                options.cut, options.recoding, ToString(options.piece_prefix));
  run.judge_utf8 = options.escaping == kEscapePpl && options.recoding == kRecodeNone;
  std::vector<bool> missing;  // the inputs that reach no file now
  for (const std::string& file : options.files) {
    // A name that reaches no file fails when it is opened, in its turn.
    missing.push_back(file != kStandardStream && host::FileHoldInput(file) != 0);
  }
  const unsigned jobs = options.jobs == 0 ? batch_host::ProcessorCount() : options.jobs;
  uint16_t first_failure = 0;
  if (jobs > 1 && options.files.size() > 1) {
    // The workers judged the inputs: the last notice names them here, in
    // the order of the files.
    std::vector<bool> noted;
    first_failure = ConvertInJobs(options, missing, jobs, ConvertOne, &run, &noted);
    run.utf8_inputs = Utf8Inputs();  // what a file converted here noted is among them
    for (size_t i = 0; i < noted.size(); i++) {
      if (noted[i]) {
        run.utf8_inputs.Note(options.files[i] == kStandardStream ? "standard input"
                                                                 : options.files[i]);
      }
    }
  } else {
    for (const std::string& file : options.files) {
      const uint16_t error = ConvertFile(run, file);
      if (error != 0 && first_failure == 0) first_failure = error;
    }
  }
  TellPending();
  const std::string notice = run.utf8_inputs.Notice();
  if (!notice.empty()) Tell(notice);
  return first_failure;
}

}  // namespace batch
