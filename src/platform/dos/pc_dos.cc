// The PC's services on MS-DOS itself: the BIOS for the screen and the
// keyboard, the cells straight in the text screen buffer, DOS for files, the
// command tail, the interrupt vectors and the end of the process.
#include "platform/dos/host.h"
#include "platform/dos/machine.h"
#include "platform/dos/startup.h"
#include "platform/held_files.h"
#include "platform/key_stream.h"
#include "platform/pc.h"
#include "platform/run_end.h"

namespace {

using dos::Interrupt;
using dos::Near;
using dos::Regs;

constexpr uint16_t kBiosData = 0x0040;
constexpr uint16_t kBiosColumns = 0x004A;
constexpr uint16_t kBiosLastRow = 0x0084;
// The cell memory of a text screen buffer: 32 KiB at B800h (and at B000h).
constexpr uint16_t kCellMemory = 0x8000;
constexpr uint8_t kNameBytes = 128;  // a DOS path and its terminating 0

uint8_t High(uint16_t word) { return static_cast<uint8_t>(word >> 8); }
uint8_t Low(uint16_t word) { return static_cast<uint8_t>(word); }

Regs Video(uint16_t ax) {
  Regs r;
  r.ax = ax;
  Interrupt<0x10>(r);
  return r;
}

// An INT 21h call that can fail: 0, or its error number.  A failing device
// is answered "fail" by the INT 24h handler; its error code then stands for
// the failure instead of the one DOS gives back.
uint16_t Dos(Regs& r) {
  dos_critical_hit = 0;
  if (!Interrupt<0x21>(r)) return 0;
  if (dos_critical_hit) return static_cast<uint16_t>(kDosDeviceError + Low(dos_critical_code));
  return r.ax;
}

// ---- Vectors ---------------------------------------------------------------

struct TakenVector {
  uint8_t number;
  bool taken;
  dos::Vector old;
};

TakenVector ctrl_c = {0x23, false, {}};
TakenVector critical = {0x24, false, {}};
TakenVector ctrl_break = {0x1B, false, {}};

void TakeOver(TakenVector& v, void (*handler)()) {
  if (v.taken) return;
  v.old = dos::GetVector(v.number);
  dos::SetVector(v.number, {Near(reinterpret_cast<const void*>(handler)), dos::OwnSegment()});
  v.taken = true;
}

void GiveBack(TakenVector& v) {
  if (!v.taken) return;
  dos::SetVector(v.number, v.old);
  v.taken = false;
}

void WriteHandle(uint16_t handle, const uint8_t* text, uint16_t length) {
  Regs r;
  r.ax = 0x4000;
  r.bx = handle;
  r.cx = length;
  r.dx = Near(text);
  Dos(r);
}

// ---- Keyboard ------------------------------------------------------------

// Standard input is a file when the tests (or a user) redirect it; its bytes
// are then the keys, as on the POSIX host.  Otherwise the BIOS keyboard.
struct Input {
  bool is_file = false;
  platform::KeyStream keys{platform::KeyStream::Encoding::kCp437};
};

Input input;

bool StdinIsFile() {
  Regs r;
  r.ax = 0x4400;  // IOCTL: device information of handle 0
  r.bx = 0;
  if (Interrupt<0x21>(r)) return false;
  return (r.dx & 0x80) == 0;  // bit 7 clear: a file, not a device
}

// Ends the program over a line of keys that cannot be typed as it stands,
// before any of its keys acted: the reason on standard error, exit code 1.
[[noreturn]] void RefuseKeys() {
  char text[200];
  const uint16_t length = input.keys.Describe(text, sizeof text);
  platform::EndRunRefusing(1, text, length);
}

uint16_t ReadFileKey() {
  for (;;) {
    uint16_t key;
    if (input.keys.Take(&key)) return key;  // after its end the input is Enter for ever
    uint8_t byte;
    Regs r;
    r.ax = 0x3F00;
    r.bx = 0;
    r.cx = 1;
    r.dx = Near(&byte);
    const bool got = Dos(r) == 0 && r.ax == 1;
    if (!(got ? input.keys.Feed(byte) : input.keys.End())) RefuseKeys();
  }
}

bool BiosKeyWaiting() {
  Regs r;
  r.ax = 0x0100;
  return !dos::InterruptZero<0x16>(r);
}

uint16_t BiosReadKey() {
  Regs r;
  r.ax = 0x0000;
  Interrupt<0x16>(r);
  return r.ax;
}

// ---- Files ---------------------------------------------------------------

struct Name {
  char text[256];
};

Name Asciiz(const uint8_t* name, uint8_t length) {
  Name z;
  for (uint8_t i = 0; i < length; i++) z.text[i] = static_cast<char>(name[i]);
  z.text[length] = '\0';
  return z;
}

// The full name DOS gives a file, drive, directories and all, upper-cased
// (INT 21h AH=60h).  Two names of one file give the same canonical name.
bool Canonical(const Name& name, char (&canonical)[kNameBytes]) {
  Regs r;
  r.ax = 0x6000;
  r.si = Near(name.text);
  r.di = Near(canonical);
  return Dos(r) == 0;
}

bool SameName(const char* a, const char* b) {
  for (uint8_t i = 0; i < kNameBytes; i++) {
    if (a[i] != b[i]) return false;
    if (a[i] == '\0') return true;
  }
  return true;
}

uint16_t CloseHandle(uint16_t handle) {
  Regs r;
  r.ax = 0x3E00;
  r.bx = handle;
  return Dos(r);
}

// What DOS tells of a handle's file (INT 21h AX=4400h): a character
// device, and whether it is the console's input or output.
struct DeviceInfo {
  bool device = false;
  bool console = false;
};

DeviceInfo DeviceOf(uint16_t handle) {
  Regs r;
  r.ax = 0x4400;
  r.bx = handle;
  DeviceInfo info;
  if (Dos(r) != 0) return info;
  info.device = (r.dx & 0x80) != 0;
  info.console = info.device && (r.dx & 0x03) != 0;
  return info;
}

// Which file a name or a handle holds, as the held-files rule tells files
// apart: a file by the canonical name DOS gives it (a name that DOS cannot
// make canonical is told from no other), the console as itself.
struct DosIdentity {
  platform::FileKind kind;
  bool known;
  char canonical[kNameBytes];

  bool Same(const DosIdentity& other) const {
    if (kind != other.kind) return false;
    if (kind == platform::FileKind::kTerminal) return true;
    return known && other.known && SameName(canonical, other.canonical);
  }
};

DosIdentity IdentityOfName(const Name& name) {
  DosIdentity id;
  id.kind = platform::FileKind::kStore;
  id.known = Canonical(name, id.canonical);
  return id;
}

// The identity of the file that name reaches, now open on handle: a device
// is the console or keeps nothing (NUL).
DosIdentity IdentityOfOpen(const DosIdentity& by_name, uint16_t handle) {
  const DeviceInfo info = DeviceOf(handle);
  if (!info.device) return by_name;
  DosIdentity id;
  id.kind = info.console ? platform::FileKind::kTerminal : platform::FileKind::kKeepsNothing;
  id.known = false;
  return id;
}

// DOS's usual FILES=20 leaves a program 15 handles of its own; and the
// screen, which is the console.
constexpr uint32_t kMaxHeldFiles = 16;
platform::HeldFiles<DosIdentity,
                    platform::FixedStorage<platform::HeldFile<DosIdentity>, kMaxHeldFiles>>
    held_files;

// Records the file of a handle just opened or created.  With no room left
// the handle is closed again, so that no file is open unheld.
uint16_t Hold(const DosIdentity& id, platform::Holder holder, uint16_t handle) {
  if (held_files.Hold(id, holder, handle)) return 0;
  CloseHandle(handle);
  return kDosTooManyOpenFiles;
}

}  // namespace

// ---- Video ----------------------------------------------------------------

uint8_t VidMode() { return Low(Video(0x0F00).ax); }

void VidSelectPage(uint8_t page) { Video(static_cast<uint16_t>(0x0500 | page)); }

uint8_t VidColumnsByte() { return dos::FarLoadByte(kBiosData, kBiosColumns); }

uint8_t VidRows() {
  uint8_t last = dos::FarLoadByte(kBiosData, kBiosLastRow);
  return static_cast<uint8_t>(last == 0 ? 25 : last + 1);  // 0 on BIOSes that do not keep it
}

void VidStoreCell(uint16_t segment, uint16_t offset, uint8_t ch, uint8_t attr) {
  if (!IsTextSegment(segment) || offset >= kCellMemory - 1) return;
  dos::FarStoreWord(segment, offset, static_cast<uint16_t>(ch | attr << 8));
}

uint16_t VidLoadCell(uint16_t segment, uint16_t offset) {
  if (!IsTextSegment(segment) || offset >= kCellMemory - 1) return kBlankCell;
  return dos::FarLoadWord(segment, offset);
}

void VidSetCursor(uint8_t col, uint8_t row) {
  Regs r;
  r.ax = 0x0200;
  r.bx = 0;  // page 0
  r.dx = static_cast<uint16_t>(row << 8 | col);
  Interrupt<0x10>(r);
}

namespace {

Regs CursorOfPageZero() {
  Regs r;
  r.ax = 0x0300;
  r.bx = 0;
  Interrupt<0x10>(r);
  return r;
}

// INT 10h AH=06h over the whole screen: AL rows up, 0 for all.
void ScrollWindow(uint8_t lines, uint8_t attr) {
  Regs r;
  r.ax = static_cast<uint16_t>(0x0600 | lines);
  r.bx = static_cast<uint16_t>(attr << 8);
  r.cx = 0;
  r.dx = static_cast<uint16_t>((VidRows() - 1) << 8 | (VidColumnsByte() - 1));
  Interrupt<0x10>(r);
}

}  // namespace

void VidGetCursor(uint8_t* col, uint8_t* row) {
  Regs r = CursorOfPageZero();
  *col = Low(r.dx);
  *row = High(r.dx);
}

void VidGetCursorShape(uint8_t* start, uint8_t* end) {
  Regs r = CursorOfPageZero();
  *start = High(r.cx);
  *end = Low(r.cx);
}

void VidSetCursorShape(uint8_t start, uint8_t end) {
  Regs r;
  r.ax = 0x0100;
  r.cx = static_cast<uint16_t>(start << 8 | end);
  Interrupt<0x10>(r);
}

void VidScrollUp(uint8_t attr) { ScrollWindow(1, attr); }
void VidClear(uint8_t attr) { ScrollWindow(0, attr); }

void VidBeep() {
  Regs r;
  r.ax = 0x0E07;  // teletype output of BEL: a beep, the cursor stays
  r.bx = 0;
  Interrupt<0x10>(r);
}

uint16_t VidShow() { return 0; }  // the text screen buffer is what the display shows

// ---- Keyboard -------------------------------------------------------------

uint16_t KbdRead() {
  for (;;) {
    if (dos_break_flag) return 0;
    if (input.is_file) return ReadFileKey();
    if (BiosKeyWaiting()) {
      // Ctrl-Break also leaves a key of 0000h, which ends the wait as well.
      return BiosReadKey();
    }
  }
}

bool KbdBreakHit() { return dos_break_flag != 0; }
void KbdClearBreak() { dos_break_flag = 0; }

void KbdFlush() {
  if (input.is_file) return;  // a file holds no keys typed ahead of time
  while (BiosKeyWaiting()) BiosReadKey();
}

void KbdTakeOverBreak() { TakeOver(ctrl_break, DosBreakHandler); }
void KbdRestoreBreak() { GiveBack(ctrl_break); }
bool KbdTyped() { return !input.is_file; }

// ---- DOS ------------------------------------------------------------------

uint8_t DosCommandTail(uint8_t* tail) {
  // The program segment prefix, at offset 0 of the program's segment: the
  // length at 80h, the bytes from 81h.
  const uint16_t psp = dos::OwnSegment();
  uint8_t length = dos::FarLoadByte(psp, 0x80);
  if (length > kDosTailMax) length = kDosTailMax;
  for (uint8_t i = 0; i < length; i++) tail[i] = dos::FarLoadByte(psp, 0x81 + i);
  return length;
}

uint16_t DosOpen(const uint8_t* name, uint8_t length, uint16_t* handle) {
  Name z = Asciiz(name, length);
  Regs r;
  r.ax = 0x3D00;  // read-only
  r.dx = Near(z.text);
  uint16_t error = Dos(r);
  if (error != 0) return error;
  const uint16_t opened = r.ax;
  const DosIdentity id = IdentityOfOpen(IdentityOfName(z), opened);
  if (uint16_t e = Hold(id, platform::Holder::kInputFile, opened)) return e;
  *handle = opened;
  return 0;
}

uint16_t DosCreate(const uint8_t* name, uint8_t length, uint16_t* handle) {
  Name z = Asciiz(name, length);
  // Creating a held file would empty it at once: the name is looked at
  // before.
  const DosIdentity by_name = IdentityOfName(z);
  if (held_files.Refusal(by_name) != nullptr) return kDosAccessDenied;
  Regs r;
  r.ax = 0x3C00;
  r.cx = 0;  // no attributes: an ordinary file
  r.dx = Near(z.text);
  uint16_t error = Dos(r);
  if (error != 0) return error;
  const uint16_t created = r.ax;
  // A device holds nothing to empty, so the console, held as the screen,
  // may be told only now.
  const DosIdentity id = IdentityOfOpen(by_name, created);
  if (held_files.Refusal(id) != nullptr) {
    CloseHandle(created);
    return kDosAccessDenied;
  }
  if (uint16_t e = Hold(id, platform::Holder::kOutputFile, created)) return e;
  *handle = created;
  return 0;
}

namespace {

// A read (3Fh) or write (40h) of count bytes at buffer; *moved gets how
// many went through, 0 on failure.  A text file moves one 128-byte record.
uint16_t Transfer(uint16_t function, uint16_t handle, const uint8_t* buffer, uint32_t count,
                  uint32_t* moved) {
  Regs r;
  r.ax = function;
  r.bx = handle;
  r.cx = static_cast<uint16_t>(count);
  r.dx = Near(buffer);
  uint16_t error = Dos(r);
  *moved = error == 0 ? r.ax : 0;
  return error;
}

}  // namespace

uint16_t DosRead(uint16_t handle, uint8_t* buffer, uint32_t count, uint32_t* got) {
  return Transfer(0x3F00, handle, buffer, count, got);
}

uint16_t DosWrite(uint16_t handle, const uint8_t* buffer, uint32_t count, uint32_t* written) {
  return Transfer(0x4000, handle, buffer, count, written);
}

uint16_t DosClose(uint16_t handle) {
  held_files.Release(handle);
  return CloseHandle(handle);
}

void DosWriteStdout(const uint8_t* text, uint16_t length) { WriteHandle(1, text, length); }

void DosTellReason(const uint8_t* text, uint16_t length) {
  const char* name = platform::ProgramName();
  uint16_t name_length = 0;
  while (name[name_length] != '\0') name_length++;
  static const uint8_t kAfterName[] = {':', ' '};
  static const uint8_t kLineEnd[] = {'\r', '\n'};
  WriteHandle(2, reinterpret_cast<const uint8_t*>(name), name_length);
  WriteHandle(2, kAfterName, sizeof kAfterName);
  WriteHandle(2, text, length);
  WriteHandle(2, kLineEnd, sizeof kLineEnd);
}

void DosTellNotice(const uint8_t*, uint16_t) {}

void DosTakeOverInterrupts() {
  TakeOver(ctrl_c, DosCtrlCHandler);
  TakeOver(critical, DosCriticalHandler);
}

void DosRestoreInterrupts() {
  GiveBack(critical);
  GiveBack(ctrl_c);
}

uint16_t DosCloseConsole() { return 0; }  // the console's output is on the screen already
void DosExplainLastError() {}             // DOS has no more to say than the error number

void DosExit(uint8_t code) {
  Regs r;
  r.ax = static_cast<uint16_t>(0x4C00 | code);
  Interrupt<0x21>(r);
  __builtin_unreachable();
}

// ---- Start and abrupt end ---------------------------------------------------

extern "C" void DosEndAtOnce() {
  platform::RunEnd end;
  end.code = 255;
  platform::EndRun(end);
}

namespace dos {

void StartHost() {
  // The screen that shows the form is the console, whatever the standard
  // streams are: the console as the output would write over it.
  DosIdentity console;
  console.kind = platform::FileKind::kTerminal;
  console.known = false;
  held_files.HoldStandardStream(platform::Holder::kStandardOutput, console);
  input.is_file = StdinIsFile();
  dos_break_flag = 0;
}

}  // namespace dos
