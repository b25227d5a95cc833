/*
 * Carries the video and DOS calls of pc.h to the screen, monitor and file handles, using the parts
 * that UseHostedParts stores, so that call comes before any that touches the screen. One State
 * object also keeps the failures met on the way: VidShow and DosCloseConsole note the first lost
 * console output, while DosRead, DosWrite and DosClose note the handle that failed.
 * DosExplainLastError later turns the kept reasons into lines on standard error.
 */
#include "platform/hosted/pc_hosted.h"

#include <stdlib.h>

#include <algorithm>

#include "platform/hosted/dos_files.h"
#include "platform/hosted/host_errors.h"
#include "platform/hosted/stream_output.h"
#include "platform/hosted/transcript.h"
#include "platform/hosted/utf8_text.h"
#include "platform/pc.h"
#include "platform/run_end.h"

namespace host {
namespace {

// The first console output that could not be written: the DOS number, and
// the line that tells it.
struct LostOutput {
  uint16_t error = 0;
  std::string reason;
  bool told = false;
};

struct State {
  HostedParts parts;
  bool console_closed = false;
  LostOutput lost;
  // The text last told, so that DosExplainLastError can tell a new failure from the same one asked
  // about again.
  std::string told_file_failure;
  uint16_t failed_handle = 0;
};

State state;

// Keeps the first failure of console output.
void NoteLostOutput(uint32_t code, const std::string& name) {
  // The first loss wins: if the monitor failed with one code and the transcript then fails with
  // another, the monitor's number and reason stay.
  if (code == 0 || state.lost.error != 0) return;
  state.lost.error = DosErrorOfHostCode(code);
  state.lost.reason = name + ": " + HostReason(code);
}

uint16_t MonitorFailure() {
  NoteLostOutput(static_cast<uint32_t>(state.parts.monitor->failure()), state.parts.monitor_name);
  return state.lost.error;
}

TextScreen& Screen() { return *state.parts.screen; }
Monitor* TheMonitor() { return state.parts.monitor; }

}  // namespace

void UseHostedParts(const HostedParts& parts) {
  // A fresh State also clears console_closed; left set, it would make DosCloseConsole return at
  // once in the next run.
  state = State();
  state.parts = parts;
  // DosCommandTail copies the kept tail without a bound of its own, so this cut is what limits it
  // to kDosTailMax bytes. The min keeps resize from padding a shorter tail with NULs.
  state.parts.tail.resize(std::min<size_t>(parts.tail.size(), kDosTailMax));
}

bool ColourWanted() {
  const char* no_colour = getenv("NO_COLOR");
  return no_colour == nullptr || no_colour[0] == '\0';
}

void Tell(std::string_view text) {
  std::string line = platform::ProgramName();
  line += ": ";
  line += text;
  WriteStderrLine(line);
}

}  // namespace host

using host::Screen;
using host::TheMonitor;

// ---- Video ----------------------------------------------------------------

uint8_t VidMode() { return Screen().mode(); }
void VidSelectPage(uint8_t) {}  // the monitor shows a single page
uint8_t VidColumnsByte() { return static_cast<uint8_t>(Screen().cols()); }
uint8_t VidRows() { return static_cast<uint8_t>(Screen().rows()); }

// Both text segments are the one cell buffer of page 0.
void VidStoreCell(uint16_t segment, uint16_t offset, uint8_t ch, uint8_t attr) {
  if (IsTextSegment(segment)) Screen().StoreCell(offset, ch, attr);
}

uint16_t VidLoadCell(uint16_t segment, uint16_t offset) {
  return IsTextSegment(segment) ? Screen().LoadCell(offset) : kBlankCell;
}

void VidSetCursor(uint8_t col, uint8_t row) { Screen().SetCursor(col, row); }

void VidGetCursor(uint8_t* col, uint8_t* row) {
  *col = static_cast<uint8_t>(Screen().cursor_col());
  *row = static_cast<uint8_t>(Screen().cursor_row());
}

void VidGetCursorShape(uint8_t* start, uint8_t* end) { Screen().GetCursorShape(start, end); }

void VidSetCursorShape(uint8_t start, uint8_t end) { Screen().SetCursorShape(start, end); }

void VidScrollUp(uint8_t attr) {
  // The monitor's ScrollUp moves the screen's cells as well, so the screen is scrolled directly
  // only when there is no monitor; doing both would move it two rows.
  if (TheMonitor()) {
    TheMonitor()->ScrollUp(attr);
  } else {
    Screen().ScrollUp(attr);
  }
}

void VidClear(uint8_t attr) {
  if (TheMonitor()) {
    TheMonitor()->Clear(attr);
  } else {
    Screen().Clear(attr);
  }
}

void VidBeep() {
  if (TheMonitor()) TheMonitor()->Beep();
}

uint16_t VidShow() {
  if (!TheMonitor()) return 0;
  TheMonitor()->Refresh();
  return host::MonitorFailure();
}

// ---- DOS ------------------------------------------------------------------

uint8_t DosCommandTail(uint8_t* tail) {
  const std::string& kept = host::state.parts.tail;
  std::copy(kept.begin(), kept.end(), tail);
  return static_cast<uint8_t>(kept.size());
}

uint16_t DosOpen(const uint8_t* name, uint8_t length, uint16_t* handle) {
  return host::FileOpen(host::Cp437NameToUtf8(name, length), handle);
}

uint16_t DosCreate(const uint8_t* name, uint8_t length, uint16_t* handle) {
  return host::FileCreate(host::Cp437NameToUtf8(name, length), handle);
}

namespace host {
namespace {

uint16_t Noted(uint16_t handle, uint16_t error) {
  // A success leaves the earlier handle in place, so closing other files after a failed write does
  // not hide which one failed.
  if (error != 0) state.failed_handle = handle;
  return error;
}

}  // namespace

uint16_t LastFailedHandle() { return state.failed_handle; }

}  // namespace host

uint16_t DosRead(uint16_t handle, uint8_t* buffer, uint32_t count, uint32_t* got) {
  return host::Noted(handle, host::FileRead(handle, buffer, count, got));
}

uint16_t DosWrite(uint16_t handle, const uint8_t* buffer, uint32_t count, uint32_t* written) {
  return host::Noted(handle, host::FileWrite(handle, buffer, count, written));
}

uint16_t DosClose(uint16_t handle) { return host::Noted(handle, host::FileClose(handle)); }

void DosWriteStdout(const uint8_t* text, uint16_t length) {
  host::WriteStdout(std::string_view(reinterpret_cast<const char*>(text), length));
}

void DosTellReason(const uint8_t* text, uint16_t length) {
  host::Tell(std::string_view(reinterpret_cast<const char*>(text), length));
}

void DosTellNotice(const uint8_t* text, uint16_t length) { DosTellReason(text, length); }

uint16_t DosCloseConsole() {
  host::State& s = host::state;
  // A repeated call gives the same result again without writing the transcript a second time.
  if (s.console_closed) return s.lost.error;
  s.console_closed = true;
  if (TheMonitor()) {
    // The monitor is closed and its failure noted before the transcript is written, so a monitor
    // failure takes precedence over one of standard output.
    TheMonitor()->Close();
    host::MonitorFailure();
  }
  if (s.parts.transcript && s.parts.screen != nullptr) {
    host::NoteLostOutput(host::WriteStdout(host::Transcript(Screen())), "standard output");
  }
  return s.lost.error;
}

void DosExplainLastError() {
  host::State& s = host::state;
  const std::string reason = host::LastFileFailure();
  // Only the last told text is compared: reasons A, A, B give two lines, and A after B is told
  // again.
  if (!reason.empty() && reason != s.told_file_failure) {
    host::Tell(reason);
    s.told_file_failure = reason;
  }
  if (s.lost.error != 0 && !s.lost.told) {
    host::Tell(s.lost.reason);
    s.lost.told = true;
  }
}
