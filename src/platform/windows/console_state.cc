#include "platform/windows/console_state.h"

#include <stdlib.h>

#include <atomic>

namespace host {
namespace {

struct Saved {
  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE out = INVALID_HANDLE_VALUE;
  DWORD in_mode = 0;
  DWORD out_mode = 0;
  CONSOLE_CURSOR_INFO cursor = {25, TRUE};
  WORD attribute = 0x07;
  bool have_in = false;
  bool have_out = false;
};

Saved saved;
// Set once there is something to put back; taken by the one restore that
// does it.
std::atomic<bool> armed{false};
bool exit_hook_registered = false;

void RestoreAtExit() { RestoreConsoleState(); }

// Keys one at a time, no echo, Ctrl-C and Ctrl-Break to the control handler.
// ENABLE_EXTENDED_FLAGS is left out, so quick edit stays as the user set it.
constexpr DWORD kInputMode = ENABLE_PROCESSED_INPUT;
// Line ends and the bell acted on, wrapping at the last column as the PC's
// teletype output does.
constexpr DWORD kOutputMode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;

}  // namespace

void SaveConsoleState(HANDLE in, HANDLE out, bool* in_console, bool* out_console) {
  saved.in = in;
  saved.out = out;
  saved.have_in = in != INVALID_HANDLE_VALUE && in != nullptr && GetConsoleMode(in, &saved.in_mode);
  saved.have_out =
      out != INVALID_HANDLE_VALUE && out != nullptr && GetConsoleMode(out, &saved.out_mode);
  if (saved.have_out) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(out, &info)) saved.attribute = info.wAttributes;
    if (!GetConsoleCursorInfo(out, &saved.cursor)) saved.cursor = {25, TRUE};
  }
  *in_console = saved.have_in;
  *out_console = saved.have_out;
  if (!saved.have_in && !saved.have_out) return;
  armed = true;
  if (!exit_hook_registered) {
    exit_hook_registered = true;
    atexit(RestoreAtExit);
  }
  if (saved.have_in) SetConsoleMode(in, kInputMode);
  if (saved.have_out) SetConsoleMode(out, kOutputMode);
}

WORD SavedTextAttribute() { return saved.attribute; }

DWORD SavedCursorSize() { return saved.cursor.dwSize; }

void RestoreConsoleState() {
  if (!armed.exchange(false)) return;
  if (saved.have_in) SetConsoleMode(saved.in, saved.in_mode);
  if (saved.have_out) {
    SetConsoleMode(saved.out, saved.out_mode);
    SetConsoleCursorInfo(saved.out, &saved.cursor);
    SetConsoleTextAttribute(saved.out, saved.attribute);
  }
}

}  // namespace host
