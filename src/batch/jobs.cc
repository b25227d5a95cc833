#include "batch/jobs.h"

#include <stdint.h>

#include <algorithm>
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
// What the program keeps of a worker's lines (of all its files) beyond
// what its pipe holds while the lines of the files before are still to
// come; past it the worker waits.
constexpr size_t kKeptMost = 256 * 1024;

struct File {
  std::string output;
  bool after_all = false;  // it waits for every earlier file
  size_t after = kNone;    // else the earlier file it waits for, if one
  bool done = false;
  uint16_t error = 0;
  bool noted = false;  // named by the run's last notice
  std::string kept;    // its lines, until those of the files before it are told
};

// What a worker does: the files from to end, one after another, as one
// job converts them (each output it puts in place is held for the files
// after it); after each file's lines, a NUL, the file's error number and
// whether the run's last notice names it.
struct Work {
  ConvertFunction convert;
  void* context;
  const std::vector<std::string>* files;
  size_t from, end;
};

int RunWorker(void* work) {
  const Work& w = *static_cast<const Work*>(work);
  SendLinesTo(batch_host::SendToProgram);
  Progress::DrawNone();
  for (size_t i = w.from; i < w.end; i++) {
    bool noted = false;
    const uint16_t error = w.convert(w.context, (*w.files)[i], &noted);
    TellPending();
    // A DOS error number is under 256; no line holds a NUL.
    const char done[3] = {'\0', static_cast<char>(error), static_cast<char>(noted)};
    batch_host::SendToProgram(std::string_view(done, 3));
  }
  return 0;
}

// A worker and the files it converts, from to end: file is the one it is
// at; kept, how much of their lines waits for the files before.
struct Running {
  batch_host::Worker worker;
  size_t from, file, end;
  size_t kept = 0;
  // The NUL after a file's lines has come, and so many of the two bytes
  // after it: its error number and whether it is noted.
  bool error_next = false;
  uint8_t after_nul = 0;
  uint8_t error = 0;
};

// A worker takes the next files up to this many bytes of input, so that
// small files do not cost a worker each.
constexpr uint64_t kWorkerBytes = 8 << 20;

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
                       ConvertFunction convert, void* context, std::vector<bool>* noted) {
  const size_t n = options.files.size();
  std::vector<File> files(n);
  Order(options, missing, &files);

  size_t next = 0;  // the next file to start
  size_t head = 0;  // the first file not done: its lines go out as they come
  std::vector<Running> running;
  // Files to start again before next: the rest of a worker's files when
  // it was ended by a signal.
  std::vector<std::pair<size_t, size_t>> again;

  auto tell = [&](Running& r, std::string_view text) {
    if (r.file == head) {
      batch_host::WriteStandardError(text);
    } else {
      files[r.file].kept += text;
      r.kept += text.size();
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
      for (Running& r : running) {
        if (head >= r.from && head < r.end) r.kept -= files[head].kept.size();
      }
      std::string().swap(files[head].kept);
    }
  };
  // Whether file i may start in a worker that starts at from: what it
  // waits for is done, or comes before it in that worker.
  auto ready = [&](size_t i, size_t from) {
    const File& f = files[i];
    if (f.after_all) return head >= from;
    return f.after == kNone || f.after >= from || files[f.after].done;
  };
  // The files of the worker that starts at next: up to a share of what is
  // left and kWorkerBytes; standard input alone.
  auto range = [&]() {
    size_t end = next + 1;
    if (options.files[next] == kStandardStream) return end;
    const size_t share = std::max<size_t>(1, (n - next) / jobs);
    uint64_t bytes = batch_host::SizeOfFile(options.files[next]);
    while (end < n && end - next < share && bytes < kWorkerBytes &&
           options.files[end] != kStandardStream && ready(end, next)) {
      bytes += batch_host::SizeOfFile(options.files[end]);
      end++;
    }
    return end;
  };

  static char buffer[64 * 1024];
  while (head < n) {
    while (running.size() < jobs && (!again.empty() || (next < n && ready(next, next)))) {
      size_t from, end;
      if (!again.empty()) {
        from = again.back().first;
        end = again.back().second;
      } else {
        from = next;
        end = range();
      }
      Work work{convert, context, &options.files, from, end};
      Running r;
      r.from = r.file = from;
      r.end = end;
      if (batch_host::StartWorker(RunWorker, &work, &r.worker)) {
        running.push_back(r);
        if (!again.empty()) {
          again.pop_back();
        } else {
          next = end;
        }
        continue;
      }
      if (!running.empty()) break;  // again once one has ended
      // No worker to be had: here, every file before it being done.
      finish(from, convert(context, options.files[from], &files[from].noted));
      if (!again.empty()) {
        again.back().first++;
        if (again.back().first == again.back().second) again.pop_back();
      } else {
        next++;
      }
    }
    const size_t k = running.size();
    if (k == 0) continue;
    std::vector<batch_host::Worker> workers;
    std::unique_ptr<bool[]> watch(new bool[k]), has(new bool[k]);
    for (size_t w = 0; w < k; w++) {
      workers.push_back(running[w].worker);
      // One past its files has only its end to come.
      const Running& r = running[w];
      watch[w] = r.file == r.end || r.file == head || r.kept < kKeptMost;
    }
    batch_host::WaitForWorkers(workers.data(), watch.get(), has.get(), k);
    for (size_t w = k; w-- > 0;) {
      if (!has[w]) continue;
      Running& r = running[w];
      const long got = batch_host::ReadWorker(r.worker, buffer, sizeof buffer);
      if (got < 0) continue;
      std::string_view data(buffer, static_cast<size_t>(got));
      while (!data.empty() && r.file < r.end) {
        if (r.error_next) {
          if (r.after_nul++ == 0) {
            r.error = static_cast<uint8_t>(data[0]);
          } else {
            r.error_next = false;
            r.after_nul = 0;
            files[r.file].noted = data[0] != 0;
            finish(r.file++, r.error);
          }
          data.remove_prefix(1);
          continue;
        }
        const size_t nul = data.find('\0');
        tell(r, data.substr(0, nul));
        if (nul == std::string_view::npos) break;
        r.error_next = true;
        data.remove_prefix(nul + 1);
      }
      if (got > 0) continue;
      // Its lines have ended: so has the worker.
      const int code = batch_host::EndWorker(&r.worker);
      if (r.file < r.end) {
        // Ended before its files were: Ctrl-C or a hang-up ends the whole
        // run so, as it ends one job; any other signal fails the file it
        // was at, and the files after it are started again.
        if (code < 0 && batch_host::EndsTheRun(-code)) batch_host::EndTheRunBy(-code);
        tell(r, std::string(platform::ProgramName()) + ": " + Shown(options.files[r.file]) +
                    ": its conversion was ended by " +
                    (code < 0 ? "a signal (" + batch_host::SignalName(-code) + ")"
                              : "exit code " + std::to_string(code)) +
                    "\n");
        finish(r.file, kDosGeneralFailure);
        if (r.file + 1 < r.end) again.emplace_back(r.file + 1, r.end);
      }
      running.erase(running.begin() + static_cast<ptrdiff_t>(w));
    }
  }
  noted->clear();
  for (const File& f : files) noted->push_back(f.noted);
  for (const File& f : files) {
    if (f.error != 0) return f.error;
  }
  return 0;
}

}  // namespace batch
