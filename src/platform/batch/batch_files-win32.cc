#include <string.h>
#include <windows.h>

#include "platform/batch/batch_files.h"
#include "platform/hosted/replace_file.h"
#include "platform/pc.h"
#include "platform/windows/dos_errors.h"
#include "platform/windows/dos_files.h"
#include "platform/windows/file_names.h"
#include "platform/windows/wide_text.h"

namespace batch_host {
namespace {

// As DOS: handles after the five standard ones.
constexpr uint16_t kFirstHandle = 5;
constexpr int kHandles = 16;

struct Handle {
  bool open = false;
  bool owned = false;
  HANDLE file = INVALID_HANDLE_VALUE;
};

Handle g_handles[kHandles];
std::string g_reason;
uint16_t g_failed_handle = 0;

const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

Handle* Lookup(uint16_t handle) {
  if (handle < kFirstHandle || handle >= kFirstHandle + kHandles) return nullptr;
  Handle* h = &g_handles[handle - kFirstHandle];
  return h->open ? h : nullptr;
}

uint16_t Fail(DWORD code) {
  g_reason = host::Utf16ToUtf8(host::WindowsReason(code));
  return host::DosErrorFromWindows(code);
}

bool IsFolder(std::u16string_view part) {
  const DWORD attributes = GetFileAttributesW(Wide(std::u16string(part)));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A file on a disk: its volume and index.
bool DiskIdentity(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) {
  return file != INVALID_HANDLE_VALUE && file != nullptr && GetFileType(file) == FILE_TYPE_DISK &&
         GetFileInformationByHandle(file, info);
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

BOOL WINAPI OnControl(DWORD) {
  host::RemovePendingTemporary();
  return FALSE;  // and the default handler ends the program as Ctrl-C does
}

}  // namespace

std::vector<std::string> Arguments(int argc, const void* argv) {
  const wchar_t* const* words = static_cast<const wchar_t* const*>(argv);
  std::vector<std::string> args;
  for (int i = 1; i < argc; i++) {
    args.push_back(host::Utf16ToUtf8(reinterpret_cast<const char16_t*>(words[i])));
  }
  return args;
}

uint16_t AdoptDescriptor(intptr_t descriptor, bool owned, uint16_t* handle) {
  for (int i = 0; i < kHandles; i++) {
    if (g_handles[i].open) continue;
    g_handles[i] = Handle{true, owned, reinterpret_cast<HANDLE>(descriptor)};
    *handle = static_cast<uint16_t>(kFirstHandle + i);
    return 0;
  }
  return Fail(ERROR_TOO_MANY_OPEN_FILES);
}

intptr_t StandardInput() { return reinterpret_cast<intptr_t>(GetStdHandle(STD_INPUT_HANDLE)); }
intptr_t StandardOutput() { return reinterpret_cast<intptr_t>(GetStdHandle(STD_OUTPUT_HANDLE)); }

// A name whose dots and blanks Windows would drop, or whose . and ..
// would reach another file than the one named, is refused as the
// interactive program refuses it.
uint16_t OpenInput(const std::string& name, uint16_t* handle, std::string* reason) {
  const std::u16string wide = host::Utf8ToUtf16(name);
  uint16_t error = 0;
  HANDLE file = INVALID_HANDLE_VALUE;
  BY_HANDLE_FILE_INFORMATION info;
  if (!host::ReachesTheFileSystemAsTyped(wide)) {
    error = Fail(ERROR_INVALID_NAME);
  } else if (!host::DotsFollowFolders(wide, IsFolder)) {
    error = Fail(ERROR_PATH_NOT_FOUND);
  } else if ((file = CreateFileW(Wide(wide), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) ==
             INVALID_HANDLE_VALUE) {
    error = Fail(GetLastError());
  } else if (DiskIdentity(file, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error = Fail(ERROR_ACCESS_DENIED);
  } else if ((error = AdoptDescriptor(reinterpret_cast<intptr_t>(file), true, handle)) == 0) {
    return 0;
  }
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  *reason = g_reason;
  return error;
}

uint64_t FileSize(uint16_t handle) {
  const Handle* h = Lookup(handle);
  LARGE_INTEGER size;
  if (h == nullptr || GetFileType(h->file) != FILE_TYPE_DISK || !GetFileSizeEx(h->file, &size)) {
    return 0;
  }
  return static_cast<uint64_t>(size.QuadPart);
}

void HoldInput(const std::string& name) { host::FileHoldInput(host::Utf8ToUtf16(name)); }

uint16_t CheckOutput(const std::string& name, std::string* reason) {
  const uint16_t error = host::FileCheckOutput(host::Utf8ToUtf16(name));
  if (error != 0) {
    const std::string failure = host::Utf16ToUtf8(host::LastFileFailure());
    *reason = failure.compare(0, name.size() + 2, name + ": ") == 0
                  ? failure.substr(name.size() + 2)
                  : failure;
  }
  return error;
}

bool StandardOutputIsTheFile(const std::string& name) {
  BY_HANDLE_FILE_INFORMATION out, info;
  if (!DiskIdentity(GetStdHandle(STD_OUTPUT_HANDLE), &out)) return false;
  HANDLE file = CreateFileW(Wide(host::Utf8ToUtf16(name)), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  const bool same = DiskIdentity(file, &info) && SameFile(out, info);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return same;
}

bool StandardOutputIsStandardInput() {
  BY_HANDLE_FILE_INFORMATION out, in;
  return DiskIdentity(GetStdHandle(STD_OUTPUT_HANDLE), &out) &&
         DiskIdentity(GetStdHandle(STD_INPUT_HANDLE), &in) && SameFile(out, in);
}

std::string LastReason() { return g_reason; }
uint16_t LastFailedHandle() { return g_failed_handle; }

// Each line ended as Windows ends lines.
void WriteStandardError(const std::string& lines) {
  std::string text;
  for (const char c : lines) {
    if (c == '\n') text += '\r';
    text += c;
  }
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode;
  if (GetConsoleMode(err, &mode)) {
    const std::u16string wide = host::Utf8ToUtf16(text);
    DWORD written;
    WriteConsoleW(err, Wide(wide), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  DWORD written;
  WriteFile(err, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

bool StandardErrorIsTerminal() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

// Windows' console ends the line itself at Ctrl-C.
void NoteProgressLine(bool) {}

uint64_t MonotonicMilliseconds() { return GetTickCount64(); }

void InstallInterruptCleanup() { SetConsoleCtrlHandler(OnControl, TRUE); }

}  // namespace batch_host

// ---- The DOS calls of pc.h that the run time makes ------------------------

uint16_t DosOpen(const uint8_t* name, uint8_t length, uint16_t* handle) {
  std::string reason;
  return batch_host::OpenInput(std::string(reinterpret_cast<const char*>(name), length), handle,
                               &reason);
}

// The program's outputs are made by host::FileReplacement and handed in: it
// creates no file by a DOS name.
uint16_t DosCreate(const uint8_t*, uint8_t, uint16_t* handle) {
  *handle = 0;
  return kDosAccessDenied;
}

// The end of a pipe whose writer has gone is the end of the input.
uint16_t DosRead(uint16_t handle, uint8_t* buffer, uint32_t count, uint32_t* got) {
  *got = 0;
  const batch_host::Handle* h = batch_host::Lookup(handle);
  if (h == nullptr) return batch_host::Fail(ERROR_INVALID_HANDLE);
  batch_host::g_failed_handle = handle;
  DWORD n = 0;
  if (!ReadFile(h->file, buffer, count, &n, nullptr)) {
    const DWORD code = GetLastError();
    if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;
    return batch_host::Fail(code);
  }
  *got = n;
  return 0;
}

// A write that Windows takes only in part is a full disk.
uint16_t DosWrite(uint16_t handle, const uint8_t* buffer, uint32_t count, uint32_t* written) {
  *written = 0;
  const batch_host::Handle* h = batch_host::Lookup(handle);
  if (h == nullptr) return batch_host::Fail(ERROR_INVALID_HANDLE);
  batch_host::g_failed_handle = handle;
  DWORD n = 0;
  if (!WriteFile(h->file, buffer, count, &n, nullptr)) return batch_host::Fail(GetLastError());
  *written = n;
  if (n < count) return batch_host::Fail(ERROR_DISK_FULL);
  return 0;
}

uint16_t DosClose(uint16_t handle) {
  batch_host::Handle* h = batch_host::Lookup(handle);
  if (h == nullptr) return batch_host::Fail(ERROR_INVALID_HANDLE);
  batch_host::g_failed_handle = handle;
  const batch_host::Handle closing = *h;
  *h = batch_host::Handle();
  if (closing.owned && !CloseHandle(closing.file)) return batch_host::Fail(GetLastError());
  return 0;
}

void DosWriteStdout(const uint8_t* text, uint16_t length) {
  DWORD written;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, length, &written, nullptr);
}

void DosTellNotice(const uint8_t* text, uint16_t length) {
  batch_host::WriteStandardError(std::string(reinterpret_cast<const char*>(text), length) + "\n");
}

void DosTakeOverInterrupts() {}
void DosRestoreInterrupts() {}
void KbdRestoreBreak() {}
uint16_t DosCloseConsole() { return 0; }
void DosExplainLastError() {}
void DosExit(uint8_t code) { ExitProcess(code); }
