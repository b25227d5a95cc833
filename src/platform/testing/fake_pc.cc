/*
 * Plays the PC behind pc.h in memory, with a text screen, a key queue, files and a program exit,
 * so that a test can run program code and then look at what it did. The global functions at the
 * end mostly forward to Calls, which works on the one current Machine. Start replaces that machine
 * and Pc makes one when there is none. Code that ends the program must run inside RunToExit, since
 * DosExit jumps back there instead of ending the process.
 */
#include "platform/testing/fake_pc.h"

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>

#include "platform/keys.h"
#include "platform/pc.h"

namespace fake {

namespace {

std::unique_ptr<Machine> machine;

// Where DosExit jumps to: the innermost RunToExit.
jmp_buf* exit_point = nullptr;
int exit_code = 0;

constexpr int kFirstHandle = 5;  // 0 to 4 are DOS's standard handles

}  // namespace

// Each cell takes two bytes, the character and then its attribute, row after row: 80 by 25 cells
// make 4000 bytes.
Machine::Machine(int cols, int rows) : cols_(cols), rows_(rows) {
  cells_.resize(static_cast<size_t>(cols * rows) * 2);
  for (size_t i = 0; i < cells_.size(); i += 2) {
    cells_[i] = kBlankChar;
    cells_[i + 1] = kBlankAttr;
  }
}

std::string Machine::Row(int row) const {
  std::string text;
  for (int c = 0; c < cols_; c++) text += static_cast<char>(ch(c, row));
  // For a row of spaces only, find_last_not_of gives npos, and adding 1 wraps it to 0, so the
  // result is empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

void Machine::SetCursor(int col, int row) {
  cursor_col_ = col;
  cursor_row_ = row;
}

void Machine::SetCursorShape(uint8_t start, uint8_t end) {
  cursor_start_ = start;
  cursor_end_ = end;
}

void Machine::Type(const std::string& keys) {
  for (char c : keys) {
    const uint8_t b = static_cast<uint8_t>(c);
    TypeKey(b == kCharEnter ? kKeyEnter : b);
  }
}

void Machine::TypeKey(uint16_t key) { keys_.push_back({key, Key::kKey}); }
// A mark in the queue and no key: ReadKey skips it and Flush stops at it, so what follows counts
// as typed later. After "ab", a pause and "c", a flush drops a and b, and the next read gives c.
void Machine::Pause() { keys_.push_back({0, Key::kPause}); }
void Machine::TypeBreak() { keys_.push_back({0, Key::kBreak}); }

// Breaks count as keys here; pauses do not.
size_t Machine::keys_left() const {
  return static_cast<size_t>(std::count_if(keys_.begin(), keys_.end(),
                                           [](const Key& k) { return k.kind != Key::kPause; }));
}

// A missing file and an empty one both give an empty string.
std::string Machine::File(const std::string& name) const {
  auto it = files_.find(name);
  return it == files_.end() ? "" : it->second;
}

// Replaces any earlier fault of the same kind. The byte count runs over all handles together, and
// an error of 0 lets everything pass.
void Machine::FailTransfers(Transfer op, uint64_t after_bytes, uint16_t error) {
  faults_[static_cast<int>(op)] = Fault{error, after_bytes};
}

int Machine::open_handles() const {
  return static_cast<int>(
      std::count_if(handles_.begin(), handles_.end(), [](const Handle& h) { return h.open; }));
}

// Cuts *count to what may pass before the fault of op; false when nothing
// may, with *error its number.
bool Machine::CountTransfer(Transfer op, uint32_t* count, uint16_t* error) {
  // With 10 bytes left, a count of 64 is cut to 10 and passes, and the next transfer fails, even
  // one of 0 bytes. The cut count is charged in full, although a read may then find fewer bytes
  // before the end of the file.
  Fault& fault = faults_[static_cast<int>(op)];
  if (fault.error == 0) return true;
  if (fault.left == 0) {
    *error = fault.error;
    return false;
  }
  *count = static_cast<uint32_t>(std::min<uint64_t>(*count, fault.left));
  fault.left -= *count;
  return true;
}

// Destroys the machine before it, so references from an earlier Start or Pc no longer hold.
Machine& Start(int cols, int rows) {
  machine = std::make_unique<Machine>(cols, rows);
  return *machine;
}

Machine& Pc() {
  if (!machine) Start();
  return *machine;
}

// Returns the exit code when fn ends the program, or kReturned when fn comes back by itself. Calls
// may nest: the outer exit point is put back at the end, so a later DosExit reaches the outer
// call. The jump does not unwind the frames it leaves, so fn must not count on destructors running
// at an exit.
int RunToExit(const std::function<void()>& fn) {
  jmp_buf here;
  jmp_buf* outer = exit_point;
  exit_point = &here;
  int code = kReturned;
  if (setjmp(here) == 0) {
    fn();
  } else {
    code = exit_code;
  }
  exit_point = outer;
  return code;
}

// The calls of pc.h, with the machine's private parts at hand.
struct Calls {
  static Machine& m() { return Pc(); }

  // Rounds the offset down to the start of its cell, so both bytes of a cell name the same one:
  // 160 and 161 both give 160. The cell is inside when the segment matches and its second byte is
  // still within the screen.
  static uint16_t CellIndex(uint16_t segment, uint16_t offset, bool* inside) {
    *inside = segment == m().segment() && offset / 2 * 2 + 1u < m().cells_.size();
    return static_cast<uint16_t>(offset / 2 * 2);
  }

  static void StoreCell(uint16_t segment, uint16_t offset, uint8_t ch, uint8_t attr) {
    bool inside;
    const uint16_t i = CellIndex(segment, offset, &inside);
    // A store outside the screen is dropped, and a load from there gives a blank cell, so neither
    // can reach past the vector.
    if (!inside) return;
    m().cells_[i] = ch;
    m().cells_[i + 1u] = attr;
  }

  static uint16_t LoadCell(uint16_t segment, uint16_t offset) {
    bool inside;
    const uint16_t i = CellIndex(segment, offset, &inside);
    if (!inside) return kBlankCell;
    // The attribute is the high byte: character 0x41 with attribute 0x07 gives 0x0741.
    return static_cast<uint16_t>(m().cells_[i + 1u] << 8 | m().cells_[i]);
  }

  // Blanks from a byte index to the end of the screen. The index must be even, or characters and
  // attributes would change places.
  static void Fill(size_t from, uint8_t attr) {
    for (size_t i = from; i < m().cells_.size(); i += 2) {
      m().cells_[i] = kBlankChar;
      m().cells_[i + 1] = attr;
    }
  }

  static void ScrollUp(uint8_t attr) {
    std::vector<uint8_t>& cells = m().cells_;
    const size_t row = static_cast<size_t>(m().cols_) * 2;
    // The ranges overlap, which a forward copy allows because the target starts before the source.
    // With 80 columns everything moves down by 160 bytes, and the last 160 are then blanked.
    std::copy(cells.begin() + static_cast<ptrdiff_t>(row), cells.end(), cells.begin());
    Fill(cells.size() - row, attr);
    m().scrolls_++;
  }

  static void Beep() { m().beeps_++; }
  static void SelectPage(uint8_t page) { m().visible_page_ = page; }
  static uint16_t Show() { return m().show_error_; }

  // Pauses are passed over. A break takes effect only when reading reaches it: it sets break_hit_
  // and returns 0, and the keys behind it stay queued. An empty queue gives Enter, so that a
  // program waiting for input goes on, and the count lets a test notice it.
  static uint16_t ReadKey() {
    auto& keys = m().keys_;
    while (!keys.empty()) {
      const Machine::Key key = keys.front();
      keys.pop_front();
      if (key.kind == Machine::Key::kKey) return key.code;
      if (key.kind == Machine::Key::kBreak) {
        m().break_hit_ = true;
        return 0;
      }
    }
    m().reads_past_the_end_++;
    return kKeyEnter;
  }

  // Breaks before the pause are dropped like keys, without setting break_hit_. The pause itself
  // stays at the front, so a second flush removes nothing more.
  static void Flush() {
    auto& keys = m().keys_;
    while (!keys.empty() && keys.front().kind != Machine::Key::kPause) keys.pop_front();
    m().flushes_++;
  }

  static void ClearBreak() { m().break_hit_ = false; }
  static void TakeOverBreak(bool taken) { m().break_taken_over_ = taken; }

  static uint8_t CommandTail(uint8_t* tail) {
    const std::string& t = m().tail_;
    // A longer tail is cut, so the caller's buffer needs room for kDosTailMax bytes at most.
    const uint8_t n = static_cast<uint8_t>(std::min<size_t>(t.size(), kDosTailMax));
    std::copy(t.begin(), t.begin() + n, tail);
    return n;
  }

  // Returns 0 or a DOS error number, and sets *handle only on success. An error planned for the
  // name comes first, so a create that is meant to fail leaves the old contents alone.
  static uint16_t Open(const uint8_t* name, uint8_t length, uint16_t* handle, bool create) {
    const std::string n(reinterpret_cast<const char*>(name), length);
    auto failure = m().open_errors_.find(n);
    if (failure != m().open_errors_.end()) return failure->second;
    if (create) {
      m().files_[n].clear();
      // Read looks in repeated_ first, so an entry left there would hide what is written to the
      // new file.
      m().repeated_.erase(n);
    } else if (!m().Exists(n)) {
      return kDosFileNotFound;
    }
    // Slots are added and never reused, so the first open gives handle 5, the second 6, whatever
    // was closed between them.
    m().handles_.push_back({n, 0, true});
    *handle = static_cast<uint16_t>(kFirstHandle + m().handles_.size() - 1);
    return 0;
  }

  static Machine::Handle* Find(uint16_t handle) {
    // Handle 5 is slot 0. A smaller handle wraps to a huge index, but the test of the handle
    // itself rejects it before the slot is looked at.
    const size_t i = static_cast<size_t>(handle - kFirstHandle);
    if (handle < kFirstHandle || i >= m().handles_.size() || !m().handles_[i].open) return nullptr;
    return &m().handles_[i];
  }

  static uint16_t Read(uint16_t handle, uint8_t* buffer, uint32_t count, uint32_t* got) {
    *got = 0;
    Machine::Handle* h = Find(handle);
    if (h == nullptr) return kDosInvalidHandle;
    if (count > kFileBlock) abort();  // a block at most, as pc.h says
    uint16_t error;
    // Comes after the handle check, so a bad handle uses up none of the fault's bytes.
    if (!m().CountTransfer(Machine::Transfer::kRead, &count, &error)) return error;
    auto repeated = m().repeated_.find(h->name);
    if (repeated != m().repeated_.end()) {
      // Such a file is a size and one byte value, so a big file needs no memory. The min keeps the
      // subtraction from wrapping below 0. At position 900 of 1000, a read of 512 gets 100 bytes.
      const uint64_t left =
          repeated->second.size - std::min<uint64_t>(h->pos, repeated->second.size);
      const auto n = static_cast<uint32_t>(std::min<uint64_t>(count, left));
      std::fill(buffer, buffer + n, repeated->second.byte);
      h->pos += n;
      *got = n;
      return 0;
    }
    const std::string& bytes = m().files_[h->name];
    // At the end of the file n is 0, and the call succeeds with *got 0; that is how the caller
    // sees the end.
    const size_t n = std::min<size_t>(count, bytes.size() - std::min(h->pos, bytes.size()));
    std::copy(bytes.begin() + static_cast<ptrdiff_t>(h->pos),
              bytes.begin() + static_cast<ptrdiff_t>(h->pos + n), buffer);
    h->pos += n;
    *got = static_cast<uint32_t>(n);
    return 0;
  }

  static uint16_t Write(uint16_t handle, const uint8_t* buffer, uint32_t count, uint32_t* written) {
    *written = 0;
    Machine::Handle* h = Find(handle);
    if (h == nullptr) return kDosInvalidHandle;
    if (count > kFileBlock) abort();
    uint16_t error;
    // A fault may shorten the count and still let the call succeed, so the caller has to compare
    // *written with what it asked for.
    if (!m().CountTransfer(Machine::Transfer::kWrite, &count, &error)) return error;
    std::string& bytes = m().files_[h->name];
    // Overwrites what is there and extends the file where it ends: three bytes XYZ written at
    // position 4 of abcdef give abcdXYZ. The min is needed because replace throws for a start
    // beyond the end.
    bytes.replace(std::min(h->pos, bytes.size()), count, reinterpret_cast<const char*>(buffer),
                  count);
    h->pos += count;
    *written = count;
    return 0;
  }

  static uint16_t Close(uint16_t handle) {
    Machine::Handle* h = Find(handle);
    if (h == nullptr) return kDosInvalidHandle;
    // The slot stays in the list, because handle numbers are derived from positions in it.
    h->open = false;
    return 0;
  }

  static void WriteStdout(const uint8_t* text, uint16_t length) {
    m().out_.append(reinterpret_cast<const char*>(text), length);
  }
  static bool Typed() { return m().typed_; }
  static void TellReason(const uint8_t* text, uint16_t length) {
    m().reasons_.emplace_back(reinterpret_cast<const char*>(text), length);
  }
  static void TellNotice(const uint8_t* text, uint16_t length) {
    m().notices_.emplace_back(reinterpret_cast<const char*>(text), length);
  }
  static void TakeOverInterrupts(bool taken) { m().interrupts_taken_over_ = taken; }
  static uint16_t CloseConsole() {
    m().console_closed_ = true;
    return m().close_console_error_;
  }
  static void ExplainLastError() { m().explanations_++; }
};

}  // namespace fake

using fake::Calls;

uint8_t VidMode() { return Calls::m().mode(); }
void VidSelectPage(uint8_t page) { Calls::SelectPage(page); }
uint8_t VidColumnsByte() { return static_cast<uint8_t>(Calls::m().cols()); }
uint8_t VidRows() { return static_cast<uint8_t>(Calls::m().rows()); }
void VidStoreCell(uint16_t segment, uint16_t offset, uint8_t ch, uint8_t attr) {
  Calls::StoreCell(segment, offset, ch, attr);
}
uint16_t VidLoadCell(uint16_t segment, uint16_t offset) { return Calls::LoadCell(segment, offset); }
void VidSetCursor(uint8_t col, uint8_t row) { Calls::m().SetCursor(col, row); }
void VidGetCursor(uint8_t* col, uint8_t* row) {
  *col = static_cast<uint8_t>(Calls::m().cursor_col());
  *row = static_cast<uint8_t>(Calls::m().cursor_row());
}
void VidGetCursorShape(uint8_t* start, uint8_t* end) {
  *start = Calls::m().cursor_start();
  *end = Calls::m().cursor_end();
}
void VidSetCursorShape(uint8_t start, uint8_t end) { Calls::m().SetCursorShape(start, end); }
void VidScrollUp(uint8_t attr) { Calls::ScrollUp(attr); }
// Changes the cells only; the cursor stays where it was.
void VidClear(uint8_t attr) { Calls::Fill(0, attr); }
void VidBeep() { Calls::Beep(); }
uint16_t VidShow() { return Calls::Show(); }

uint16_t KbdRead() { return Calls::ReadKey(); }
bool KbdBreakHit() { return Calls::m().break_hit(); }
void KbdClearBreak() { Calls::ClearBreak(); }
void KbdFlush() { Calls::Flush(); }
void KbdTakeOverBreak() { Calls::TakeOverBreak(true); }
void KbdRestoreBreak() { Calls::TakeOverBreak(false); }
bool KbdTyped() { return Calls::Typed(); }

uint8_t DosCommandTail(uint8_t* tail) { return Calls::CommandTail(tail); }
uint16_t DosOpen(const uint8_t* name, uint8_t length, uint16_t* handle) {
  return Calls::Open(name, length, handle, false);
}
uint16_t DosCreate(const uint8_t* name, uint8_t length, uint16_t* handle) {
  return Calls::Open(name, length, handle, true);
}
uint16_t DosRead(uint16_t handle, uint8_t* buffer, uint32_t count, uint32_t* got) {
  return Calls::Read(handle, buffer, count, got);
}
uint16_t DosWrite(uint16_t handle, const uint8_t* buffer, uint32_t count, uint32_t* written) {
  return Calls::Write(handle, buffer, count, written);
}
uint16_t DosClose(uint16_t handle) { return Calls::Close(handle); }
void DosWriteStdout(const uint8_t* text, uint16_t length) { Calls::WriteStdout(text, length); }
void DosTellReason(const uint8_t* text, uint16_t length) { Calls::TellReason(text, length); }
void DosTellNotice(const uint8_t* text, uint16_t length) { Calls::TellNotice(text, length); }
void DosTakeOverInterrupts() { Calls::TakeOverInterrupts(true); }
void DosRestoreInterrupts() { Calls::TakeOverInterrupts(false); }
uint16_t DosCloseConsole() { return Calls::CloseConsole(); }
void DosExplainLastError() { Calls::ExplainLastError(); }

void DosExit(uint8_t code) {
  // With no RunToExit active there is nowhere to jump, and returning would let the program run on
  // past its end, so the test process is stopped with a message.
  if (fake::exit_point == nullptr) {
    fprintf(stderr, "the program ended (exit code %d) outside fake::RunToExit\n", code);
    abort();
  }
  // Passed in a global because longjmp turns a value of 0 into 1, which would make exit codes 0
  // and 1 look the same.
  fake::exit_code = code;
  longjmp(*fake::exit_point, 1);
}
