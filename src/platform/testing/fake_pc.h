// A PC for the tests of the core (app, screen, runtime): every call of pc.h
// over plain memory, with no terminal, no file on a disk and no end of the
// process.  The screen is a cell memory and a cursor, the keyboard a queue
// of keys, the files are kept by name in memory, and the end of a run is an
// exit code that RunToExit gives back.  Linked into the tests only, never
// into a program.
#ifndef LINDRA_PLATFORM_TESTING_FAKE_PC_H_
#define LINDRA_PLATFORM_TESTING_FAKE_PC_H_

#include <stdint.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace fake {

class Machine {
 public:
  Machine(int cols, int rows);

  // ---- Screen: the cells of page 0, at B800h (B000h in mode 7) ----
  int cols() const { return cols_; }
  int rows() const { return rows_; }
  uint8_t mode() const { return mode_; }
  // Monochrome (7) moves the cells to B000h; B800h then holds none.
  void SetMode(uint8_t mode) { mode_ = mode; }
  uint16_t segment() const { return mode_ == 7 ? 0xB000 : 0xB800; }
  uint8_t* memory() { return cells_.data(); }
  int memory_size() const { return static_cast<int>(cells_.size()); }
  uint8_t ch(int col, int row) const { return cells_[(row * cols_ + col) * 2]; }
  uint8_t attr(int col, int row) const { return cells_[(row * cols_ + col) * 2 + 1]; }
  // The characters of a row, blanks at its end cut.
  std::string Row(int row) const;
  int cursor_col() const { return cursor_col_; }
  int cursor_row() const { return cursor_row_; }
  void SetCursor(int col, int row);
  // Bit 5 of the start scan line hides the cursor.
  bool cursor_visible() const { return (cursor_start_ & 0x20) == 0; }
  uint8_t cursor_start() const { return cursor_start_; }
  uint8_t cursor_end() const { return cursor_end_; }
  void SetCursorShape(uint8_t start, uint8_t end);
  int visible_page() const { return visible_page_; }
  // The page shown when the program starts.
  void ShowPage(int page) { visible_page_ = page; }
  int beeps() const { return beeps_; }
  // Rows scrolled off the top so far.
  int scrolls() const { return scrolls_; }
  // From now on VidShow fails with that DOS error number (0: it works).
  void FailShow(uint16_t error) { show_error_ = error; }

  // ---- Keyboard ----
  // Keys as a PC keyboard gives them, a byte a key: its character code,
  // and CR the Enter key.
  void Type(const std::string& keys);
  // A key as platform/keys.h names it, kKeyRefused included.
  void TypeKey(uint16_t key);
  // The keys typed after a pause are not typed ahead of those before it:
  // KbdFlush drops the keys up to the first pause only.
  void Pause();
  // Ctrl-Break while the program waits for the next key: the wait ends.
  void TypeBreak();
  // Ctrl-Break now.
  void PressBreak() { break_hit_ = true; }
  bool break_hit() const { return break_hit_; }
  bool break_taken_over() const { return break_taken_over_; }
  // Keys typed and not yet read or dropped (pauses do not count).
  size_t keys_left() const;
  // Reads after the last key typed: each gives kKeyEnter, so that a program
  // that asks for more keys than a test typed still ends.
  int reads_past_the_end() const { return reads_past_the_end_; }
  int flushes() const { return flushes_; }
  // Whether a person types the keys and watches the screen (KbdTyped): so
  // by default; false stands for keys read from a file or a pipe.
  void SetTyped(bool typed) { typed_ = typed; }

  // ---- DOS ----
  void SetCommandTail(const std::string& tail) { tail_ = tail; }
  // Files by name (the bytes of the name as the program gives them).
  void PutFile(const std::string& name, const std::string& bytes) { files_[name] = bytes; }
  // A file of size copies of one byte, which reads give without the machine
  // holding them: for inputs of gigabytes.
  void PutRepeatedFile(const std::string& name, uint8_t byte, uint64_t size) {
    files_[name].clear();
    repeated_[name] = Repeated{byte, size};
  }
  bool Exists(const std::string& name) const { return files_.count(name) != 0; }
  // The bytes of a file, "" for none.
  std::string File(const std::string& name) const;
  // Opening or creating that name fails with that DOS error number.
  void FailOpen(const std::string& name, uint16_t error) { open_errors_[name] = error; }
  // Once after_bytes more bytes have been read (or written), every further
  // read (or write) fails with that DOS error number; the transfer that
  // crosses the limit moves the bytes up to it first, as a filling disk
  // cuts a write short.
  enum class Transfer { kRead, kWrite };
  void FailTransfers(Transfer op, uint64_t after_bytes, uint16_t error);
  int open_handles() const;
  // DosCloseConsole reports console output lost with that number.
  void FailCloseConsole(uint16_t error) { close_console_error_ = error; }
  // What the program wrote to standard output.
  const std::string& out() const { return out_; }
  // The lines told on standard error, in order, without the program's
  // name before them: why a run ended, and the notices.
  const std::vector<std::string>& reasons() const { return reasons_; }
  const std::vector<std::string>& notices() const { return notices_; }
  // How often the host was asked to explain the last failure.
  int explanations() const { return explanations_; }
  bool interrupts_taken_over() const { return interrupts_taken_over_; }
  bool console_closed() const { return console_closed_; }

 private:
  friend struct Calls;
  struct Handle {
    std::string name;
    size_t pos = 0;
    bool open = false;
  };
  struct Key {
    uint16_t code;
    enum Kind { kKey, kPause, kBreak } kind;
  };

  bool CountTransfer(Transfer op, uint32_t* count, uint16_t* error);

  int cols_, rows_;
  uint8_t mode_ = 3;
  std::vector<uint8_t> cells_;
  int cursor_col_ = 0, cursor_row_ = 0;
  uint8_t cursor_start_ = 0x06, cursor_end_ = 0x07;
  int visible_page_ = 0;
  int beeps_ = 0;
  int scrolls_ = 0;
  uint16_t show_error_ = 0;

  std::deque<Key> keys_;
  bool break_hit_ = false;
  bool break_taken_over_ = false;
  int reads_past_the_end_ = 0;
  int flushes_ = 0;
  bool typed_ = true;

  std::string tail_;
  std::map<std::string, std::string> files_;
  struct Repeated {
    uint8_t byte;
    uint64_t size;
  };
  std::map<std::string, Repeated> repeated_;
  std::map<std::string, uint16_t> open_errors_;
  std::vector<Handle> handles_;
  struct Fault {
    uint16_t error = 0;
    uint64_t left = 0;
  } faults_[2];
  uint16_t close_console_error_ = 0;
  std::string out_;
  std::vector<std::string> reasons_;
  std::vector<std::string> notices_;
  int explanations_ = 0;
  bool interrupts_taken_over_ = false;
  bool console_closed_ = false;
};

// A new machine, in place of the one before: a cols x rows screen of
// blanks in 07h in mode 3, the cursor at the top-left corner, no keys, no
// files, an empty command tail.
Machine& Start(int cols = 80, int rows = 25);
// The machine that the calls of pc.h reach now.
Machine& Pc();

// Runs fn until it returns (kReturned) or the program ends (DosExit): then
// the exit code.  The end jumps straight back here, past fn's frames, so
// that fn must hold no object that needs its destructor run.
inline constexpr int kReturned = -1;
int RunToExit(const std::function<void()>& fn);

}  // namespace fake

#endif  // LINDRA_PLATFORM_TESTING_FAKE_PC_H_
