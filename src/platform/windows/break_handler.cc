#include "platform/windows/break_handler.h"

#include <atomic>

#include "platform/windows/console_state.h"

namespace host {
namespace {

constexpr UINT kBreakExitCode = 255;

std::atomic<bool> break_hit{false};
HANDLE break_event = nullptr;

// Runs on a thread of its own that Windows starts for each event.
BOOL WINAPI OnControl(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      if (!break_hit.exchange(true)) {
        SetEvent(break_event);
        return TRUE;
      }
      break;  // the second one: the program did not get to the first
    default:
      break;  // the window closes, the user logs off, Windows shuts down
  }
  RestoreConsoleState();
  ExitProcess(kBreakExitCode);
}

}  // namespace

void InstallBreakHandler() {
  // Manual reset: the event stays signalled until the flag is cleared.
  break_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // A program started in a new process group has Ctrl-C turned off; the
  // user's Ctrl-C must still reach this one.
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(OnControl, TRUE);
}

bool BreakHit() { return break_hit; }

void ClearBreak() {
  break_hit = false;
  if (break_event != nullptr) ResetEvent(break_event);
}

HANDLE BreakEvent() { return break_event; }

}  // namespace host
