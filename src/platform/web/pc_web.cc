// The PC's services in a web page: the text screen is cell memory that the
// page's script draws on its canvas, the keys are the page's key events and
// pastes, the files are the page's folder (held by the script), standard
// error and the exit code are shown beside the screen.  Compiled to
// WebAssembly without a C or C++ library, as the core is.
#include "platform/cp437.h"
#include "platform/held_files.h"
#include "platform/keys.h"
#include "platform/pc.h"
#include "platform/run_end.h"
#include "platform/utf8.h"
#include "platform/web/page_files.h"
#include "platform/web/web_keys.h"
#include "platform/web/web_page.h"

namespace {

// ---- The text screen -----------------------------------------------------

constexpr uint8_t kCols = 80;
constexpr uint8_t kRows = 25;
constexpr uint16_t kCellBytes = kCols * kRows * 2;
constexpr uint8_t kHiddenBit = 0x20;  // bit 5 of the cursor's start scan line

struct Screen {
  // Every cell starts as a blank in 07h: a new screen.
  constexpr Screen() {
    for (uint16_t i = 0; i < kCellBytes; i += 2) {
      cells[i] = kBlankChar;
      cells[i + 1] = kBlankAttr;
    }
  }
  uint8_t cells[kCellBytes] = {};
  uint8_t col = 0;
  uint8_t row = 0;
  uint8_t shape_start = 6;
  uint8_t shape_end = 7;
  bool cursor_visible = true;
};

Screen screen;

void FillBlanks(uint8_t* cells, uint16_t count, uint8_t attr) {
  for (uint16_t i = 0; i < count; i++) {
    cells[i * 2] = kBlankChar;
    cells[i * 2 + 1] = attr;
  }
}

// The lowest row that shows something (a character that is no blank, or a
// background that is not black), or -1.
int LowestRowShown() {
  for (int row = kRows - 1; row >= 0; row--) {
    for (int col = 0; col < kCols; col++) {
      const uint8_t ch = screen.cells[(row * kCols + col) * 2];
      const uint8_t attr = screen.cells[(row * kCols + col) * 2 + 1];
      if ((ch != 0x00 && ch != kBlankChar && ch != 0xFF) || (attr & 0x70) != 0) return row;
    }
  }
  return -1;
}

// Bytes written to standard output, which in the page is the screen: at the
// cursor, as a terminal shows them once the form is done (the run-time
// error report).
void PutStdoutByte(uint8_t b) {
  if (b == '\r') {
    screen.col = 0;
    return;
  }
  if (b == '\n' || screen.col >= kCols) {
    screen.col = 0;
    if (screen.row + 1 < kRows) {
      screen.row++;
    } else {
      VidScrollUp(kBlankAttr);
    }
    if (b == '\n') return;
  }
  VidStoreCell(0xB800, static_cast<uint16_t>((screen.row * kCols + screen.col) * 2), b, kBlankAttr);
  screen.col++;
}

// ---- Files ---------------------------------------------------------------

// A file of the page's folder by its id there: two handles of one id are
// one file.
struct PageFile {
  platform::FileKind kind;
  int32_t id;
  bool Same(const PageFile& other) const { return id == other.id; }
};

constexpr uint16_t kFirstHandle = 5;  // after the standard handles 0 to 4
constexpr uint16_t kHandles = 15;

struct Handle {
  bool open = false;
  bool writing = false;
  int32_t file = -1;
  double offset = 0;  // of a file that is read
};

Handle handles[kHandles];
platform::HeldFiles<PageFile, platform::FixedStorage<platform::HeldFile<PageFile>, kHandles>>
    held_files;

// A name as the folder holds it, in UTF-8: ASCII as it is, 80h-FFh as their
// glyphs.
constexpr uint16_t kNameBytes = 256 * platform::kMaxUtf8Bytes;
struct Name {
  uint8_t text[kNameBytes];
  uint32_t length = 0;
  bool has_folder = false;  // a folder in it, which the page's folder has none of
};

Name FolderName(const uint8_t* name, uint8_t length) {
  Name n;
  for (uint8_t i = 0; i < length; i++) {
    const uint8_t b = name[i];
    if (b == '/' || b == '\\' || b == ':') n.has_folder = true;
    if (b < 0x80) {
      n.text[n.length++] = b;
    } else {
      n.length += platform::EncodeUtf8(platform::Cp437Glyph(b), n.text + n.length);
    }
  }
  return n;
}

// What is known of the last file operation that failed, told once.
struct Failure {
  uint8_t text[kNameBytes + 80];
  uint16_t length = 0;
  bool told = true;
};

Failure last_failure;

void Append(Failure& f, const uint8_t* text, uint32_t length) {
  for (uint32_t i = 0; i < length && f.length < sizeof f.text; i++) f.text[f.length++] = text[i];
}

void Append(Failure& f, const char* text) {
  uint32_t length = 0;
  while (text[length] != '\0') length++;
  Append(f, reinterpret_cast<const uint8_t*>(text), length);
}

uint16_t Fail(const Name& name, uint16_t error, const char* reason) {
  last_failure = Failure();
  Append(last_failure, name.text, name.length);
  Append(last_failure, ": ");
  Append(last_failure, reason);
  last_failure.told = false;
  return error;
}

// A free handle, or -1.
int FreeHandle() {
  for (int i = 0; i < kHandles; i++) {
    if (!handles[i].open) return i;
  }
  return -1;
}

Handle* HandleOf(uint16_t handle) {
  if (handle < kFirstHandle || handle >= kFirstHandle + kHandles) return nullptr;
  Handle* h = &handles[handle - kFirstHandle];
  return h->open ? h : nullptr;
}

uint16_t OpenHandle(int32_t file, bool writing, platform::Holder holder, uint16_t* handle) {
  const int i = FreeHandle();
  if (i < 0) return kDosTooManyOpenFiles;
  const uint16_t number = static_cast<uint16_t>(kFirstHandle + i);
  if (!held_files.Hold(PageFile{platform::FileKind::kStore, file}, holder, number)) {
    return kDosTooManyOpenFiles;
  }
  handles[i] = Handle{true, writing, file, 0};
  *handle = number;
  return 0;
}

// The page lets the screen be drawn and its events be taken every so
// often while a file is read, so that the spinner turns and the page stays
// responsive through a long conversion: every 10 ms, so that the page's
// other tasks get their turns several times even in a conversion of a
// tenth of a second (a 100 MB file).
constexpr double kYieldEveryMs = 10;
double last_yield = 0;

void YieldNowAndThen() {
  const double now = PageNow();
  if (now - last_yield < kYieldEveryMs) return;
  PageYield();
  last_yield = PageNow();
}

// ---- Keys ------------------------------------------------------------------

web::KeyQueue keys;
bool break_hit = false;

// The text that the script hands in: a key's name, a paste, the command
// line.
uint8_t input[web::kInputBytes];
uint8_t tail[kDosTailMax];
uint8_t tail_length = 0;

// The screen's rows as text, for the page.
uint8_t screen_text[kRows * (kCols * 3 + 1)];

// The program's own data between a suspension and its resumption.
alignas(16) uint8_t async_data[16384];

}  // namespace

// ---- Video ----------------------------------------------------------------

uint8_t VidMode() { return 3; }
void VidSelectPage(uint8_t) {}  // the page shows a single page
uint8_t VidColumnsByte() { return kCols; }
uint8_t VidRows() { return kRows; }

void VidStoreCell(uint16_t segment, uint16_t offset, uint8_t ch, uint8_t attr) {
  if (!IsTextSegment(segment) || offset + 1 >= kCellBytes) return;
  screen.cells[offset] = ch;
  screen.cells[offset + 1] = attr;
}

uint16_t VidLoadCell(uint16_t segment, uint16_t offset) {
  if (!IsTextSegment(segment) || offset + 1 >= kCellBytes) return kBlankCell;
  return static_cast<uint16_t>(screen.cells[offset] | screen.cells[offset + 1] << 8);
}

void VidSetCursor(uint8_t col, uint8_t row) {
  screen.col = col;
  screen.row = row;
}

void VidGetCursor(uint8_t* col, uint8_t* row) {
  *col = screen.col;
  *row = screen.row;
}

void VidGetCursorShape(uint8_t* start, uint8_t* end) {
  *start = screen.cursor_visible ? screen.shape_start
                                 : static_cast<uint8_t>(screen.shape_start | kHiddenBit);
  *end = screen.shape_end;
}

void VidSetCursorShape(uint8_t start, uint8_t end) {
  screen.cursor_visible = (start & kHiddenBit) == 0;
  screen.shape_start = start & ~kHiddenBit;
  screen.shape_end = end;
}

void VidScrollUp(uint8_t attr) {
  constexpr uint16_t kRowBytes = kCols * 2;
  for (uint16_t i = 0; i < kCellBytes - kRowBytes; i++)
    screen.cells[i] = screen.cells[i + kRowBytes];
  FillBlanks(screen.cells + kCellBytes - kRowBytes, kCols, attr);
}

void VidClear(uint8_t attr) { FillBlanks(screen.cells, kCols * kRows, attr); }
void VidBeep() { PageBeep(); }

uint16_t VidShow() {
  PageShow();
  return 0;
}

// ---- Keyboard -------------------------------------------------------------

uint16_t KbdRead() {
  for (;;) {
    if (break_hit) return 0;
    uint16_t key;
    if (keys.Take(&key)) return key;
    PageWaitKey();
  }
}

bool KbdBreakHit() { return break_hit; }
void KbdClearBreak() { break_hit = false; }
// The page hands in each key and each paste whole: nothing of them is
// still on its way, so the keys typed ahead are all there is to drop.
void KbdFlush() { keys.Clear(); }
void KbdTakeOverBreak() {}
void KbdRestoreBreak() {}
bool KbdTyped() { return true; }

// ---- DOS ------------------------------------------------------------------

uint8_t DosCommandTail(uint8_t* out) {
  for (uint8_t i = 0; i < tail_length; i++) out[i] = tail[i];
  return tail_length;
}

namespace {

uint16_t Open(const Name& n, uint16_t* handle) {
  if (n.has_folder) return Fail(n, kDosPathNotFound, "the page's folder holds no folders");
  const int32_t file = PageOpen(n.text, n.length);
  if (file < 0) return Fail(n, kDosFileNotFound, "no such file in the page's folder");
  if (const uint16_t e = OpenHandle(file, false, platform::Holder::kInputFile, handle)) {
    return Fail(n, e, "too many open files");
  }
  return 0;
}

uint16_t Create(const Name& n, uint16_t* handle, const char** cause) {
  if (n.has_folder) return Fail(n, kDosPathNotFound, "the page's folder holds no folders");
  const int32_t existing = PageFind(n.text, n.length);
  if (existing >= 0) {
    const PageFile id{platform::FileKind::kStore, existing};
    if (const char* why = held_files.Refusal(id)) {
      if (cause != nullptr) *cause = why;
      return Fail(n, kDosAccessDenied, why);
    }
  }
  if (FreeHandle() < 0) return Fail(n, kDosTooManyOpenFiles, "too many open files");
  const int32_t file = PageCreate(n.text, n.length);
  if (const uint16_t e = OpenHandle(file, true, platform::Holder::kOutputFile, handle)) {
    return Fail(n, e, "too many open files");
  }
  return 0;
}

Name Utf8Name(const uint8_t* name, uint32_t length) {
  Name n;
  for (uint32_t i = 0; i < length && n.length < kNameBytes; i++) {
    if (name[i] == '/' || name[i] == '\\' || name[i] == ':') n.has_folder = true;
    n.text[n.length++] = name[i];
  }
  return n;
}

}  // namespace

uint16_t DosOpen(const uint8_t* name, uint8_t length, uint16_t* handle) {
  return Open(FolderName(name, length), handle);
}

uint16_t DosCreate(const uint8_t* name, uint8_t length, uint16_t* handle) {
  return Create(FolderName(name, length), handle, nullptr);
}

namespace web {

uint16_t OpenFolderFile(const uint8_t* name, uint32_t length, uint16_t* handle) {
  return Open(Utf8Name(name, length), handle);
}

uint16_t CreateFolderFile(const uint8_t* name, uint32_t length, uint16_t* handle,
                          const char** cause) {
  return Create(Utf8Name(name, length), handle, cause);
}

void HoldForRun(const uint8_t* name, uint32_t length, platform::Holder holder) {
  const int32_t file = PageFind(name, length);
  if (file >= 0) held_files.Hold(PageFile{platform::FileKind::kStore, file}, holder);
}

void DiscardFolderFile(uint16_t handle) {
  Handle* h = HandleOf(handle);
  if (h == nullptr || !h->writing) return;
  PageDiscard(h->file);
  h->writing = false;
}

const uint8_t* LastFailure(uint16_t* length) {
  *length = last_failure.length;
  return last_failure.text;
}

}  // namespace web

uint16_t DosRead(uint16_t handle, uint8_t* buffer, uint32_t count, uint32_t* got) {
  *got = 0;
  Handle* h = HandleOf(handle);
  if (h == nullptr || h->writing) return h == nullptr ? kDosInvalidHandle : kDosAccessDenied;
  YieldNowAndThen();
  if (count > kFileBlock) count = kFileBlock;
  *got = PageRead(h->file, h->offset, buffer, count);
  h->offset += *got;
  return 0;
}

uint16_t DosWrite(uint16_t handle, const uint8_t* buffer, uint32_t count, uint32_t* written) {
  *written = 0;
  Handle* h = HandleOf(handle);
  if (h == nullptr || !h->writing) return h == nullptr ? kDosInvalidHandle : kDosAccessDenied;
  if (count > kFileBlock) count = kFileBlock;
  PageWrite(h->file, buffer, count);
  *written = count;
  return 0;
}

uint16_t DosClose(uint16_t handle) {
  Handle* h = HandleOf(handle);
  if (h == nullptr) return kDosInvalidHandle;
  if (h->writing) PageFinish(h->file);
  held_files.Release(handle);
  *h = Handle();
  return 0;
}

void DosWriteStdout(const uint8_t* text, uint16_t length) {
  for (uint16_t i = 0; i < length; i++) PutStdoutByte(text[i]);
  PageShow();
}

void DosTellReason(const uint8_t* text, uint16_t length) {
  // The program's name, ": " and the text: one line on standard error.
  uint8_t line[400];
  uint32_t n = 0;
  for (const char* p = platform::ProgramName(); *p != '\0' && n < sizeof line; p++) {
    line[n++] = static_cast<uint8_t>(*p);
  }
  for (const char* p = ": "; *p != '\0' && n < sizeof line; p++)
    line[n++] = static_cast<uint8_t>(*p);
  for (uint16_t i = 0; i < length && n < sizeof line; i++) line[n++] = text[i];
  PageStderr(line, n);
}

void DosTellNotice(const uint8_t* text, uint16_t length) { DosTellReason(text, length); }
void DosTakeOverInterrupts() {}
void DosRestoreInterrupts() {}

// What comes after the program's screen (the run-time error report on
// standard output) starts a row of its own below all that the program
// showed, as at a terminal.
uint16_t DosCloseConsole() {
  const int lowest = LowestRowShown();
  screen.col = 0;
  if (lowest >= 0 && screen.row <= lowest) {
    if (lowest + 1 < kRows) {
      screen.row = static_cast<uint8_t>(lowest + 1);
    } else {
      screen.row = kRows - 1;
      VidScrollUp(kBlankAttr);
    }
  }
  PageShow();
  return 0;
}

void DosExplainLastError() {
  if (last_failure.told) return;
  last_failure.told = true;
  DosTellReason(last_failure.text, last_failure.length);
}

void DosExit(uint8_t code) {
  // As DOS closes a program's files when it ends: what an output holds is
  // its file now.
  for (Handle& h : handles) {
    if (h.open && h.writing) PageFinish(h.file);
  }
  PageShow();
  PageExit(code);
}

// ---- What the script calls ----------------------------------------------------

extern "C" {

LINDRA_PAGE_EXPORT(web_input) uint8_t* WebInput() { return input; }
LINDRA_PAGE_EXPORT(web_input_size) uint32_t WebInputSize() { return sizeof input; }
LINDRA_PAGE_EXPORT(web_cells) const uint8_t* WebCells() { return screen.cells; }
LINDRA_PAGE_EXPORT(web_async_data) uint8_t* WebAsyncData() { return async_data; }
LINDRA_PAGE_EXPORT(web_async_size) uint32_t WebAsyncSize() { return sizeof async_data; }

// The cursor: its column, its row << 8, and 1 << 16 when it is shown.
LINDRA_PAGE_EXPORT(web_cursor) uint32_t WebCursor() {
  return screen.col | screen.row << 8 | (screen.cursor_visible ? 1u << 16 : 0u);
}

// The command line, length bytes of UTF-8 in web_input: the command tail,
// cut at kDosTailMax bytes as DOS keeps it.
LINDRA_PAGE_EXPORT(web_set_tail) void WebSetTail(uint32_t length) {
  if (length > kDosTailMax) length = kDosTailMax;
  for (uint32_t i = 0; i < length; i++) tail[i] = input[i];
  tail_length = static_cast<uint8_t>(length);
}

// A key event: its key name (KeyboardEvent.key, length bytes of UTF-8 in
// web_input) and its modifiers (web::kCtrl, web::kAlt ...).  Returns 1
// when the key is the program's (the page then does nothing else with
// it), 0 when it is not, and 2 for a second Ctrl-C while the first still
// waits for a console operation (a long conversion): the page ends the run
// at once, with exit code 255, as a terminal's second Ctrl-C does.
LINDRA_PAGE_EXPORT(web_key) uint32_t WebKey(uint32_t length, uint32_t modifiers) {
  const web::KeyEvent event = web::TranslateKey(input, length, modifiers);
  if (event.is_break) {
    if (break_hit) return 2;
    break_hit = true;
    return 1;
  }
  if (!event.taken) return 0;
  keys.Put(event.key);
  return 1;
}

// A paste of length bytes of UTF-8 in web_input: one act, its keys all or
// none.
LINDRA_PAGE_EXPORT(web_paste) void WebPaste(uint32_t length) {
  web::PasteKeys(input, length, keys);
}

// The screen's rows as text: each row's 80 characters as the screen shows
// them, in UTF-8, the rows joined by LF.  Returns its length; the text is
// at web_screen_text_data.
LINDRA_PAGE_EXPORT(web_screen_text) uint32_t WebScreenText() {
  uint32_t n = 0;
  for (uint8_t r = 0; r < kRows; r++) {
    if (r > 0) screen_text[n++] = '\n';
    for (uint8_t c = 0; c < kCols; c++) {
      const uint8_t ch = screen.cells[(r * kCols + c) * 2];
      n += platform::EncodeUtf8(platform::Cp437Glyph(ch), screen_text + n);
    }
  }
  return n;
}
LINDRA_PAGE_EXPORT(web_screen_text_data) const uint8_t* WebScreenTextData() { return screen_text; }
}
