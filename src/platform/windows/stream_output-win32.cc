/*
 * Sends bytes to the process's standard handles. Standard output and redirected standard error
 * share one loop that repeats WriteFile until everything is taken. WriteStdout returns the Windows
 * error code, 0 for success, while WriteStderrLine drops its errors.
 */
#include <windows.h>

#include <string>

#include "platform/hosted/stream_output.h"
#include "platform/windows/wide_text.h"

namespace host {
namespace {

bool WriteAll(HANDLE to, const char* bytes, size_t length, DWORD* error) {
  while (length > 0) {
    DWORD moved = 0;
    const DWORD chunk = length > 0x10000 ? 0x10000 : static_cast<DWORD>(length);
    if (!WriteFile(to, bytes, chunk, &moved, nullptr)) {
      const DWORD code = GetLastError();
      // A reader that closed its end of the pipe counts as success, so *error keeps the 0 that
      // WriteStdout put there.
      if (code == ERROR_BROKEN_PIPE || code == ERROR_NO_DATA) return true;
      *error = code;
      return false;
    }
    // A successful write that moves nothing could otherwise repeat this loop forever.
    if (moved == 0) {
      *error = ERROR_DISK_FULL;
      return false;
    }
    bytes += moved;
    length -= moved;
  }
  return true;
}

}  // namespace

uint32_t WriteStdout(std::string_view bytes) {
  DWORD error = 0;
  WriteAll(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), bytes.size(), &error);
  return error;
}

void WriteStderrLine(std::string_view utf8) {
  HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (err == INVALID_HANDLE_VALUE || err == nullptr) return;
  std::string line;
  line.reserve(utf8.size() + 2);
  for (const char c : utf8) {
    if (c == '\n') line += '\r';
    line += c;
  }
  line += "\r\n";
  DWORD mode, ignored;
  // GetConsoleMode fails for a file or a pipe, which then gets the UTF-8 bytes below.
  if (GetConsoleMode(err, &mode)) {
    const std::u16string wide = Utf8ToUtf16(line);
    WriteConsoleW(err, wide.data(), static_cast<DWORD>(wide.size()), &ignored, nullptr);
    return;
  }
  WriteAll(err, line.data(), line.size(), &ignored);
}

}  // namespace host
