// A pseudo-terminal for end-to-end tests: runs a program with the slave side
// of a pty as its controlling terminal and feeds everything it writes to a
// libvterm screen, so a test can type keys and then look at characters,
// colours, the cursor, the exit code and the terminal modes the program left.
#ifndef LINDRA_TESTS_E2E_PTY_TERMINAL_H_
#define LINDRA_TESTS_E2E_PTY_TERMINAL_H_

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace e2e {

// The sixteen text colours in the PC's own order, as CellAt reports them.
namespace cga {
inline constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5,
                     kBrown = 6, kLightGrey = 7, kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10,
                     kLightCyan = 11, kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15;
// The terminal's own default colour (SGR 39 / 49, or none set).
inline constexpr int kDefault = -1;
// A direct (24-bit) colour, which has no index.
inline constexpr int kDirect = -2;
}  // namespace cga

// Maps a terminal palette index to the PC colour number and back: the
// terminal counts red as 1 and blue as 4, the PC the other way round.  Bit 3
// (bright) is the same in both; indexes above 15 are returned unchanged.
int AnsiToCga(int index);

struct RunOptions {
  // The program to run; empty means the built lindra.
  std::string program;
  // Arguments after argv[0] (argv[0] is the program path).
  std::vector<std::string> args;
  int cols = 80, rows = 25;
  // Bytes fed to the screen before the program starts, standing for what the
  // shell showed and where it left the cursor, e.g. "$ lindra\r\n".
  std::string prefill;
  // "NAME=value" entries added to (or replacing in) the inherited
  // environment.  TERM=xterm-256color is set and NO_COLOR removed first.
  std::vector<std::string> env_extra;
  // Working directory of the program; empty keeps the test's own.
  std::string cwd;
  // When false, standard input is a pipe that gets stdin_data and is then
  // closed; the pty stays the controlling terminal and standard output.
  bool stdin_is_pty = true;
  std::string stdin_data;
  // Standard error to a pipe read by Stderr() instead of to the terminal.
  bool stderr_to_pipe = false;
  // When not empty, standard output goes to this file (created or emptied)
  // instead of to the terminal, which stays the controlling terminal, as
  // with `program > file` typed at a shell.
  std::string stdout_file;
  // Whether the terminal's answers to queries (CSI 6n cursor position
  // reports and the like) are typed back to the program.  When false they
  // are dropped, as by a terminal that does not answer.
  bool answer_cursor_query = true;
  // When not -1 (and the tests run as root), the program runs as this user
  // and group, so that file permissions deny it what they would deny a user.
  int uid = -1;
};

// Compares the modes that a program must give back as it found them.
bool SameModes(const termios& a, const termios& b);
// The flag words and control characters, for failure messages.
std::string ModesToString(const termios& t);

class PtyTerminal {
 public:
  struct Cell {
    // The characters of the cell; a blank or never written cell is U" ".
    std::u32string chars;
    // Colours as PC colour numbers (see cga), or cga::kDefault / kDirect.
    int fg = cga::kDefault;
    int bg = cga::kDefault;
    bool blink = false;
    bool bold = false;
    bool reverse = false;
  };

  // Starts the program; throws std::runtime_error when it cannot be run.
  explicit PtyTerminal(const RunOptions& options);
  // Kills the program's process group if it is still running.
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Types bytes at the keyboard (Enter is "\r", as a terminal sends it).
  // Dropped once the program has ended.  Throws when the program does not
  // take them within a few seconds.
  void Send(std::string_view keys);

  // Types bytes in pieces with a pause of pause_ms after each, as a remote
  // link delivers a burst of keys.
  void SendInPieces(const std::vector<std::string>& pieces, int pause_ms);
  // Pastes text (UTF-8) as a terminal does: between CSI 200~ and CSI 201~
  // when the program has asked for bracketed paste.  The bytes arrive in
  // the given number of pieces of about the same size, cut anywhere (inside
  // a character or a bracket too), with pause_ms between them.
  void Paste(std::string_view text, int pieces = 1, int pause_ms = 0);
  // Whether bracketed paste is on, as the program last set it (CSI ?2004h,
  // CSI ?2004l) in what it wrote.
  bool BracketedPaste() const;

  // Feeds the program's output to the screen until pred() holds.  Returns
  // false at the timeout, or at once when the program has ended, all its
  // output is read, and pred() still does not hold.
  bool WaitFor(const std::function<bool()>& pred, int timeout_ms = 5000);
  // Waits until the UTF-8 text appears within one row of the screen.
  bool WaitForText(std::string_view utf8, int timeout_ms = 5000);
  // Waits until the program has ended and all its output is on the screen.
  // Returns the exit code, 128 + the signal number when a signal ended it,
  // or -1 at the timeout.
  int WaitExit(int timeout_ms = 10000);
  bool Exited() const { return drained_; }

  // Row text in UTF-8 with trailing blanks cut.  Rows count from 0.
  std::string RowText(int row) const;
  // All rows joined by newlines, for failure messages.
  std::string ScreenText() const;
  // Rows scrolled off the top of the screen, oldest first.
  const std::vector<std::string>& Scrollback() const { return scrollback_; }
  Cell CellAt(int row, int col) const;
  // How long a terminal that rewraps its rows when it narrows (tmux) takes
  // the row to be: up to and with its last cell that holds a character or
  // was drawn in a colour or a rendition; a blank in the terminal's own
  // colours counts as never written.  0 for an empty row.
  int RowLength(int row) const;
  int CursorRow() const;
  int CursorCol() const;
  bool CursorVisible() const { return cursor_visible_; }

  // Every byte the program wrote to the terminal, prefill excluded.
  const std::string& Output() const { return output_; }
  // Everything written to standard error when stderr_to_pipe is set.
  const std::string& Stderr() const { return stderr_; }

  // The terminal modes right before the program started and right after it
  // ended (the latter is all zero until then).
  const termios& ModesBefore() const { return modes_before_; }
  const termios& ModesAfter() const { return modes_after_; }
  // The terminal modes now, as the program (or what runs it) has set them.
  termios ModesNow() const;

  // Changes the window size; the kernel sends SIGWINCH to the program.
  void Resize(int cols, int rows);
  // Sends a signal to the program.
  void Signal(int sig);
  pid_t Pid() const { return pid_; }

 private:
  void Start(const RunOptions& options);
  void CloseAll();
  // Moves pending bytes through once: waits at most timeout_ms for any to
  // be ready, then reads and writes what it can.
  void Pump(int timeout_ms);
  void ReadMaster();
  void ReadStderr();
  void WritePending();
  void FeedScreen(std::string_view bytes);
  void CheckChild();
  void Drain();

  // The libvterm callbacks, which reach the members below.
  friend struct VTermHooks;

  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool answer_queries_ = true;
  int master_ = -1;
  int slave_ = -1;  // kept open so the modes can be read after the exit
  int stdin_pipe_ = -1;
  int stderr_pipe_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  bool drained_ = false;
  int exit_code_ = -1;
  std::string to_master_;
  std::string to_stdin_;
  std::string output_;
  std::string stderr_;
  std::vector<std::string> scrollback_;
  bool cursor_visible_ = true;
  termios modes_before_{};
  termios modes_after_{};
};

}  // namespace e2e

#endif  // LINDRA_TESTS_E2E_PTY_TERMINAL_H_
