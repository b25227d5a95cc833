/*
 * Runs a program on a pty and plays the person at the keyboard and the screen in front of them.
 * Start forks the child. After that nothing moves in the background: Send, WaitFor and WaitExit
 * call Pump, which polls the descriptors, feeds the screen, sends queued bytes and looks for the
 * child's end. Typed keys and the screen's answers to queries share one queue, to_master_. Once
 * the child is reaped, Drain reads its remaining output and sets drained_, after which Pump does
 * nothing. The getters do not pump, so they show the state as of the last call that did.
 */
#include "pty_terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

extern char** environ;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The longest single wait for output, so that the end of the program is
// noticed soon even while it writes nothing.
constexpr int kSliceMs = 10;
// How long the last output of an ended program may take to come through.
constexpr int kDrainMs = 3000;
// How long the program may leave typed keys untaken before Send gives up.
constexpr int kSendMs = 5000;

// Written into the slave once the program has ended.  The pty keeps the order
// of what is written to it, so when the mark comes out of the master every
// byte the program wrote before it has been read.
constexpr std::string_view kDrainMark = "\x1b_E2E-DRAIN-MARK\x1b\\";

// libvterm marks the right half of a double-width character with this.
constexpr uint32_t kWideTail = 0xFFFFFFFFu;

// Reads errno at the time of the call, which is why Start stores the child's error number in errno
// before calling it.
std::runtime_error SysError(const std::string& what) {
  return std::runtime_error(what + ": " + strerror(errno));
}

// Adds the flag to those already set. A failing fcntl is ignored, so RunChild can walk over
// descriptor numbers that are not open.
void SetFlag(int fd, int get, int set, int flag) {
  int flags = fcntl(fd, get);
  if (flags >= 0) fcntl(fd, set, flags | flag);
}

// Never negative, because poll takes a negative timeout as no limit. Fractions are cut, so 0.4 ms
// left counts as 0, which the callers treat as expired.
int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

Clock::time_point After(int ms) { return Clock::now() + std::chrono::milliseconds(ms); }

// For example, U+00E9 becomes C3 A9: 0xE9 >> 6 is 3, and the low six bits are 0x29. U+2500 takes
// the three-byte branch and becomes E2 94 80.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The characters of one cell; blank and never written cells read as a space.
std::u32string CellChars(const VTermScreenCell& cell) {
  if (cell.chars[0] == 0) return U" ";
  // The right half adds nothing, so a wide character appears once in the text. Offsets in a row's
  // text are therefore not column numbers.
  if (cell.chars[0] == kWideTail) return U"";
  std::u32string chars;
  // The list ends at the first zero or when the array is full; characters after the first are the
  // combining marks of the same cell.
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
    chars += static_cast<char32_t>(cell.chars[i]);
  }
  return chars;
}

// A row of cells as UTF-8, trailing blanks kept.
std::string CellsText(const VTermScreenCell* cells, int count) {
  std::string text;
  for (int col = 0; col < count; ++col) {
    for (char32_t c : CellChars(cells[col])) AppendUtf8(text, c);
  }
  return text;
}

// One screen row as UTF-8, trailing blanks kept.
std::string ScreenRow(const VTermScreen* screen, int row, int cols) {
  std::vector<VTermScreenCell> cells(static_cast<size_t>(cols));
  for (int col = 0; col < cols; ++col)
    vterm_screen_get_cell(screen, VTermPos{row, col}, &cells[col]);
  return CellsText(cells.data(), cols);
}

// For "ab  " the last non-blank is at 1, so the erase starts at 2. For an all-blank row the search
// returns npos, and npos + 1 wraps to 0, which empties the string.
std::string TrimRight(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The default test has to come first: libvterm keeps "default" as a flag beside the colour type,
// so a default colour also passes as an indexed or direct one.
int ColourNumber(const VTermColor& colour, bool foreground) {
  bool is_default =
      foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour);
  if (is_default) return cga::kDefault;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return AnsiToCga(colour.indexed.idx);
  return cga::kDirect;
}

// Compares whole names, so replacing TERM leaves TERMINFO alone. An entry without '=' is its own
// name.
std::string EnvName(std::string_view entry) {
  return std::string(entry.substr(0, entry.find('=')));
}

// Puts an entry in place of any other of the same name.
void SetEnv(std::vector<std::string>& env, const std::string& entry) {
  std::erase_if(env, [&](const std::string& e) { return EnvName(e) == EnvName(entry); });
  env.push_back(entry);
}

// The inherited environment with TERM fixed and NO_COLOR gone, and without
// COLUMNS and LINES so that the window size comes from the pty alone.
std::vector<std::string> BuildEnv(const RunOptions& options) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.push_back(*e);
  for (const char* name : {"NO_COLOR", "COLUMNS", "LINES"}) {
    std::erase_if(env, [&](const std::string& e) { return EnvName(e) == name; });
  }
  // Set before the extras, so a test can override TERM and can also bring back any of the three
  // names removed above.
  SetEnv(env, "TERM=xterm-256color");
  for (const std::string& extra : options.env_extra) SetEnv(env, extra);
  return env;
}

// The pointers lead into the given strings, so the vector must stay alive and unchanged until the
// fork. The closing null ends the list for execve.
std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Resetting to -1 makes a second close do nothing, so the cleanup paths may overlap.
void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The largest file a program under test may write.
constexpr rlim_t kMaxFileBytes = 1 << 30;

// Filled in before the fork, so that the child has nothing left to allocate: after a fork, a lock
// held by another thread of the parent would stay locked in the child.
struct ChildSetup {
  const char* program;
  char** argv;
  char** envp;
  const char* slave_name;
  const char* cwd;  // null keeps the current one
  int stdin_fd;     // -1: the terminal
  int stdout_fd;    // -1: the terminal
  int stderr_fd;    // -1: the terminal
  int error_fd;     // gets errno when the exec fails
  int uid;          // -1: the test's own user
};

// Runs in the forked child: only system calls from here on.
[[noreturn]] void RunChild(const ChildSetup& setup) {
  // Also makes the child the leader of a process group whose number is its pid; the destructor's
  // kill(-pid_) relies on that.
  setsid();
  // A fresh open of the slave, not the parent's descriptor, so the program's
  // file flags (O_NONBLOCK and the like) are its own.  Opening it as a
  // session leader makes it the controlling terminal; TIOCSCTTY says so
  // outright.
  int tty = open(setup.slave_name, O_RDWR);
  if (tty >= 0) ioctl(tty, TIOCSCTTY, 0);
  // The chain stops at the first failure, so errno belongs to that step. Copies made by dup2 lose
  // close-on-exec and survive the exec. Groups are changed before the user, since without root
  // those calls would be refused, and chdir comes last so that the new user's permissions apply to
  // it.
  if (tty < 0 || dup2(setup.stdin_fd >= 0 ? setup.stdin_fd : tty, 0) < 0 ||
      dup2(setup.stdout_fd >= 0 ? setup.stdout_fd : tty, 1) < 0 ||
      dup2(setup.stderr_fd >= 0 ? setup.stderr_fd : tty, 2) < 0 ||
      (setup.uid >= 0 &&
       (setgroups(0, nullptr) != 0 || setgid(setup.uid) != 0 || setuid(setup.uid) != 0)) ||
      (setup.cwd != nullptr && chdir(setup.cwd) != 0)) {
    int err = errno;
    (void)!write(setup.error_fd, &err, sizeof err);
    _exit(127);
  }
  // Nothing else of the test process leaks into the program.
  if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) {
    // Used when the close_range call fails. Descriptors are marked, not closed, because error_fd
    // must stay writable until execve; a successful exec then closes it, and that is how the
    // parent learns of the success.
    for (int fd = 3; fd < 1024; ++fd) SetFlag(fd, F_GETFD, F_SETFD, FD_CLOEXEC);
  }
  // A program that writes without end must not fill the disk.
  rlimit file_size = {kMaxFileBytes, kMaxFileBytes};
  setrlimit(RLIMIT_FSIZE, &file_size);
  // Ignored signals stay ignored across an exec, and the constructor ignores SIGPIPE, so without
  // this loop the program would inherit that. The blocked mask is inherited too and is cleared
  // next.
  for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(setup.program, setup.argv, setup.envp);
  int err = errno;
  (void)!write(setup.error_fd, &err, sizeof err);
  _exit(127);
}

}  // namespace

// The libvterm callbacks; each gets the terminal as its user pointer.
struct VTermHooks {
  static PtyTerminal* Of(void* user) { return static_cast<PtyTerminal*>(user); }

  static void Output(const char* s, size_t len, void* user) {
    // Answers join the queue of typed keys and leave with the next WritePending.
    if (Of(user)->answer_queries_) Of(user)->to_master_.append(s, len);
  }
  static int SetTermProp(VTermProp prop, VTermValue* val, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) Of(user)->cursor_visible_ = val->boolean;
    return 1;
  }
  static int PushLine(int cols, const VTermScreenCell* cells, void* user) {
    Of(user)->scrollback_.push_back(TrimRight(CellsText(cells, cols)));
    return 1;
  }

  static const VTermScreenCallbacks kCallbacks;
};

// Cells and the cursor are read on demand, so damage and movement need no callbacks. Without
// sb_popline, rows that went to the scrollback do not return when the screen grows.
const VTermScreenCallbacks VTermHooks::kCallbacks = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = VTermHooks::SetTermProp,
    .bell = nullptr,
    .resize = nullptr,
    .sb_pushline = VTermHooks::PushLine,
    .sb_popline = nullptr,
};

int AnsiToCga(int index) {
  if (index < 0 || index > 15) return index;
  // Bits 1 and 3 stay and bits 0 and 2 change places. So 1 becomes 4, and 12 (1100) becomes 9
  // (1001). Applying it twice gives the first number back.
  return (index & 0b1010) | ((index & 1) << 2) | ((index >> 2) & 1);
}

// Compares field by field; the line speeds take no part.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::string ModesToString(const termios& t) {
  // Large enough for the first line: 31 characters of fixed text and four numbers of at most 12
  // characters make 79, plus the ending zero.
  char flags[96];
  snprintf(flags, sizeof flags,
           "iflag=%#o oflag=%#o cflag=%#o lflag=%#o cc=", static_cast<unsigned>(t.c_iflag),
           static_cast<unsigned>(t.c_oflag), static_cast<unsigned>(t.c_cflag),
           static_cast<unsigned>(t.c_lflag));
  std::string text = flags;
  for (size_t i = 0; i < sizeof t.c_cc; ++i) {
    snprintf(flags, sizeof flags, "%s%02x", i == 0 ? "" : " ", t.c_cc[i]);
    text += flags;
  }
  return text;
}

PtyTerminal::PtyTerminal(const RunOptions& options) : answer_queries_(options.answer_cursor_query) {
  // A program that leaves its input pipe unread must not kill the tests
  // with SIGPIPE when the rest of stdin_data is written.
  signal(SIGPIPE, SIG_IGN);
  vt_ = vterm_new(options.rows, options.cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, VTermHooks::Output, this);
  screen_ = vterm_obtain_screen(vt_);
  // The hooks are in place before the prefill is fed, so a cursor it hides or rows it scrolls off
  // are recorded.
  vterm_screen_set_callbacks(screen_, &VTermHooks::kCallbacks, this);
  vterm_screen_reset(screen_, 1);
  // Goes to libvterm directly and not through FeedScreen, which would add the prefill to output_.
  vterm_input_write(vt_, options.prefill.data(), options.prefill.size());
  // A query inside the prefill may have queued an answer; left there, it would reach the program
  // as typed input.
  to_master_.clear();
  try {
    Start(options);
  } catch (...) {
    // A constructor that throws gets no destructor call, so the descriptors and the libvterm
    // screen are released here.
    CloseAll();
    throw;
  }
}

void PtyTerminal::Start(const RunOptions& options) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.cols);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw SysError("openpty");
  SetFlag(master_, F_GETFD, F_SETFD, FD_CLOEXEC);
  SetFlag(slave_, F_GETFD, F_SETFD, FD_CLOEXEC);
  char slave_name[128];
  if (ptsname_r(master_, slave_name, sizeof slave_name) != 0) throw SysError("ptsname_r");
  // A terminal in a UTF-8 locale says so to the line discipline.
  termios modes{};
  if (tcgetattr(slave_, &modes) == 0) {
    modes.c_iflag |= IUTF8;
    tcsetattr(slave_, TCSANOW, &modes);
  }

  int stdin_fds[2] = {-1, -1}, stderr_fds[2] = {-1, -1}, error_fds[2] = {-1, -1};
  int stdout_fd = -1;
  auto close_pipes = [&] {
    for (int* fd : {&stdin_fds[0], &stdin_fds[1], &stderr_fds[0], &stderr_fds[1], &error_fds[0],
                    &error_fds[1], &stdout_fd}) {
      CloseFd(*fd);
    }
  };
  if (!options.stdout_file.empty()) {
    // Opened by the test process before the fork, so a relative path starts from the test's
    // directory, not options.cwd, and the file is created as the test's user.
    stdout_fd = open(options.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (stdout_fd < 0) throw SysError("open " + options.stdout_file);
  }
  if ((!options.stdin_is_pty && pipe2(stdin_fds, O_CLOEXEC) != 0) ||
      (options.stderr_to_pipe && pipe2(stderr_fds, O_CLOEXEC) != 0) ||
      pipe2(error_fds, O_CLOEXEC) != 0) {
    close_pipes();
    throw SysError("pipe2");
  }

  std::string program = options.program;
#ifdef LINDRA_BINARY
  if (program.empty()) program = LINDRA_BINARY;
#endif
  std::vector<std::string> args = {program};
  args.insert(args.end(), options.args.begin(), options.args.end());
  std::vector<std::string> env = BuildEnv(options);
  std::vector<char*> argv = CStrings(args), envp = CStrings(env);
  ChildSetup setup = {program.c_str(),
                      argv.data(),
                      envp.data(),
                      slave_name,
                      options.cwd.empty() ? nullptr : options.cwd.c_str(),
                      stdin_fds[0],
                      stdout_fd,
                      stderr_fds[1],
                      error_fds[1],
                      options.uid};

  // Taken after IUTF8 is set, so that flag belongs to the state the program is expected to
  // restore.
  tcgetattr(slave_, &modes_before_);
  pid_ = fork();
  if (pid_ < 0) {
    close_pipes();
    throw SysError("fork");
  }
  if (pid_ == 0) RunChild(setup);

  // The parent must drop its copies of the child's ends. With its own copy of the error pipe's
  // write end open, the read below would never see the end of the file.
  CloseFd(stdin_fds[0]);
  CloseFd(stdout_fd);
  CloseFd(stderr_fds[1]);
  CloseFd(error_fds[1]);
  int child_errno = 0;
  ssize_t got;
  do {
    // Blocks until the exec is decided. End of file (0) means it succeeded and closed the pipe; a
    // whole int is the errno of a failed setup step or exec. When the constructor returns, the
    // program has therefore been started.
    got = read(error_fds[0], &child_errno, sizeof child_errno);
  } while (got < 0 && errno == EINTR);
  CloseFd(error_fds[0]);
  stdin_pipe_ = stdin_fds[1];
  stderr_pipe_ = stderr_fds[0];
  if (got == static_cast<ssize_t>(sizeof child_errno)) {
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    errno = child_errno;
    throw SysError("cannot run " + program);
  }

  // The child opened the slave afresh, so these flags are the parent's own.
  for (int fd : {master_, slave_, stdin_pipe_, stderr_pipe_}) {
    // The read loops run until read has nothing more to give, so a blocking descriptor would hang
    // them. Drain likewise needs writes to the slave that return when the queue is full.
    if (fd >= 0) SetFlag(fd, F_GETFL, F_SETFL, O_NONBLOCK);
  }
  to_stdin_ = options.stdin_data;
  // With no data the program sees the end of its input at once. When standard input is the pty
  // this is already -1.
  if (to_stdin_.empty()) CloseFd(stdin_pipe_);
}

PtyTerminal::~PtyTerminal() {
  // After reaping, the pid may belong to another process, so nothing is killed then. The wait
  // keeps a killed child from remaining as a zombie.
  if (pid_ > 0 && !reaped_) {
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  CloseAll();
}

void PtyTerminal::CloseAll() {
  for (int* fd : {&master_, &slave_, &stdin_pipe_, &stderr_pipe_}) CloseFd(*fd);
  // Frees the screen as well, which is why screen_ is only cleared.
  if (vt_ != nullptr) vterm_free(vt_);
  vt_ = nullptr;
  screen_ = nullptr;
}

void PtyTerminal::Send(std::string_view keys) {
  if (reaped_) return;
  to_master_.append(keys);
  auto deadline = After(kSendMs);
  WritePending();
  // An empty queue means that the pty has accepted the bytes, not that the program has read them.
  // If the program ends meanwhile, Drain discards the rest.
  while (!to_master_.empty() && !reaped_) {
    if (Clock::now() >= deadline) {
      throw std::runtime_error("the program took no keys for " + std::to_string(kSendMs) + " ms");
    }
    Pump(kSliceMs);
  }
}

void PtyTerminal::SendInPieces(const std::vector<std::string>& pieces, int pause_ms) {
  for (const std::string& piece : pieces) {
    Send(piece);
    // The condition never holds, so this is a pause that keeps reading output; it ends early once
    // the program has ended. A pause of 0 returns without pumping.
    WaitFor([] { return false; }, pause_ms);
  }
}

void PtyTerminal::Paste(std::string_view text, int pieces, int pause_ms) {
  std::string bytes(text);
  if (BracketedPaste()) bytes = "\x1b[200~" + bytes + "\x1b[201~";
  std::vector<std::string> cut;
  const size_t n = static_cast<size_t>(std::max(pieces, 1));
  for (size_t i = 0; i < n; i++) {
    // Ten bytes in three pieces are cut at 0, 3, 6 and 10. With more pieces than bytes some are
    // empty, but each still brings its pause.
    const size_t from = bytes.size() * i / n, to = bytes.size() * (i + 1) / n;
    cut.push_back(bytes.substr(from, to - from));
  }
  SendInPieces(cut, pause_ms);
}

bool PtyTerminal::BracketedPaste() const {
  // The later of the two sequences decides. The whole output is searched, so a sequence split
  // between two reads is found too.
  const size_t on = output_.rfind("\x1b[?2004h"), off = output_.rfind("\x1b[?2004l");
  if (on == std::string::npos) return false;
  return off == std::string::npos || on > off;
}

bool PtyTerminal::WaitFor(const std::function<bool()>& pred, int timeout_ms) {
  auto deadline = After(timeout_ms);
  for (;;) {
    // Tested before the deadline, so output from the last Pump still counts, and a timeout of 0
    // tests the condition exactly once.
    if (pred()) return true;
    int left = RemainingMs(deadline);
    if (drained_ || left == 0) return false;
    Pump(std::min(left, kSliceMs));
  }
}

bool PtyTerminal::WaitForText(std::string_view utf8, int timeout_ms) {
  return WaitFor(
      [&] {
        int rows, cols;
        vterm_get_size(vt_, &rows, &cols);
        for (int row = 0; row < rows; ++row) {
          // The row keeps its trailing blanks, so a text that ends in spaces can match.
          if (ScreenRow(screen_, row, cols).find(utf8) != std::string::npos) return true;
        }
        return false;
      },
      timeout_ms);
}

int PtyTerminal::WaitExit(int timeout_ms) {
  auto deadline = After(timeout_ms);
  while (!drained_) {
    int left = RemainingMs(deadline);
    if (left == 0) return -1;
    Pump(std::min(left, kSliceMs));
  }
  // Stays set, so later calls return the same code at once.
  return exit_code_;
}

void PtyTerminal::Pump(int timeout_ms) {
  if (drained_) return;
  pollfd fds[3];
  nfds_t count = 0;
  // POLLOUT is asked for only with bytes waiting; a pty that can take input is nearly always
  // writable, and poll would return at once each time.
  fds[count++] = {master_, static_cast<short>(POLLIN | (to_master_.empty() ? 0 : POLLOUT)), 0};
  if (stderr_pipe_ >= 0) fds[count++] = {stderr_pipe_, POLLIN, 0};
  if (stdin_pipe_ >= 0) fds[count++] = {stdin_pipe_, POLLOUT, 0};
  if (poll(fds, count, timeout_ms) < 0 && errno != EINTR) throw SysError("poll");
  // The poll results are not examined: the descriptors do not block, so one that is not ready just
  // fails its call. CheckChild comes last because it may drain and finish the session.
  ReadMaster();
  ReadStderr();
  WritePending();
  CheckChild();
}

void PtyTerminal::ReadMaster() {
  char buffer[4096];
  ssize_t got;
  // The parent's own slave_ keeps the master from reporting a hangup, so an ended program looks
  // merely silent here and its end is found by waitpid.
  while ((got = read(master_, buffer, sizeof buffer)) > 0) {
    FeedScreen(std::string_view(buffer, static_cast<size_t>(got)));
  }
}

void PtyTerminal::ReadStderr() {
  if (stderr_pipe_ < 0) return;
  char buffer[4096];
  ssize_t got;
  while ((got = read(stderr_pipe_, buffer, sizeof buffer)) > 0) {
    stderr_.append(buffer, static_cast<size_t>(got));
  }
  // Zero means that no writer is left. Closing takes the pipe out of the poll set, where its
  // hangup would end every wait at once.
  if (got == 0) CloseFd(stderr_pipe_);
}

void PtyTerminal::WritePending() {
  if (!to_master_.empty()) {
    // May take only part of the queue; the rest stays for the next call.
    ssize_t put = write(master_, to_master_.data(), to_master_.size());
    if (put > 0) to_master_.erase(0, static_cast<size_t>(put));
  }
  if (stdin_pipe_ >= 0) {
    // A closed reader shows up as EPIPE here because the constructor ignores SIGPIPE.
    ssize_t put = write(stdin_pipe_, to_stdin_.data(), to_stdin_.size());
    if (put > 0) to_stdin_.erase(0, static_cast<size_t>(put));
    // Closed when all is written, or when the program closed its end.
    if (to_stdin_.empty() || (put < 0 && errno == EPIPE)) CloseFd(stdin_pipe_);
  }
}

// Output and screen advance together here. Feeding libvterm can also add query answers to
// to_master_ through the Output hook.
void PtyTerminal::FeedScreen(std::string_view bytes) {
  output_.append(bytes);
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

void PtyTerminal::CheckChild() {
  if (reaped_) return;
  int status = 0;
  pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done != pid_) return;
  reaped_ = true;
  // A program ended by SIGTERM (15) gives 143, as in a shell.
  exit_code_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
  // Read through the parent's slave descriptor, which outlives the program, as soon as the child
  // is reaped.
  tcgetattr(slave_, &modes_after_);
  ReadStderr();
  Drain();
}

// Collects the output before feeding it, since the mark may arrive split between reads and must
// reach neither the screen nor output_. Writing the mark alternates with reading because a full
// pty queue accepts it only after the master has been emptied.
void PtyTerminal::Drain() {
  std::string pending;
  size_t mark_written = 0;
  auto deadline = After(kDrainMs);
  for (;;) {
    if (mark_written < kDrainMark.size()) {
      ssize_t put =
          write(slave_, kDrainMark.data() + mark_written, kDrainMark.size() - mark_written);
      if (put > 0) mark_written += static_cast<size_t>(put);
    }
    char buffer[4096];
    ssize_t got;
    while ((got = read(master_, buffer, sizeof buffer)) > 0) {
      pending.append(buffer, static_cast<size_t>(got));
    }
    size_t mark = pending.find(kDrainMark);
    if (mark != std::string::npos || RemainingMs(deadline) == 0) {
      // Anything after the mark is dropped. At the timeout mark is npos, and substr then passes on
      // all that was collected.
      FeedScreen(std::string_view(pending).substr(0, mark));
      break;
    }
    pollfd fd = {master_, POLLIN, 0};
    poll(&fd, 1, kSliceMs);
  }
  to_master_.clear();
  // Set last: from here on WaitFor and WaitExit no longer wait.
  drained_ = true;
}

std::string PtyTerminal::RowText(int row) const {
  int rows, cols;
  vterm_get_size(vt_, &rows, &cols);
  if (row < 0 || row >= rows) throw std::out_of_range("row " + std::to_string(row));
  return TrimRight(ScreenRow(screen_, row, cols));
}

std::string PtyTerminal::ScreenText() const {
  int rows, cols;
  vterm_get_size(vt_, &rows, &cols);
  std::string text;
  for (int row = 0; row < rows; ++row) text += RowText(row) + "\n";
  return text;
}

PtyTerminal::Cell PtyTerminal::CellAt(int row, int col) const {
  int rows, cols;
  vterm_get_size(vt_, &rows, &cols);
  if (row < 0 || row >= rows || col < 0 || col >= cols) {
    throw std::out_of_range("cell " + std::to_string(row) + "," + std::to_string(col));
  }
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell);
  Cell out;
  out.chars = CellChars(cell);
  out.fg = ColourNumber(cell.fg, true);
  out.bg = ColourNumber(cell.bg, false);
  out.blink = cell.attrs.blink;
  out.bold = cell.attrs.bold;
  out.reverse = cell.attrs.reverse;
  return out;
}

int PtyTerminal::RowLength(int row) const {
  int rows, cols;
  vterm_get_size(vt_, &rows, &cols);
  for (int col = cols - 1; col >= 0; --col) {
    const Cell cell = CellAt(row, col);
    // The right half of a double-width character has empty chars, which differ from a space, so
    // one in columns 4 and 5 gives a length of 6.
    if (cell.chars != U" " || cell.fg != cga::kDefault || cell.bg != cga::kDefault || cell.blink ||
        cell.bold || cell.reverse) {
      return col + 1;
    }
  }
  return 0;
}

int PtyTerminal::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row;
}

int PtyTerminal::CursorCol() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col;
}

termios PtyTerminal::ModesNow() const {
  // Remains all zero if the modes cannot be read.
  termios modes{};
  tcgetattr(slave_, &modes);
  return modes;
}

void PtyTerminal::Resize(int cols, int rows) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  // The kernel's size changes first, so a failure leaves the libvterm screen as it was. Output
  // written earlier but not yet read is drawn at the new size.
  if (ioctl(master_, TIOCSWINSZ, &size) != 0) throw SysError("TIOCSWINSZ");
  vterm_set_size(vt_, rows, cols);
}

void PtyTerminal::Signal(int sig) {
  // Goes to the program alone, not its group, and not after reaping, when the pid may have been
  // reused.
  if (!reaped_) kill(pid_, sig);
}

}  // namespace e2e
