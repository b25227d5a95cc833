/*
 * Answers the worker interface without ever making a worker: StartWorker always refuses, and the
 * calls that would wait for, read or signal one return at once.
 */
#include <windows.h>

#include "platform/batch/workers.h"

namespace batch_host {

// Windows makes no workers: -j converts the files one after another.

unsigned ProcessorCount() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

bool StartWorker(int (*)(void*), void*, Worker*) { return false; }
void SendToProgram(std::string_view) {}
// Clears every flag, so that no stale true passes for a worker with text.
void WaitForWorkers(const Worker*, const bool*, bool* ready, size_t n) {
  for (size_t i = 0; i < n; i++) ready[i] = false;
}
long ReadWorker(const Worker&, char*, size_t) { return 0; }
int EndWorker(Worker* worker) {
  *worker = Worker();
  return 0;
}
bool EndsTheRun(int) { return false; }
// The exit code follows the shells' convention: signal 2 gives 130.
void EndTheRunBy(int signal) { ExitProcess(128 + static_cast<UINT>(signal)); }
void EndWorkersBySignal(int) {}
std::string SignalName(int signal) { return "signal " + std::to_string(signal); }
std::string PlaceOfOutput(const std::string&) { return ""; }

}  // namespace batch_host
