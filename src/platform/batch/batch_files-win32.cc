/*
 * The Windows side of the batch program's files: names and arguments cross between UTF-8 and
 * UTF-16 here, and descriptors are Windows handles carried in an intptr_t. Reads, writes and
 * closes return 0 or the Windows error code, which the callers turn into a DOS error. Questions
 * about size and identity are answered from disk files only, so pipes and consoles count as size 0
 * and as the same as nothing. Interrupts are met by a console handler that removes the pending
 * temporary file.
 */
#include <windows.h>

#include "platform/batch/batch_files.h"
#include "platform/hosted/replace_file.h"
#include "platform/windows/wide_text.h"

namespace batch_host {
namespace {

// The pointer is good only while s lives and is unchanged. A temporary passed in lasts until the
// end of the full expression, which covers the call that uses it.
const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// A file on a disk: its volume and index.
bool DiskIdentity(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) {
  // GetStdHandle can give null as well as INVALID_HANDLE_VALUE, so both are turned away first.
  // info is filled only when this returns true.
  return file != INVALID_HANDLE_VALUE && file != nullptr && GetFileType(file) == FILE_TYPE_DISK &&
         GetFileInformationByHandle(file, info);
}

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  // The index is one 64-bit number in two halves and identifies a file only within its volume, so
  // all three fields must agree.
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// A handle that only reads the attributes of what name reaches.
HANDLE LookAt(const std::string& name) {
  // Sharing everything lets this open succeed beside other users of the file, and the backup flag
  // is what lets CreateFileW open a folder. The caller closes the handle.
  return CreateFileW(Wide(host::Utf8ToUtf16(name)), FILE_READ_ATTRIBUTES,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

uint64_t SizeOf(HANDLE file) {
  LARGE_INTEGER size;
  if (file == INVALID_HANDLE_VALUE || GetFileType(file) != FILE_TYPE_DISK ||
      !GetFileSizeEx(file, &size)) {
    return 0;
  }
  return static_cast<uint64_t>(size.QuadPart);
}

// Windows calls this on a thread of its own, while the main thread may still be running.
BOOL WINAPI OnControl(DWORD) {
  host::RemovePendingTemporary();
  return FALSE;  // and the default handler ends the program as Ctrl-C does
}

}  // namespace

const uint32_t kBadDescriptorCode = ERROR_INVALID_HANDLE;
const uint32_t kDiskFullCode = ERROR_DISK_FULL;

std::vector<std::string> Arguments(int argc, const void* argv) {
  const wchar_t* const* words = static_cast<const wchar_t* const*>(argv);
  std::vector<std::string> args;
  // Starts at 1 to leave out the program's name.
  for (int i = 1; i < argc; i++) {
    args.push_back(host::Utf16ToUtf8(reinterpret_cast<const char16_t*>(words[i])));
  }
  return args;
}

// A stream that Windows does not give is no handle: its reads and writes
// fail.
void TakeStandardStreams() {}

intptr_t StandardInput() { return reinterpret_cast<intptr_t>(GetStdHandle(STD_INPUT_HANDLE)); }
intptr_t StandardOutput() { return reinterpret_cast<intptr_t>(GetStdHandle(STD_OUTPUT_HANDLE)); }

uint64_t SizeOfFile(const std::string& name) {
  HANDLE file = LookAt(name);
  const uint64_t size = SizeOf(file);
  // Only the handle opened here is closed; SizeOf leaves its argument open, as SizeOfStandardInput
  // needs.
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return size;
}

uint64_t SizeOfStandardInput() { return SizeOf(GetStdHandle(STD_INPUT_HANDLE)); }

bool StandardOutputIsTheFile(const std::string& name) {
  BY_HANDLE_FILE_INFORMATION out, info;
  // Asked first, so that name is not opened at all when standard output is a console or a pipe.
  if (!DiskIdentity(GetStdHandle(STD_OUTPUT_HANDLE), &out)) return false;
  HANDLE file = LookAt(name);
  const bool same = DiskIdentity(file, &info) && SameFile(out, info);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return same;
}

bool StandardOutputIsStandardInput() {
  BY_HANDLE_FILE_INFORMATION out, in;
  return DiskIdentity(GetStdHandle(STD_OUTPUT_HANDLE), &out) &&
         DiskIdentity(GetStdHandle(STD_INPUT_HANDLE), &in) && SameFile(out, in);
}

// The end of a pipe whose writer has gone is the end of the input.
uint32_t ReadDescriptor(intptr_t descriptor, uint8_t* buffer, uint32_t count, uint32_t* got) {
  DWORD n = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(descriptor), buffer, count, &n, nullptr)) {
    const DWORD code = GetLastError();
    // For these two codes *got is not written. DosRead sets it to 0 beforehand, and 0 bytes with
    // no error is the end of the input.
    return code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF ? 0 : code;
  }
  *got = n;
  return 0;
}

uint32_t WriteDescriptor(intptr_t descriptor, const uint8_t* buffer, uint32_t count,
                         uint32_t* written) {
  // Success may still mean fewer bytes than count, so callers must look at *written and go on from
  // there.
  DWORD n = 0;
  if (!WriteFile(reinterpret_cast<HANDLE>(descriptor), buffer, count, &n, nullptr)) {
    return GetLastError();
  }
  *written = n;
  return 0;
}

uint32_t CloseDescriptor(intptr_t descriptor) {
  return CloseHandle(reinterpret_cast<HANDLE>(descriptor)) ? 0 : GetLastError();
}

void WriteStandardError(std::string_view text) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode, written;
  // GetConsoleMode succeeds only on a console, which takes UTF-16; a file or pipe gets the UTF-8
  // bytes unchanged.
  if (GetConsoleMode(err, &mode)) {
    const std::u16string wide = host::Utf8ToUtf16(text);
    WriteConsoleW(err, Wide(wide), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  WriteFile(err, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

bool StandardErrorIsTerminal() {
  DWORD mode;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

bool StandardOutputIsTerminal() {
  DWORD mode;
  // A missing or redirected output makes the call fail, which reads as no terminal.
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

// A line wraps at the width of the console's buffer.
unsigned StandardErrorColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  // dwSize.X is signed, and a negative width would become a huge unsigned one. 0 stands for an
  // unknown width.
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) || info.dwSize.X < 0) {
    return 0;
  }
  return static_cast<unsigned>(info.dwSize.X);
}

// The console ends the line itself at Ctrl-C.
void NoteProgressLine(bool) {}

// Counts from the system's start, so only differences between two calls mean anything.
uint64_t MonotonicMilliseconds() { return GetTickCount64(); }

void InstallInterruptCleanup() { SetConsoleCtrlHandler(OnControl, TRUE); }

}  // namespace batch_host
