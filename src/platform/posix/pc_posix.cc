// The PC's services on a POSIX terminal: the parts of the hosted PC
// (pc_hosted.h) made of the terminal, the keyboard and the process.
#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>

#include "platform/hosted/command_tail.h"
#include "platform/hosted/dos_files.h"
#include "platform/hosted/pc_hosted.h"
#include "platform/hosted/redirected_keys.h"
#include "platform/hosted/text_screen.h"
#include "platform/pc.h"
#include "platform/posix/controlling_terminal.h"
#include "platform/posix/display.h"
#include "platform/posix/dos_errors.h"
#include "platform/posix/host.h"
#include "platform/posix/signals.h"
#include "platform/posix/standard_streams.h"
#include "platform/posix/teletype.h"
#include "platform/posix/terminal.h"
#include "platform/posix/terminal_keys.h"
#include "platform/run_end.h"

namespace host {
namespace {

constexpr int kMaxColumns = 80;
constexpr int kMaxRows = 255;
constexpr int kPositionTimeoutMs = 200;

struct Machine {
  std::unique_ptr<TextScreen> screen;
  // What the person at the terminal watches; null when there is nobody.
  std::unique_ptr<Monitor> monitor;
  const char* monitor_name = "standard output";
  int tty = -1;             // the controlling terminal, when the screen is shown there
  int monitor_fd = -1;      // where the monitor writes
  bool keys_typed = false;  // whether standard input is a terminal
  int first_row = 0;        // the terminal's row of the screen's row 0
  bool typed = false;       // a person types the keys: a terminal, or a test's (KbdTyped)
  // Whether the screen's rows go to standard output as text at the end.
  bool transcript = true;
  std::unique_ptr<KeySource> keys;
  TerminalKeys* terminal_keys = nullptr;  // the keys, when they are typed at the terminal
  std::string tail;
};

Machine machine;

void RefreshDuringWork() {
  ActOnResume();
  if (machine.monitor) machine.monitor->RefreshIfDue();
}

// A terminal that says it cannot take escape sequences gets none.
bool TerminalIsDumb() {
  const char* term = getenv("TERM");
  return term != nullptr && strcmp(term, "dumb") == 0;
}

// Where the screen is shown: standard output when it is a terminal, else
// the controlling terminal when the keys are typed there (lindra > file).
// -1 when nobody watches.
int ChooseMonitorTerminal(bool in_tty, bool out_tty) {
  if (out_tty) return STDOUT_FILENO;
  if (!in_tty) return -1;
  machine.tty = OpenControllingTerminal();
  if (machine.tty < 0) return -1;
  machine.monitor_name = "/dev/tty";
  return machine.tty;
}

// Where the shell left the cursor on the terminal at fd.  The answer comes
// back as typed input: through the keyboard when the keys come from that
// terminal, else through the controlling terminal when fd is that one (keys
// piped to a run at a prompt).  The bottom row when the terminal does not
// say.
bool AskCursor(int fd, bool in_tty, int* col, int* row) {
  bool found = false;
  if (in_tty) {
    // Shown on the controlling terminal, the screen gets its answer on the
    // keyboard only when that is the controlling terminal too.
    found = (fd == STDOUT_FILENO || IsControllingTerminal(STDIN_FILENO)) &&
            machine.terminal_keys->QueryCursorPosition(fd, kPositionTimeoutMs, col, row);
  } else if (IsControllingTerminal(fd)) {
    const int tty = OpenControllingTerminal();
    if (tty >= 0) {
      found = QueryCursorThrough(tty, kPositionTimeoutMs, col, row);
      close(tty);
    }
  }
  return found;
}

// After a stop the shell has had the terminal: what the program showed is
// drawn again, the cursor hidden again if it was.  The shell wrote below
// the form meanwhile; once it reached the bottom row the terminal may have
// scrolled, and the rows above the form no longer show what they did.
void RedrawAfterStop() {
  if (!machine.monitor) return;
  int col = 0, row = 0;
  const bool asked = AskCursor(machine.monitor_fd, machine.keys_typed, &col, &row);
  const int bottom = machine.first_row + machine.screen->rows() - 1;
  machine.monitor->Redraw(!asked || row >= bottom);
}

void PlaceCursor(int fd, bool in_tty, int first_row) {
  const int cols = machine.screen->cols(), rows = machine.screen->rows();
  int col = 0, row = rows - 1;
  // The queries set col and row only when the terminal answered.
  if (AskCursor(fd, in_tty, &col, &row)) {
    col = std::clamp(col, 0, cols - 1);
    row = std::clamp(row - first_row, 0, rows - 1);
  }
  machine.screen->SetCursor(col, row);
}

// Redirected keys that cannot be taken (a line that cannot be typed as it
// stands, an input that cannot be read) end the program before any of
// their keys acts, so that no file is created or emptied: as every run
// ends, with the reason on standard error.
[[noreturn]] void EndOnKeys(const std::string& message, uint8_t exit_code) {
  platform::EndRunRefusing(exit_code, message.data(), static_cast<uint16_t>(message.size()));
}

// The keys of a standard input that is no terminal.
class RedirectedInput : public KeySource {
 public:
  uint16_t Read() override {
    for (;;) {
      ActOnResume();
      if (BreakHit()) return 0;
      uint16_t key;
      switch (keys_.Next(&key)) {
        case RedirectedKeys::Got::kKey:
          return key;
        case RedirectedKeys::Got::kInterrupted:
          break;
        case RedirectedKeys::Got::kRefused:
        case RedirectedKeys::Got::kFailed:
          EndOnKeys(keys_.Message(), keys_.ExitCode());
      }
    }
  }
  void Flush() override {}  // a redirected input holds no keys typed ahead of time

 private:
  static RedirectedKeys::Read ReadStandardInput(uint8_t* buffer, size_t size) {
    using Result = RedirectedKeys::Read::Result;
    RedirectedKeys::Read r;
    if (WaitForInput(STDIN_FILENO, -1, true) == InputWait::kInterrupted) {
      r.result = Result::kInterrupted;
      return r;
    }
    const ssize_t got = read(STDIN_FILENO, buffer, size);
    if (got > 0) {
      r.result = Result::kBytes;
      r.count = static_cast<size_t>(got);
    } else if (got == 0) {
      r.result = Result::kEnd;
    } else if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) {
      r.result = Result::kInterrupted;
    } else {
      // Not the end of the keys (a directory, an I/O error): the program
      // must say so, with the DOS error number of the failure.
      r.result = Result::kFailed;
      r.error = DosErrorFromErrno(errno);
      r.reason = strerror(errno);
    }
    return r;
  }

  RedirectedKeys keys_{ReadStandardInput};
};

}  // namespace

void HostStart(int argc, const char* const* argv) {
  // Before any file is opened: none may take the place of a closed stream.
  if (const int error = OpenClosedStandardStreams()) {
    const std::string reason = std::string("/dev/null: ") + strerror(error) +
                               "; a closed standard stream cannot be stood in for";
    platform::EndRunRefusing(DosErrorFromErrno(error), reason.data(),
                             static_cast<uint16_t>(reason.size()));
  }
  InstallSignalHandlers();
  const bool in_tty = IsTerminal(STDIN_FILENO);
  const bool out_tty = IsTerminal(STDOUT_FILENO);
  machine.typed = in_tty;
  const int fd = ChooseMonitorTerminal(in_tty, out_tty);
  const bool dumb = TerminalIsDumb();
  int cols = 80, rows = 25;
  // A terminal taller than the 255 rows that a row number holds shows the
  // screen on its bottom 255 rows, where the shell's prompt is.
  int first_row = 0;
  if (fd >= 0 && TerminalSize(fd, &cols, &rows)) {
    cols = std::clamp(cols, 1, kMaxColumns);
    first_row = std::max(rows - kMaxRows, 0);
    rows = std::clamp(rows, 1, kMaxRows);
  }
  machine.screen = std::make_unique<TextScreen>(cols, rows);
  machine.transcript = !out_tty;
  if (machine.transcript) machine.screen->KeepHistory();
  if (in_tty) EnterRawMode(STDIN_FILENO);
  SetRestoreOutput(fd >= 0 && !dumb ? fd : -1, in_tty);
  if (in_tty) {
    auto keys = std::make_unique<TerminalKeys>(STDIN_FILENO);
    keys->TakeTypedAhead();
    machine.terminal_keys = keys.get();
    machine.keys = std::move(keys);
  } else {
    machine.keys = std::make_unique<RedirectedInput>();
  }
  if (fd >= 0 && dumb) {
    // Plain text from the top, as the transcript: no position to ask for.
    machine.monitor = std::make_unique<Teletype>(*machine.screen, fd);
  } else if (fd >= 0) {
    machine.monitor = std::make_unique<Display>(*machine.screen, fd, ColourWanted(), first_row);
    machine.monitor_fd = fd;
    machine.keys_typed = in_tty;
    machine.first_row = first_row;
    PlaceCursor(fd, in_tty, first_row);
  }
  machine.tail = CommandTail(argc, argv);
  SetFileActivityHook(RefreshDuringWork);
  SetResumeAction(RedrawAfterStop);
  UseHostedParts({machine.screen.get(), machine.monitor.get(), machine.monitor_name,
                  machine.transcript, machine.tail});
}

}  // namespace host

using host::machine;

// ---- Keyboard -------------------------------------------------------------

// A failure to show the screen here is kept and reported by the next VidShow.
uint16_t KbdRead() {
  if (machine.monitor) machine.monitor->BeforeKey();
  return machine.keys->Read();
}

bool KbdBreakHit() { return host::BreakHit(); }
void KbdClearBreak() { host::ClearBreak(); }
void KbdFlush() { machine.keys->Flush(); }
void KbdTakeOverBreak() {}  // SIGINT is caught from the start
void KbdRestoreBreak() {}
bool KbdTyped() { return machine.typed; }

// ---- DOS ------------------------------------------------------------------

void DosTakeOverInterrupts() {}  // the signal handlers are in place from the start

void DosRestoreInterrupts() {
  if (machine.terminal_keys) machine.terminal_keys->DrainAnswers(host::kPositionTimeoutMs);
  host::RestoreTerminal();
}

void DosExit(uint8_t code) { exit(code); }
