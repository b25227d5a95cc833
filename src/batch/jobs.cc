#include "batch/jobs.h"

#include <stdint.h>

#include <map>
#include <memory>

#include "batch/batch.h"
#include "batch/error_lines.h"
#include "batch/output_name.h"
#include "batch/progress.h"
#include "platform/batch/batch_process.h"
#include "platform/batch/workers.h"
#include "platform/hosted/dos_files.h"
#include "platform/pc.h"
#include "platform/run_end.h"

namespace batch {
namespace {

constexpr size_t kNone = SIZE_MAX;
// What the program keeps of a worker's lines beyond what its pipe holds
// while the lines of the files before are still to come; past it the
// worker waits.
constexpr size_t kKeptMost = 256 * 1024;

struct File {
  std::string output;
  bool after_all = false;  // it waits for every earlier file
  size_t after = kNone;    // else the earlier file it waits for, if one
  bool done = false;
  uint16_t error = 0;
  std::string kept;  // its lines, until those of the files before it are told
};

// What a worker does: one file.
struct Work {
  uint16_t (*convert)(void* context, const std::string& file);
  void* context;
  const std::string* file;
};

int RunWorker(void* work) {
  const Work& w = *static_cast<const Work*>(work);
  SendLinesTo(batch_host::SendToProgram);
  Progress::DrawNone();
  const uint16_t error = w.convert(w.context, *w.file);
  TellPending();
  return error;  // a DOS error number, under 256
}

// Sets what each file waits for.  An output waits for the last earlier
// one that may be the same file (the same place), and for the last one
// whose place could not be told; one whose place could not be told, or
// whose input reached no file, waits for all before it.  Standard output
// is no file that an output of the run is put in place over (they are
// new files), so it waits for nothing.
void Order(const Options& options, const std::vector<bool>& missing, std::vector<File>* files) {
  std::map<std::string, size_t> last_at;
  size_t last_anywhere = kNone;
  for (size_t i = 0; i < files->size(); i++) {
    File& f = (*files)[i];
    f.output = OutputOf(options, options.files[i]);
    const std::string place =
        f.output == kStandardStream ? kStandardStream : batch_host::PlaceOfOutput(f.output);
    f.after_all = missing[i] || place.empty();
    f.after = last_anywhere;
    if (place.empty()) {
      last_anywhere = i;
      continue;
    }
    auto at = last_at.find(place);
    if (at != last_at.end() && (f.after == kNone || at->second > f.after)) f.after = at->second;
    last_at[place] = i;
  }
}

}  // namespace

uint16_t ConvertInJobs(const Options& options, const std::vector<bool>& missing, unsigned jobs,
                       uint16_t (*convert)(void* context, const std::string& file), void* context) {
  const size_t n = options.files.size();
  std::vector<File> files(n);
  Order(options, missing, &files);

  size_t next = 0;  // the next file to start
  size_t head = 0;  // the first file not done: its lines go out as they come
  std::vector<batch_host::Worker> workers;
  std::vector<size_t> file_of;  // the file of each worker

  auto tell = [&](size_t i, std::string_view text) {
    if (i == head) {
      batch_host::WriteStandardError(text);
    } else {
      files[i].kept += text;
    }
  };
  // A file is done: an output put in place is held for the rest of the
  // run, as one job holds it, before any later file that waits for it
  // starts; the lines of the next files go out, as far as they are done.
  auto finish = [&](size_t i, uint16_t error) {
    files[i].done = true;
    files[i].error = error;
    if (error == 0 && files[i].output != kStandardStream) host::FileHoldWritten(files[i].output);
    while (head < n && files[head].done) {
      head++;
      if (head == n) break;
      batch_host::WriteStandardError(files[head].kept);
      std::string().swap(files[head].kept);
    }
  };
  auto ready = [&](size_t i) {
    const File& f = files[i];
    if (f.after_all) return head >= i;
    return f.after == kNone || files[f.after].done;
  };

  static char buffer[64 * 1024];
  while (head < n) {
    while (workers.size() < jobs && next < n && ready(next)) {
      Work work{convert, context, &options.files[next]};
      batch_host::Worker worker;
      if (batch_host::StartWorker(RunWorker, &work, &worker)) {
        workers.push_back(worker);
        file_of.push_back(next++);
        continue;
      }
      if (!workers.empty()) break;  // again once one has ended
      // No worker to be had: here, every file before it being done.
      const size_t i = next++;
      finish(i, convert(context, options.files[i]));
    }
    const size_t k = workers.size();
    if (k == 0) continue;
    std::unique_ptr<bool[]> watch(new bool[k]), has(new bool[k]);
    for (size_t w = 0; w < k; w++) {
      watch[w] = file_of[w] == head || files[file_of[w]].kept.size() < kKeptMost;
    }
    batch_host::WaitForWorkers(workers.data(), watch.get(), has.get(), k);
    for (size_t w = k; w-- > 0;) {
      if (!has[w]) continue;
      const size_t i = file_of[w];
      const long got = batch_host::ReadWorker(workers[w], buffer, sizeof buffer);
      if (got > 0) {
        tell(i, std::string_view(buffer, static_cast<size_t>(got)));
        continue;
      }
      if (got < 0) continue;
      // Its lines have ended: so has its conversion.
      const int code = batch_host::EndWorker(&workers[w]);
      workers.erase(workers.begin() + static_cast<ptrdiff_t>(w));
      file_of.erase(file_of.begin() + static_cast<ptrdiff_t>(w));
      uint16_t error = static_cast<uint16_t>(code);
      if (code < 0) {
        // Ctrl-C, a hang-up: the whole run ends so, as one job would.
        if (batch_host::EndsTheRun(-code)) batch_host::EndTheRunBy(-code);
        error = kDosGeneralFailure;
        tell(i, std::string(platform::ProgramName()) + ": " + Shown(options.files[i]) +
                    ": its conversion was ended by a signal (" + batch_host::SignalName(-code) +
                    ")\n");
      }
      finish(i, error);
    }
  }
  for (const File& f : files) {
    if (f.error != 0) return f.error;
  }
  return 0;
}

}  // namespace batch
