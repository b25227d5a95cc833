// The PC's services over the Windows host's pieces: the text screen and the
// console that shows it, the keyboard, the file handles and the process.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/hosted/command_tail.h"
#include "platform/hosted/redirected_keys.h"
#include "platform/hosted/text_screen.h"
#include "platform/hosted/transcript.h"
#include "platform/pc.h"
#include "platform/windows/break_handler.h"
#include "platform/windows/console_keyboard.h"
#include "platform/windows/console_screen.h"
#include "platform/windows/console_state.h"
#include "platform/windows/dos_errors.h"
#include "platform/windows/dos_files.h"
#include "platform/windows/host.h"
#include "platform/windows/std_streams.h"
#include "platform/windows/wide_text.h"

namespace host {
namespace {

// The first console output that could not be written: the DOS number, and
// the line that tells it.
struct LostOutput {
  uint16_t error = 0;
  std::u16string reason;
  bool told = false;
};

struct Machine {
  std::unique_ptr<TextScreen> screen;
  // The console that shows the screen; null when there is none.
  std::unique_ptr<ConsoleScreen> console;
  // Whether the screen's rows go to standard output as text at the end.
  bool transcript = true;
  std::unique_ptr<ConsoleKeyboard> keyboard;  // null when standard input is no console
  std::unique_ptr<RedirectedKeys> piped;
  std::string tail;
  bool console_closed = false;
  LostOutput lost;
  std::u16string told_file_failure;
};

Machine machine;

void NoteLostOutput(DWORD code, const char16_t* name) {
  if (code == 0 || machine.lost.error != 0) return;
  machine.lost.error = DosErrorFromWindows(code);
  machine.lost.reason = std::u16string(name) + u": " + WindowsReason(code);
}

void RefreshDuringWork() {
  if (machine.console) machine.console->RefreshIfDue();
}

bool ColourWanted() {
  const char* no_colour = getenv("NO_COLOR");
  return no_colour == nullptr || no_colour[0] == '\0';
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
      r.error = DosErrorFromWindows(code);
      r.reason = Utf16ToUtf8(WindowsReason(code));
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
}

}  // namespace host

using host::machine;

// ---- Video ----------------------------------------------------------------

uint8_t VidMode() { return machine.screen->mode(); }
void VidSelectPage(uint8_t) {}  // the console shows a single page
uint8_t VidColumnsByte() { return static_cast<uint8_t>(machine.screen->cols()); }
uint8_t VidRows() { return static_cast<uint8_t>(machine.screen->rows()); }

void VidStoreCell(uint16_t segment, uint16_t offset, uint8_t ch, uint8_t attr) {
  if (IsTextSegment(segment)) machine.screen->StoreCell(offset, ch, attr);
}

uint16_t VidLoadCell(uint16_t segment, uint16_t offset) {
  return IsTextSegment(segment) ? machine.screen->LoadCell(offset) : kBlankCell;
}

void VidSetCursor(uint8_t col, uint8_t row) { machine.screen->SetCursor(col, row); }

void VidGetCursor(uint8_t* col, uint8_t* row) {
  *col = static_cast<uint8_t>(machine.screen->cursor_col());
  *row = static_cast<uint8_t>(machine.screen->cursor_row());
}

void VidGetCursorShape(uint8_t* start, uint8_t* end) { machine.screen->GetCursorShape(start, end); }

void VidSetCursorShape(uint8_t start, uint8_t end) { machine.screen->SetCursorShape(start, end); }

void VidScrollUp(uint8_t attr) {
  if (machine.console) {
    machine.console->ScrollUp(attr);
  } else {
    machine.screen->ScrollUp(attr);
  }
}

void VidClear(uint8_t attr) {
  if (machine.console) {
    machine.console->Clear(attr);
  } else {
    machine.screen->Clear(attr);
  }
}

void VidBeep() {
  if (machine.console) machine.console->Beep();
}

uint16_t VidShow() {
  if (!machine.console) return 0;
  machine.console->Refresh();
  host::NoteLostOutput(machine.console->failure(), u"the console");
  return machine.lost.error;
}

// ---- Keyboard -------------------------------------------------------------

namespace {

// Piped keys that cannot be taken (a line that cannot be typed as it
// stands, an input that cannot be read) end the program before any of
// their keys acts, so that no file is created or emptied: the console
// closed as at every end, one line on standard error.
[[noreturn]] void EndOnKeys() {
  if (DosCloseConsole() != 0) DosExplainLastError();
  DosRestoreInterrupts();
  host::TellOnStderr(host::Utf8ToUtf16(machine.piped->Message()));
  DosExit(machine.piped->ExitCode());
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

// ---- DOS ------------------------------------------------------------------

uint8_t DosCommandTail(uint8_t* tail) {
  size_t n = std::min<size_t>(machine.tail.size(), kDosTailMax);
  std::copy_n(machine.tail.data(), n, tail);
  return static_cast<uint8_t>(n);
}

uint16_t DosOpen(const uint8_t* name, uint8_t length, uint16_t* handle) {
  return host::FileOpen(host::Cp437NameToUtf16(name, length), handle);
}

uint16_t DosCreate(const uint8_t* name, uint8_t length, uint16_t* handle) {
  return host::FileCreate(host::Cp437NameToUtf16(name, length), handle);
}

uint16_t DosRead(uint16_t handle, uint8_t* buffer, uint32_t count, uint32_t* got) {
  return host::FileRead(handle, buffer, count, got);
}

uint16_t DosWrite(uint16_t handle, const uint8_t* buffer, uint32_t count, uint32_t* written) {
  return host::FileWrite(handle, buffer, count, written);
}

uint16_t DosClose(uint16_t handle) { return host::FileClose(handle); }

void DosWriteStdout(const uint8_t* text, uint16_t length) {
  DWORD ignored;
  host::WriteStdout(std::string_view(reinterpret_cast<const char*>(text), length), &ignored);
}

void DosTellNotice(const uint8_t* text, uint16_t length) {
  host::WriteStderrLine(std::string_view(reinterpret_cast<const char*>(text), length));
}

void DosTakeOverInterrupts() {}  // the control handler is in place from the start

void DosRestoreInterrupts() { host::RestoreConsoleState(); }

uint16_t DosCloseConsole() {
  if (machine.console_closed) return machine.lost.error;
  machine.console_closed = true;
  if (machine.console) VidShow();
  DWORD error;
  if (machine.transcript && machine.screen &&
      !host::WriteStdout(host::Transcript(*machine.screen), &error)) {
    host::NoteLostOutput(error, u"standard output");
  }
  return machine.lost.error;
}

void DosExplainLastError() {
  const std::u16string reason = host::LastFileFailure();
  if (!reason.empty() && reason != machine.told_file_failure) {
    host::TellOnStderr(reason);
    machine.told_file_failure = reason;
  }
  if (machine.lost.error != 0 && !machine.lost.told) {
    host::TellOnStderr(machine.lost.reason);
    machine.lost.told = true;
  }
}

void DosExit(uint8_t code) {
  host::RestoreConsoleState();
  ExitProcess(code);
}
