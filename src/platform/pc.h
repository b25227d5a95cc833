// The PC that the program runs on: the text screen of page 0, the keyboard
// and the few DOS services it uses.  The core (app, screen, runtime) reaches
// the machine only through these calls; each host implements them, the POSIX
// one on a terminal.  Numbers follow the PC's own conventions: 8-bit columns
// and rows counted from 0, cells of a character byte then an attribute byte,
// DOS error numbers.
#ifndef LINDRA_PLATFORM_PC_H_
#define LINDRA_PLATFORM_PC_H_

#include <stddef.h>
#include <stdint.h>

// ---- Video ----------------------------------------------------------------

// The current video mode, as INT 10h AH=0Fh reports it.
uint8_t VidMode();
// Makes a display page the visible one (INT 10h AH=05h).
void VidSelectPage(uint8_t page);
// The screen-width byte of the BIOS data area (0040:004Ah).
uint8_t VidColumnsByte();
// Rows of the text screen.
uint8_t VidRows();
// The segments of the text screen buffer: colour (B800h) and monochrome
// (B000h).
inline constexpr bool IsTextSegment(uint16_t segment) {
  return segment == 0xB800 || segment == 0xB000;
}
// A blank in 07h, light grey on black: what a new screen holds and what a
// load outside the cell memory gives.
inline constexpr uint8_t kBlankChar = 0x20;
inline constexpr uint8_t kBlankAttr = 0x07;
inline constexpr uint16_t kBlankCell = kBlankAttr << 8 | kBlankChar;

// Cell memory of page 0 at a video segment (B800h, B000h): cell (c, r) of a
// screen of w columns lies at byte offset (r * w + c) * 2, its character then
// its attribute.  A store outside the memory is dropped; a load outside it
// gives a blank in 07h.
void VidStoreCell(uint16_t segment, uint16_t offset, uint8_t ch, uint8_t attr);
// The cell at an offset: character in the low byte, attribute in the high.
uint16_t VidLoadCell(uint16_t segment, uint16_t offset);

// The cursor of page 0 (INT 10h AH=02h, AH=03h, AH=01h).  Bit 5 of the start
// scan line set means the cursor is not displayed.
void VidSetCursor(uint8_t col, uint8_t row);
void VidGetCursor(uint8_t* col, uint8_t* row);
void VidGetCursorShape(uint8_t* start, uint8_t* end);
void VidSetCursorShape(uint8_t start, uint8_t end);

// Scrolls the whole screen up one row; the new bottom row is blank in attr.
void VidScrollUp(uint8_t attr);
// Blanks the whole screen in attr.
void VidClear(uint8_t attr);
// Sounds the bell.
void VidBeep();
// Shows every cell stored so far and the cursor on the display now.
// Returns 0, or the DOS error number of a display that could not be written
// (101 disk full, 162 and the others as for files).
uint16_t VidShow();

// ---- Keyboard -------------------------------------------------------------

// Waits for the next key, as platform/keys.h names them: its character code
// in the low byte, its scan code in the high byte.  Returns 0 when a
// Ctrl-Break cut the wait short, and kKeyRefused for a key that the host
// cannot give as it was typed (the line editor refuses it).
uint16_t KbdRead();
// Ctrl-Break: set whenever it is pressed, cleared only by KbdClearBreak.
bool KbdBreakHit();
void KbdClearBreak();
// Drops every key typed ahead.  Where keys come in bursts (a terminal, a
// console), also what keeps arriving with them up to the first pause (about
// 50 ms without a key), however long that takes: the rest of a paste.
void KbdFlush();
// Takes over and gives back the Ctrl-Break key (INT 1Bh).
void KbdTakeOverBreak();
void KbdRestoreBreak();
// Whether the keys are typed by a person who watches the screen (at a
// terminal, the console, the PC's keyboard), not read from a file or a
// pipe: an end that the screen explains needs no more words then.
bool KbdTyped();

// ---- DOS ------------------------------------------------------------------

// The block in which the host moves file data best, and so the size of a
// text file's buffer: a block then goes to or from the system with no other
// copy.  DOS moves 128-byte records (its build sets LINDRA_FILE_BLOCK); the
// other hosts 64 KiB a system call.
#ifndef LINDRA_FILE_BLOCK
#define LINDRA_FILE_BLOCK 65536
#endif
constexpr uint32_t kFileBlock = LINDRA_FILE_BLOCK;

// The longest command tail: DOS keeps it in 128 bytes of the program
// segment prefix, the last one for the CR that ends it.
inline constexpr uint8_t kDosTailMax = 127;
// Copies the command tail (at most kDosTailMax bytes) to tail; returns its
// length.
uint8_t DosCommandTail(uint8_t* tail);

// The DOS error numbers that the file calls return.
inline constexpr uint16_t kDosFileNotFound = 2;
inline constexpr uint16_t kDosPathNotFound = 3;
inline constexpr uint16_t kDosTooManyOpenFiles = 4;
inline constexpr uint16_t kDosAccessDenied = 5;
inline constexpr uint16_t kDosInvalidHandle = 6;
inline constexpr uint16_t kDosNotEnoughMemory = 8;
inline constexpr uint16_t kDosInvalidData = 13;
inline constexpr uint16_t kDosDiskFull = 101;
// A failing device: 150 plus the critical-error code (INT 24h) of its
// failure, as DOS's critical-error handler is told it.
inline constexpr uint16_t kDosDeviceError = 150;
inline constexpr uint16_t kDosWriteProtected = kDosDeviceError + 0x00;
inline constexpr uint16_t kDosDriveNotReady = kDosDeviceError + 0x02;
inline constexpr uint16_t kDosWriteFault = kDosDeviceError + 0x0A;
inline constexpr uint16_t kDosGeneralFailure = kDosDeviceError + 0x0C;

// File handles.  Names are code page 437 strings of the given length.  Every
// call returns 0 or the DOS error number of its failure.
uint16_t DosOpen(const uint8_t* name, uint8_t length, uint16_t* handle);
uint16_t DosCreate(const uint8_t* name, uint8_t length, uint16_t* handle);
// A read or write moves at most one block (kFileBlock).
uint16_t DosRead(uint16_t handle, uint8_t* buffer, uint32_t count, uint32_t* got);
uint16_t DosWrite(uint16_t handle, const uint8_t* buffer, uint32_t count, uint32_t* written);
uint16_t DosClose(uint16_t handle);

// Writes bytes to standard output directly, not through the console.
void DosWriteStdout(const uint8_t* text, uint16_t length);
// Each tells one line on standard error once the console is closed: the
// program's name (platform/run_end.h), ": ", the text and the line end of
// the host.  A reason is why a run ended when the screen does not say it
// (a refused line of piped keys); every host tells it.  A notice is what a
// run passed over without a word, or how it ended when nobody typed the
// keys; the DOS program leaves it out, so that its screen after a run is
// the program's last frame and no more.
void DosTellReason(const uint8_t* text, uint16_t length);
void DosTellNotice(const uint8_t* text, uint16_t length);

// Takes over and gives back the Ctrl-C and critical-error handlers.
void DosTakeOverInterrupts();
void DosRestoreInterrupts();
// Closes the console's input and output, showing what is pending.  Returns
// 0, or the DOS error number of console output that could not be written,
// now or before (a reader that has gone away is no failure: there is nobody
// left to tell).
uint16_t DosCloseConsole();
// Adds what the host knows of the last failed file operation and of console
// output that could not be written, each on its own line and each once (the
// file or the output, and the host's reason).
void DosExplainLastError();
// Ends the process with that exit code.
[[noreturn]] void DosExit(uint8_t code);

#endif  // LINDRA_PLATFORM_PC_H_
