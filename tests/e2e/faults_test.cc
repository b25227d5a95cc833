// Faults from outside during a run: Ctrl-C, signals, a resized window, full
// and read-only file systems, and very big or odd inputs.  Each checks the
// exit code, the files and that the terminal is back as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <thread>

#include "lindra_session.h"

namespace e2e {
namespace {

using namespace cga;

// The input is a FIFO that the test writes, so that it decides when the run
// is in the middle of its work.
class MidRunTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(mkfifo(folder_.Path("in.fifo").c_str(), 0600), 0); }

  // Starts a -SL run on the FIFO and writes first into it.
  std::unique_ptr<PtyTerminal> StartRun(const std::string& first) {
    auto term = std::make_unique<PtyTerminal>(Lindra(folder_, {"-SL"}));
    EXPECT_TRUE(WaitForForm(*term));
    term->Send(std::string("in.fifo") + kEnter + "out.pps" + kEnter);
    // Opening a FIFO for writing waits for its reader, the program.
    writer_ = open(folder_.Path("in.fifo").c_str(), O_WRONLY);
    EXPECT_GE(writer_, 0);
    Feed(first);
    EXPECT_TRUE(term->WaitForText("Working")) << term->ScreenText();
    return term;
  }
  void Feed(const std::string& bytes) {
    EXPECT_EQ(write(writer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void EndInput() {
    close(writer_);
    writer_ = -1;
  }
  void TearDown() override {
    if (writer_ >= 0) close(writer_);
  }

  Folder folder_;
  int writer_ = -1;
};

TEST_F(MidRunTest, CtrlCDuringARunCompletesTheOutputThenEndsAtTheSummary) {
  auto term = StartRun(Lines(1000));
  term->Send("\x03");
  // Let the key reach the terminal before the input goes on.
  term->WaitFor([] { return false; }, 200);
  // The program goes on with its work: the rest of the input still arrives.
  Feed(Lines(1000));
  EndInput();
  EXPECT_EQ(term->WaitExit(), 255);
  std::string expected;
  for (int i = 0; i < 2; i++) {
    for (int j = 0; j < 1000; j++) expected += "Println \"line " + std::to_string(j) + "\"\r\n";
  }
  EXPECT_EQ(folder_.Read("out.pps"), expected);
  // The summary's first write is shown, then ^C.
  EXPECT_EQ(term->RowText(6), " ├─■ ^C");
  EXPECT_EQ(term->CursorRow(), 7);
  ExpectRestored(*term);
}

TEST_F(MidRunTest, SigtermAndSighupDuringARunEndAtOnce) {
  for (int sig : {SIGTERM, SIGHUP}) {
    auto term = StartRun(Lines(100));
    term->Signal(sig);
    EXPECT_EQ(term->WaitExit(), 255) << sig;
    EXPECT_EQ(term->RowText(6), "") << "no summary after signal " << sig;
    ExpectRestored(*term);
    EndInput();
    unlink(folder_.Path("out.pps").c_str());
  }
}

TEST_F(MidRunTest, AResizedWindowChangesNothing) {
  auto term = StartRun(Lines(10));
  term->Resize(100, 30);
  Feed(Lines(10));
  term->Resize(60, 20);
  EndInput();
  EXPECT_EQ(term->WaitExit(), 0);
  EXPECT_EQ(term->RowText(6), " ├─■ Lines Converted : 20");
  ExpectRestored(*term);
}

TEST(FormResizeTest, AResizeAtAPromptChangesNothing) {
  Folder folder;
  folder.Write("in.txt", "a\r\n");
  PtyTerminal term(Lindra(folder, {"-P"}));
  ASSERT_TRUE(WaitForForm(term));
  term.Resize(120, 40);
  term.Send(std::string("in.txt") + kEnter);
  term.Resize(80, 25);
  term.Send(std::string("out.pas") + kEnter);
  EXPECT_EQ(term.WaitExit(), 0);
  EXPECT_EQ(folder.Read("out.pas"), "Write('a');\r\n");
  EXPECT_EQ(term.RowText(6), " ├─■ Lines Converted : 1");
}

// A folder with a small or read-only file system mounted on it; tests skip
// where the machine does not let them mount one.
class MountedFolder {
 public:
  bool MountTmpfs(const std::string& options) {
    mounted_ = mount("tmpfs", folder_.Path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    return mounted_;
  }
  bool RemountReadOnly() {
    return mount(nullptr, folder_.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }
  ~MountedFolder() {
    if (mounted_) umount2(folder_.Path().c_str(), MNT_DETACH);
  }
  const Folder& folder() const { return folder_; }

 private:
  Folder folder_;
  bool mounted_ = false;
};

TEST(FileSystemTest, AFullFileSystemEndsWith101AndKeepsWhatFitted) {
  MountedFolder disk;
  if (!disk.MountTmpfs("size=64k")) GTEST_SKIP() << "cannot mount a small tmpfs here";
  Folder input;
  input.Write("in.txt", Lines(20000));  // far more than 64 KiB of output
  RunOptions options = Lindra(disk.folder(), {"-SL"});
  options.stderr_to_pipe = true;
  PtyTerminal term(options);
  ASSERT_TRUE(WaitForForm(term));
  term.Send(input.Path("in.txt") + kEnter + "out.pps" + kEnter);
  EXPECT_EQ(term.WaitExit(), 101);
  EXPECT_NE(term.ScreenText().find("Runtime error 101 at 0003:"), std::string::npos);
  EXPECT_EQ(term.Stderr(), "lindra: out.pps: No space left on device\n");
  std::string out = disk.folder().Read("out.pps");
  EXPECT_GT(out.size(), 0u);
  EXPECT_EQ(out.substr(0, 18), "Println \"line 0\"\r\n");
  ExpectRestored(term);
}

TEST(FileSystemTest, AReadOnlyFileSystemEndsWith150) {
  MountedFolder disk;
  if (!disk.MountTmpfs("size=1m") || !disk.RemountReadOnly()) {
    GTEST_SKIP() << "cannot mount a read-only file system here";
  }
  Folder input;
  input.Write("in.txt", "a\r\n");
  RunOptions options = Lindra(disk.folder(), {"-SL"});
  options.stderr_to_pipe = true;
  PtyTerminal term(options);
  ASSERT_TRUE(WaitForForm(term));
  term.Send(input.Path("in.txt") + kEnter + "out.pps" + kEnter);
  EXPECT_EQ(term.WaitExit(), 150);
  EXPECT_NE(term.ScreenText().find("Runtime error 150 at 0002:"), std::string::npos);
  EXPECT_EQ(term.Stderr(), "lindra: out.pps: Read-only file system\n");
  EXPECT_FALSE(disk.folder().Exists("out.pps"));
  ExpectRestored(term);
}

TEST(FileSystemTest, AReadOnlyDirectoryOrFileEndsWith5) {
  constexpr int kNobody = 65534;
  Folder folder;
  folder.Write("in.txt", "a\r\n");
  folder.Write("locked.pps", "kept\r\n");
  ASSERT_EQ(mkdir(folder.Path("ro").c_str(), 0555), 0);
  ASSERT_EQ(chmod(folder.Path("locked.pps").c_str(), 0444), 0);
  ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(folder.Path("in.txt").c_str(), 0644), 0);
  // Permissions deny root nothing: the program runs as nobody then, from a
  // copy in a folder that nobody may enter, since the build folder may lie
  // under one that nobody cannot (such as /root).
  Folder bin;
  const bool as_nobody = geteuid() == 0;
  if (as_nobody) {
    std::filesystem::copy_file(LINDRA_BINARY, bin.Path("lindra"));
    ASSERT_EQ(chmod(bin.Path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(bin.Path("lindra").c_str(), 0755), 0);
  }
  for (const char* output : {"ro/out.pps", "locked.pps"}) {
    RunOptions options = Lindra(folder, {"-SL"});
    if (as_nobody) {
      options.uid = kNobody;
      options.program = bin.Path("lindra");
    }
    options.stderr_to_pipe = true;
    std::unique_ptr<PtyTerminal> started;
    try {
      started = std::make_unique<PtyTerminal>(options);
    } catch (const std::runtime_error& e) {
      GTEST_SKIP() << "the program cannot run as nobody from here: " << e.what();
    }
    PtyTerminal& term = *started;
    ASSERT_TRUE(WaitForForm(term));
    term.Send(std::string("in.txt") + kEnter + output + kEnter);
    EXPECT_EQ(term.WaitExit(), 5) << output;
    EXPECT_EQ(term.Stderr(), std::string("lindra: ") + output + ": Permission denied\n");
    EXPECT_FALSE(folder.Exists("ro/out.pps"));
    EXPECT_EQ(folder.Read("locked.pps"), "kept\r\n");
    ExpectRestored(term);
  }
}

struct Usage {
  int code = -1;
  long max_rss_kb = 0;
};

// Runs a piped -SL conversion of input to out.pps and reports the child's
// peak memory.
Usage RunMeasured(const Folder& folder, const std::string& input) {
  pid_t pid = fork();
  if (pid == 0) {
    int keys[2];
    if (pipe(keys) != 0) _exit(120);
    std::string answers = input + "\nout.pps\n";
    if (write(keys[1], answers.data(), answers.size()) < 0) _exit(121);
    close(keys[1]);
    dup2(keys[0], 0);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    if (chdir(folder.Path().c_str()) != 0) _exit(122);
    execl(LINDRA_BINARY, LINDRA_BINARY, "-SL", nullptr);
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

// The size of the big input in GiB: 5, or less where LINDRA_BIG_INPUT_GIB
// says so (the sanitizer run, whose code is many times slower).
long long BigInputBytes() {
  const char* gib = getenv("LINDRA_BIG_INPUT_GIB");
  return (gib != nullptr ? atoll(gib) : 5) << 30;
}

TEST(BigInputTest, FiveGigabytesConvertWithFlatMemory) {
  Folder folder(Folder::Where::kSharedMemory);
  // A sparse file of NUL bytes: one long line, then a short one at its end.
  int fd = open(folder.Path("big.bin").c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, BigInputBytes()), 0);
  ASSERT_EQ(pwrite(fd, "\r\nend", 5, BigInputBytes() - 5), 5);
  close(fd);
  Folder small;
  small.Write("small.txt", "x\r\n");
  Usage big = RunMeasured(folder, "big.bin");
  Usage little = RunMeasured(small, "small.txt");
  EXPECT_EQ(big.code, 0);
  EXPECT_EQ(folder.Read("out.pps"),
            "Println \"" + std::string(255, '\0') + "\"\r\nPrintln \"end\"\r\n");
  EXPECT_LT(big.max_rss_kb, little.max_rss_kb + 1024) << "peak memory grew with the input";
}

TEST(BigInputTest, AMegabyteLineIsCutAndCostsNoMoreMemoryThanAShortOne) {
  Folder folder;
  folder.Write("long.txt", std::string(1 << 20, 'L') + "\r\nshort\r\n");
  folder.Write("short.txt", "short\r\n");
  Usage long_line = RunMeasured(folder, "long.txt");
  EXPECT_EQ(folder.Read("out.pps"),
            "Println \"" + std::string(255, 'L') + "\"\r\nPrintln \"short\"\r\n");
  Usage short_line = RunMeasured(folder, "short.txt");
  EXPECT_EQ(long_line.code, 0);
  EXPECT_LT(long_line.max_rss_kb, short_line.max_rss_kb + 512);
}

TEST(BigInputTest, SeventyThousandLinesCountExactly) {
  Folder folder;
  folder.Write("in.txt", Lines(70000));
  PtyTerminal term(Lindra(folder, {"-S"}));
  ASSERT_TRUE(WaitForForm(term));
  term.Send(std::string("in.txt") + kEnter + "out.pps" + kEnter);
  EXPECT_EQ(term.WaitExit(), 0);
  EXPECT_EQ(term.RowText(6), " ├─■ Lines Converted : 70000");
  // 70000 = 348 cycles of 201 and 52 lines: the vertical bar.
  EXPECT_TRUE(ShowsText(term, 5, 14, "|", kWhite));
}

}  // namespace
}  // namespace e2e
