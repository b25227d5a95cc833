// lindra-batch's workers for -j: each a copy of the program, made once the
// command line is read, that converts one file and ends; what it would
// write on standard error comes to the program through a pipe, so that the
// program writes the lines of all files in their order.  The worker has
// the program's standard streams (its standard error too, as the held-files
// rule sees them), its held files and its handlers of the signals that end
// it.  workers-posix.cc makes them with fork(); Windows makes none
// (workers-win32.cc), and its files are converted one after another.
#ifndef LINDRA_PLATFORM_BATCH_WORKERS_H_
#define LINDRA_PLATFORM_BATCH_WORKERS_H_

#include <stddef.h>

#include <string>
#include <string_view>

namespace batch_host {

// How many processors the program may run on (at least 1).
unsigned ProcessorCount();

struct Worker {
  int process = -1;  // the host's number of the worker
  int text = -1;     // the program's end of its pipe
  int slot = -1;     // its place among the workers that a signal ends
};

// The most workers at once.
inline constexpr int kMostWorkers = 256;

// Starts a worker that runs work(context) and ends with the code it
// returns (0 to 255).  False when the host makes no workers, or cannot now
// (no process, no pipe).
bool StartWorker(int (*work)(void*), void* context, Worker* worker);
// In a worker: text for the program's standard error, whole lines.
void SendToProgram(std::string_view text);

// Waits until one of the n workers whose watch[i] is true has text or has
// ended it; ready[i] tells which.
void WaitForWorkers(const Worker* workers, const bool* watch, bool* ready, size_t n);
// Reads what a ready worker has sent: the count of bytes, 0 once it has
// ended its text, or -1 for none now.
long ReadWorker(const Worker& worker, char* buffer, size_t size);
// After its text has ended: waits for the worker to end and forgets it.
// Its exit code, or minus the signal that ended it.
int EndWorker(Worker* worker);

// Whether a worker ended by signal should end the program too: one of the
// signals that end a run (Ctrl-C, a hang-up, ...), which removes the
// temporary files.
bool EndsTheRun(int signal);
// Ends the program as signal would: every worker gets it and is waited for
// (each removes its temporary file), then the program ends by it.
[[noreturn]] void EndTheRunBy(int signal);
// For the handler of such a signal: sends it to every worker and waits for
// them, with only what a handler may call.
void EndWorkersBySignal(int signal);
// The signal's name for a line on standard error.
std::string SignalName(int signal);

// Where an output of that name would be, as far as it matters whether two
// outputs are one file: the file itself when the name reaches one (by a
// link, another path, a hard link), else its folder and its name as a
// folder that ignores the letter case would take it.  Empty when that
// cannot be told for sure (a link to nothing, a folder that cannot be
// looked at, a name that some file systems would change otherwise): such
// an output is taken to be any file.
std::string PlaceOfOutput(const std::string& name);

}  // namespace batch_host

#endif  // LINDRA_PLATFORM_BATCH_WORKERS_H_
