#include "platform/batch/batch_files.h"

#include <stdlib.h>

#include <memory>
#include <utility>

#include "platform/hosted/block_writer.h"
#include "platform/hosted/dos_files.h"
#include "platform/hosted/host_errors.h"
#include "platform/hosted/stream_output.h"
#include "platform/pc.h"

namespace batch_host {
namespace {

// The descriptors handed in have handles of their own, above those of the
// host's file handles.
constexpr uint16_t kFirstHandle = 64;
constexpr int kHandles = 16;

struct Handle {
  bool open = false;
  bool owned = false;
  intptr_t descriptor = -1;
  // A disk file's blocks after its first are written on a thread of their
  // own (block_writer.h), as the host's own file handles write theirs.
  bool disk_file = false;
  bool wrote = false;
  std::unique_ptr<host::BlockWriter> writer;
  uint32_t failed_code = 0;  // the host's code of a write that failed
};

Handle g_handles[kHandles];
std::string g_reason;
uint16_t g_failed_handle = 0;

Handle* Lookup(uint16_t handle) {
  if (handle < kFirstHandle || handle >= kFirstHandle + kHandles) return nullptr;
  Handle* h = &g_handles[handle - kFirstHandle];
  return h->open ? h : nullptr;
}

bool IsHostHandle(uint16_t handle) { return handle < kFirstHandle; }

uint16_t Fail(uint32_t code) {
  g_reason = host::HostReason(code);
  return host::DosErrorOfHostCode(code);
}

// The host's file handles tell a failure as "name: reason".
std::string ReasonAfter(const std::string& name) {
  const std::string failure = host::LastFileFailure();
  const std::string lead = name + ": ";
  return failure.compare(0, lead.size(), lead) == 0 ? failure.substr(lead.size()) : failure;
}

// The blocks of an adopted disk file, on its writer's thread.  A write
// that stores nothing, with no reason given, is a full disk.
host::WriteFailure WriteOnItsThread(void* context, const uint8_t* data, size_t n) {
  const intptr_t descriptor = reinterpret_cast<intptr_t>(context);
  size_t done = 0;
  while (done < n) {
    const uint32_t rest = n - done > 0x40000000 ? 0x40000000 : static_cast<uint32_t>(n - done);
    uint32_t moved = 0;
    uint32_t code = WriteDescriptor(descriptor, data + done, rest, &moved);
    if (code == 0 && moved == 0) code = kDiskFullCode;
    if (code != 0)
      return host::WriteFailure{host::DosErrorOfHostCode(code), static_cast<int>(code)};
    done += moved;
  }
  return host::WriteFailure{};
}

// The ring of a writer: eight blocks.
constexpr size_t kWriterRing = 8 * size_t{kFileBlock};

// Takes the failure of a handle's writer, once every block handed over is
// written with drain.
void Settle(Handle& h, bool drain) {
  if (!h.writer || h.failed_code != 0) return;
  const host::WriteFailure failure = drain ? h.writer->Drain() : h.writer->Failure();
  if (failure.dos != 0) h.failed_code = static_cast<uint32_t>(failure.error);
}

}  // namespace

uint16_t AdoptDescriptor(intptr_t descriptor, bool owned, uint16_t* handle, bool disk_file) {
  for (int i = 0; i < kHandles; i++) {
    if (g_handles[i].open) continue;
    g_handles[i] = Handle();
    g_handles[i].open = true;
    g_handles[i].owned = owned;
    g_handles[i].descriptor = descriptor;
    g_handles[i].disk_file = disk_file;
    *handle = static_cast<uint16_t>(kFirstHandle + i);
    return 0;
  }
  g_reason = "too many open files";
  return kDosTooManyOpenFiles;
}

uint16_t OpenInput(const std::string& name, uint16_t* handle, std::string* reason) {
  const uint16_t error = host::FileOpen(name, handle);
  if (error != 0) *reason = ReasonAfter(name);
  return error;
}

void HoldInput(const std::string& name) {
  // A name that reaches no file fails when it is opened, in its turn.
  host::FileHoldInput(name);
}

void HoldWritten(const std::string& name) { host::FileHoldWritten(name); }

uint16_t CheckOutput(const std::string& name, std::string* reason) {
  const uint16_t error = host::FileCheckOutput(name);
  if (error != 0) *reason = ReasonAfter(name);
  return error;
}

std::string LastReason() { return g_reason; }
uint16_t LastFailedHandle() { return g_failed_handle; }

namespace {
// The lines of TellLineSoon, each ended with LF.
std::string g_pending;
constexpr size_t kPendingMost = 16 * 1024;
}  // namespace

void TellPending() {
  if (g_pending.empty()) return;
  g_pending.pop_back();  // WriteStderrLine ends the last line
  host::WriteStderrLine(g_pending);
  g_pending.clear();
}

void TellLineSoon(std::string_view line, std::string_view more, std::string_view rest) {
  g_pending += line;
  g_pending += more;
  g_pending += rest;
  g_pending += '\n';
  if (g_pending.size() >= kPendingMost) TellPending();
}

void TellLine(std::string_view line) {
  TellPending();
  host::WriteStderrLine(line);
}

}  // namespace batch_host

// ---- The DOS calls of pc.h that the run time makes ------------------------

uint16_t DosOpen(const uint8_t* name, uint8_t length, uint16_t* handle) {
  std::string reason;
  return batch_host::OpenInput(std::string(reinterpret_cast<const char*>(name), length), handle,
                               &reason);
}

// The program's outputs are made by host::FileReplacement and handed in:
// it creates no file by a DOS name.
uint16_t DosCreate(const uint8_t*, uint8_t, uint16_t* handle) {
  *handle = 0;
  return kDosAccessDenied;
}

uint16_t DosRead(uint16_t handle, uint8_t* buffer, uint32_t count, uint32_t* got) {
  using namespace batch_host;
  g_failed_handle = handle;
  if (IsHostHandle(handle)) {
    const uint16_t error = host::FileRead(handle, buffer, count, got);
    if (error != 0) g_reason = host::LastFileFailure();
    return error;
  }
  *got = 0;
  const Handle* h = Lookup(handle);
  if (h == nullptr) return Fail(kBadDescriptorCode);
  if (uint32_t code = ReadDescriptor(h->descriptor, buffer, count, got)) return Fail(code);
  return 0;
}

// A write that stores fewer bytes than given is a full disk.
uint16_t DosWrite(uint16_t handle, const uint8_t* buffer, uint32_t count, uint32_t* written) {
  using namespace batch_host;
  g_failed_handle = handle;
  if (IsHostHandle(handle)) {
    const uint16_t error = host::FileWrite(handle, buffer, count, written);
    if (error != 0) g_reason = host::LastFileFailure();
    return error;
  }
  *written = 0;
  Handle* h = Lookup(handle);
  if (h == nullptr) return Fail(kBadDescriptorCode);
  Settle(*h, false);
  if (h->failed_code != 0) return Fail(h->failed_code);
  if (h->disk_file && h->wrote && !h->writer) {
    h->writer = host::BlockWriter::Start(WriteOnItsThread, reinterpret_cast<void*>(h->descriptor),
                                         kWriterRing);
  }
  h->wrote = true;
  if (h->writer && count <= kWriterRing / 2) {
    h->writer->Hand(buffer, count);
    *written = count;
    return 0;
  }
  while (*written < count) {
    uint32_t n = 0;
    if (uint32_t code = WriteDescriptor(h->descriptor, buffer + *written, count - *written, &n)) {
      return Fail(code);
    }
    if (n == 0) return Fail(kDiskFullCode);
    *written += n;
  }
  return 0;
}

uint16_t DosClose(uint16_t handle) {
  using namespace batch_host;
  g_failed_handle = handle;
  if (IsHostHandle(handle)) {
    const uint16_t error = host::FileClose(handle);
    if (error != 0) g_reason = host::LastFileFailure();
    return error;
  }
  Handle* h = Lookup(handle);
  if (h == nullptr) return Fail(kBadDescriptorCode);
  // Every block handed over is written before the descriptor may close.
  Settle(*h, true);
  h->writer.reset();
  const Handle closing = std::move(*h);
  *h = Handle();
  if (closing.owned) {
    if (uint32_t code = CloseDescriptor(closing.descriptor)) return Fail(code);
  }
  if (closing.failed_code != 0) return Fail(closing.failed_code);
  return 0;
}

void DosWriteStdout(const uint8_t* text, uint16_t length) {
  host::WriteStdout(std::string_view(reinterpret_cast<const char*>(text), length));
}

void DosTellReason(const uint8_t* text, uint16_t length) {
  batch_host::TellLine(std::string_view(reinterpret_cast<const char*>(text), length));
}

void DosTellNotice(const uint8_t* text, uint16_t length) { DosTellReason(text, length); }

// No console, no handlers of the machine's own: the program's interrupt
// handling is InstallInterruptCleanup's.
void DosTakeOverInterrupts() {}
void DosRestoreInterrupts() {}
void KbdRestoreBreak() {}
// Nobody types: an end is told on standard error.
bool KbdTyped() { return false; }
uint16_t DosCloseConsole() { return 0; }
void DosExplainLastError() {}
void DosExit(uint8_t code) {
  batch_host::TellPending();
  exit(code);
}
