#include "platform/batch/batch_files.h"

#include <stdlib.h>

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

}  // namespace

uint16_t AdoptDescriptor(intptr_t descriptor, bool owned, uint16_t* handle) {
  for (int i = 0; i < kHandles; i++) {
    if (g_handles[i].open) continue;
    g_handles[i] = Handle{true, owned, descriptor};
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

void TellLine(std::string_view line) { host::WriteStderrLine(line); }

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
  const Handle* h = Lookup(handle);
  if (h == nullptr) return Fail(kBadDescriptorCode);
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
  const Handle closing = *h;
  *h = Handle();
  if (closing.owned) {
    if (uint32_t code = CloseDescriptor(closing.descriptor)) return Fail(code);
  }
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
void DosExit(uint8_t code) { exit(code); }
