#include <windows.h>

#include "platform/batch/batch_process.h"
#include "platform/hosted/replace_file.h"
#include "platform/windows/wide_text.h"

namespace batch_host {
namespace {

const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

// A handle that only reads the attributes of what name reaches.
HANDLE LookAt(const std::string& name) {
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

// A stream that Windows does not give is no handle: its reads and writes
// fail.
void TakeStandardStreams() {}

uint64_t SizeOfFile(const std::string& name) {
  HANDLE file = LookAt(name);
  const uint64_t size = SizeOf(file);
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  return size;
}

uint64_t SizeOfStandardInput() { return SizeOf(GetStdHandle(STD_INPUT_HANDLE)); }

void WriteStandardError(std::string_view text) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode, written;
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
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

// A line wraps at the width of the console's buffer.
unsigned StandardErrorColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info) || info.dwSize.X < 0) {
    return 0;
  }
  return static_cast<unsigned>(info.dwSize.X);
}

// The console ends the line itself at Ctrl-C.
void NoteProgressLine(bool) {}

uint64_t MonotonicMilliseconds() { return GetTickCount64(); }

void InstallInterruptCleanup() { SetConsoleCtrlHandler(OnControl, TRUE); }

}  // namespace batch_host
