// CONPROBE.EXE, a Windows test program: runs a command in its own console
// and writes what the console's state was before and after it, so that a
// test sees whether the command left the console as it found it.
//   conprobe REPORT COMMAND...
// First it puts the console in a state of its own (not a default one, so
// that a command that puts back defaults is seen): line input with echo, a
// half-height cursor, yellow on blue.  The report holds two lines, "before"
// and "after", each with the input mode, the output mode, the cursor's size
// and visibility and the text attribute, in hex; the exit code is the
// command's.
#include <stdio.h>
#include <windows.h>

#include <string>

namespace {

std::wstring State(HANDLE in, HANDLE out) {
  DWORD in_mode = 0, out_mode = 0;
  CONSOLE_CURSOR_INFO cursor = {};
  CONSOLE_SCREEN_BUFFER_INFO info = {};
  GetConsoleMode(in, &in_mode);
  GetConsoleMode(out, &out_mode);
  GetConsoleCursorInfo(out, &cursor);
  GetConsoleScreenBufferInfo(out, &info);
  wchar_t text[128];
  swprintf(text, 128, L"in %lx out %lx cursor %lu %d attr %x", in_mode, out_mode, cursor.dwSize,
           cursor.bVisible ? 1 : 0, info.wAttributes);
  return text;
}

// The probe itself lives through Ctrl-C and Ctrl-Break, which reach every
// program of the console; the command has its own handling (this handler
// is not inherited).
BOOL WINAPI KeepRunning(DWORD) { return TRUE; }

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 120;
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  SetConsoleCtrlHandler(KeepRunning, TRUE);
  SetConsoleMode(in, ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
  SetConsoleMode(out, ENABLE_PROCESSED_OUTPUT);
  const CONSOLE_CURSOR_INFO half = {50, TRUE};
  SetConsoleCursorInfo(out, &half);
  SetConsoleTextAttribute(out, 0x1E);
  const std::wstring before = State(in, out);

  std::wstring command;
  for (int i = 2; i < argc; i++) {
    if (i > 2) command += L' ';
    command += L'"';
    command += argv[i];
    command += L'"';
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return 121;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 122;
  GetExitCodeProcess(process.hProcess, &code);
  const std::wstring after = State(in, out);

  FILE* report = _wfopen(argv[1], L"w");
  if (report == nullptr) return 123;
  fwprintf(report, L"before %ls\nafter %ls\n", before.c_str(), after.c_str());
  fclose(report);
  return static_cast<int>(code);
}
