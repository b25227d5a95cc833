// The PC's services in a Windows console: the parts of the hosted PC
// (pc_hosted.h) made of the console, the keyboard and the process.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/hosted/command_tail.h"
#include "platform/hosted/dos_files.h"
#include "platform/hosted/host_errors.h"
#include "platform/hosted/pc_hosted.h"
#include "platform/hosted/redirected_keys.h"
#include "platform/hosted/text_screen.h"
#include "platform/pc.h"
#include "platform/run_end.h"
#include "platform/windows/break_handler.h"
#include "platform/windows/console_keyboard.h"
#include "platform/windows/console_screen.h"
#include "platform/windows/console_state.h"
#include "platform/windows/host.h"
#include "platform/windows/wide_text.h"

namespace host {
namespace {

struct Machine {
  std::unique_ptr<TextScreen> screen;
  // The console that shows the screen; null when there is none.
  std::unique_ptr<ConsoleScreen> console;
  // Whether the screen's rows go to standard output as text at the end.
  bool transcript = true;
  std::unique_ptr<ConsoleKeyboard> keyboard;  // null when standard input is no console
  std::unique_ptr<RedirectedKeys> piped;
  std::string tail;
};

Machine machine;

void RefreshDuringWork() {
  if (machine.console) machine.console->RefreshIfDue();
}

// The arguments as UTF-8, the form in which the POSIX program gets them, so
// that both make the same command tail of them.
std::string TailOf(int argc, const wchar_t* const* argv) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; i++) {
    args.push_back(Utf16ToUtf8(reinterpret_cast<const char16_t*>(argv[i])));
  }
  std::vector<const char*> pointers;
  for (const std::string& a : args) pointers.push_back(a.c_str());
  return CommandTail(argc, pointers.data());
}

// How the keys of a standard input that is no console are read: a pipe
// whose writer has gone and the end of a file end them; any other failure
// ends the program with its DOS error number.
RedirectedKeys::ReadFunction ReadPipedKeys(HANDLE in) {
  return [in](uint8_t* buffer, size_t size) {
    using Result = RedirectedKeys::Read::Result;
    RedirectedKeys::Read r;
    DWORD count = 0;
    if (ReadFile(in, buffer, static_cast<DWORD>(size), &count, nullptr)) {
      r.result = count > 0 ? Result::kBytes : Result::kEnd;
      r.count = count;
      return r;
    }
    const DWORD code = GetLastError();
    if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) {
      r.result = Result::kEnd;
    } else {
      r.result = Result::kFailed;
      r.error = DosErrorOfHostCode(code);
      r.reason = HostReason(code);
    }
    return r;
  };
}

}  // namespace

void HostStart(int argc, const wchar_t* const* argv) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode;
  const bool out_is_console = GetConsoleMode(out, &mode) != FALSE;
  // Keys typed at the console with standard output elsewhere (lindra > log):
  // the screen is shown on the console all the same, and the transcript
  // goes to standard output at the end.
  HANDLE screen_out = out;
  if (!out_is_console && GetConsoleMode(in, &mode)) {
    screen_out =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  }
  bool in_console, screen_console;
  SaveConsoleState(in, screen_out, &in_console, &screen_console);
  InstallBreakHandler();
  ConsoleScreen::Geometry geometry;
  screen_console = screen_console && ConsoleScreen::Measure(screen_out, &geometry);
  if (!screen_console) geometry = ConsoleScreen::Geometry();
  machine.screen = std::make_unique<TextScreen>(geometry.cols, geometry.rows);
  machine.transcript = !out_is_console;
  if (machine.transcript) machine.screen->KeepHistory();
  if (screen_console) {
    machine.console =
        std::make_unique<ConsoleScreen>(*machine.screen, screen_out, geometry, ColourWanted(),
                                        SavedTextAttribute(), SavedCursorSize());
    // What the console shows stays as it is; only the transcript's screen
    // starts blank, so that it holds nothing but the program's rows.
    if (machine.transcript) {
      machine.console->TakeAsBlank();
    } else {
      machine.console->LoadCells();
    }
    machine.screen->SetCursor(geometry.cursor_col, geometry.cursor_row);
  } else {
    machine.screen->SetCursor(0, geometry.rows - 1);
  }
  if (in_console) {
    machine.keyboard = std::make_unique<ConsoleKeyboard>(in);
  } else {
    machine.piped = std::make_unique<RedirectedKeys>(ReadPipedKeys(in));
  }
  machine.tail = TailOf(argc, argv);
  SetFileActivityHook(RefreshDuringWork);
  UseHostedParts({machine.screen.get(), machine.console.get(), "the console", machine.transcript,
                  machine.tail});
}

}  // namespace host

using host::machine;

// ---- Keyboard -------------------------------------------------------------

namespace {

// Piped keys that cannot be taken (a line that cannot be typed as it
// stands, an input that cannot be read) end the program before any of
// their keys acts, so that no file is created or emptied: as every run
// ends, with the reason on standard error.
[[noreturn]] void EndOnKeys() {
  const std::string reason = machine.piped->Message();
  platform::EndRunRefusing(machine.piped->ExitCode(), reason.data(),
                           static_cast<uint16_t>(reason.size()));
}

}  // namespace

uint16_t KbdRead() {
  VidShow();
  uint16_t key = 0;
  if (!machine.piped) return machine.keyboard->Read(&key) ? key : 0;
  for (;;) {
    if (host::BreakHit()) return 0;
    switch (machine.piped->Next(&key)) {
      case host::RedirectedKeys::Got::kKey:
        return key;
      case host::RedirectedKeys::Got::kInterrupted:
        break;
      case host::RedirectedKeys::Got::kRefused:
      case host::RedirectedKeys::Got::kFailed:
        EndOnKeys();
    }
  }
}

bool KbdBreakHit() { return host::BreakHit(); }
void KbdClearBreak() { host::ClearBreak(); }

void KbdFlush() {
  if (machine.keyboard) machine.keyboard->Flush();
}

void KbdTakeOverBreak() {}  // the control handler is in place from the start
void KbdRestoreBreak() {}
bool KbdTyped() { return machine.keyboard != nullptr; }

// ---- DOS ------------------------------------------------------------------

void DosTakeOverInterrupts() {}  // the control handler is in place from the start

void DosRestoreInterrupts() { host::RestoreConsoleState(); }

// ExitProcess ends the file services' writers where they stand: they
// finish first.
void DosExit(uint8_t code) {
  host::FileFinishWrites();
  host::RestoreConsoleState();
  ExitProcess(code);
}
