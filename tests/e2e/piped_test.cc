// lindra with standard input and output piped: a batch conversion with a
// plain transcript.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "folder.h"
#include "program.h"

namespace e2e {
namespace {

struct Piped {
  std::string out, err;
  int code = -1;
};

// Where the program's standard output goes.
enum class Out {
  kPipe,        // read back into Piped::out
  kDevFull,     // a disk that is full
  kClosedPipe,  // a pipe whose reader has gone away, as after head
};

// Runs lindra in folder with stdin fed from keys and stdout and stderr read
// back; no terminal anywhere.
Piped RunPiped(const Folder& folder, const std::vector<std::string>& args, const std::string& keys,
               Out to = Out::kPipe) {
  std::vector<std::string> command = LindraCommand(args);
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  int in[2], out[2], err[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return {};
  if (to == Out::kClosedPipe) close(out[0]);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal
    dup2(in[0], 0);
    if (to == Out::kDevFull) {
      int full = open("/dev/full", O_WRONLY);
      dup2(full, out[1]);
      close(full);
    }
    dup2(out[1], 1);
    dup2(err[1], 2);
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
      if (fd >= 0) close(fd);
    }
    if (chdir(folder.Path().c_str()) != 0) _exit(120);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (to == Out::kClosedPipe) out[0] = -1;
  signal(SIGPIPE, SIG_IGN);
  if (!keys.empty()) {
    ssize_t ignored = write(in[1], keys.data(), keys.size());
    (void)ignored;
  }
  close(in[1]);
  Piped result;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open_fds = to == Out::kClosedPipe ? 1 : 2;
  while (open_fds > 0 && poll(fds, 2, 10000) > 0) {
    for (pollfd& p : fds) {
      if (p.fd < 0 || p.revents == 0) continue;
      char buf[4096];
      ssize_t n = read(p.fd, buf, sizeof buf);
      if (n <= 0) {
        close(p.fd);
        p.fd = -1;
        open_fds--;
        continue;
      }
      (p.fd == out[0] ? result.out : result.err).append(buf, static_cast<size_t>(n));
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

TEST(PipedTest, ConvertsWithAPlainTranscript) {
  Folder folder;
  folder.Write("in.txt", "Hello\r\nWorld\r\n");
  Piped run = RunPiped(folder, {"-SL"}, "in.txt\nout.pps\n");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(folder.Read("out.pps"), "Println \"Hello\"\r\nPrintln \"World\"\r\n");
  EXPECT_EQ(run.out,
            "┌─■ File To Convert.:in.txt\n"
            "└┬■ OutPut File.....:out.pps\n"
            " ├───────────────────────────-----····\n"
            " ├─■ Working [ ]\n"
            " ├─■ Lines Converted : 2\n"
            " ▀\n"
            " Convert Ascii to Pascal/Pcboard(PPS) / Morvane Release'96\n");
  EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(run.err, "");
}

TEST(PipedTest, EveryLineEndOfTheKeysEndsAnAnswer) {
  for (const char* keys : {"in.txt\r\nout.pps\r\n", "in.txt\rout.pps\r", "in.txt\nout.pps"}) {
    Folder folder;
    folder.Write("in.txt", "a\r\n");
    Piped run = RunPiped(folder, {"-P"}, keys);
    EXPECT_EQ(run.code, 0) << keys;
    EXPECT_EQ(folder.Read("out.pps"), "Write('a');\r\n") << keys;
  }
}

TEST(PipedTest, TheEndOfTheKeysIsAnEmptyAnswer) {
  Folder folder;
  folder.Write("in.txt", "a\r\n");
  EXPECT_EQ(RunPiped(folder, {"-P"}, "").code, 1);
  EXPECT_EQ(RunPiped(folder, {"-P"}, "in.txt").code, 1);  // no output name
  EXPECT_FALSE(folder.Exists("out.pps"));
}

TEST(PipedTest, UserStyleTakesItsAnswersFromTheKeys) {
  Folder folder;
  folder.Write("in.txt", "a\r\nb\r\n");
  Piped run = RunPiped(folder, {"-U"}, "<<\n>>\nin.txt\nout.txt\n");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(folder.Read("out.txt"), "<<a>>\r\n<<b>>\r\n");
  EXPECT_EQ(run.out.substr(0, 36), "Input String for beging at line\n.:<<");
}

// A shell's `||` and a make see the failure: its number and the reason.
TEST(PipedTest, AnInputThatCannotBeOpenedEndsWithItsErrorNumber) {
  Folder folder;
  ASSERT_EQ(mkdir(folder.Path("folder").c_str(), 0755), 0);
  struct Case {
    const char* input;
    int code;
    const char* reason;
  };
  for (const Case& c : {Case{"nosuch.txt", 2, "No such file or directory"},
                        Case{"nodir/in.txt", 3, "No such file or directory"},
                        Case{"folder", 5, "Is a directory"}}) {
    Piped run = RunPiped(folder, {"-SL"}, std::string(c.input) + "\nout.pps\n");
    EXPECT_EQ(run.code, c.code) << c.input;
    EXPECT_EQ(run.err, std::string("lindra: ") + c.input + ": " + c.reason + "\n");
    EXPECT_EQ(run.out, std::string("┌─■ File To Convert.:") + c.input +
                           "\n"
                           "└┬■ OutPut File.....:\n"
                           " ├───────────────────────────-----····\n");
    EXPECT_FALSE(folder.Exists("out.pps"));
  }
}

// A transcript that is lost is a failure of the run: told, and with its
// number as the exit code where the run would have ended with 0.
TEST(PipedTest, ATranscriptThatCannotBeWrittenIsReported) {
  Folder folder;
  folder.Write("in.txt", "a\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string keys;
    int code;
    std::string err;
  };
  const std::string lost = "lindra: standard output: No space left on device\n";
  for (const Case& c : {Case{{"-SL"}, "in.txt\nout.pps\n", 101, lost}, Case{{}, "", 1, lost},
                        Case{{"-SL"},
                             "nosuch.txt\n",
                             2,
                             "lindra: nosuch.txt: No such file or directory\n" + lost}}) {
    std::remove(folder.Path("out.pps").c_str());
    Piped run = RunPiped(folder, c.args, c.keys, Out::kDevFull);
    EXPECT_EQ(run.code, c.code) << c.keys;
    EXPECT_EQ(run.err, c.err) << c.keys;
    if (c.code == 101) {
      EXPECT_EQ(folder.Read("out.pps"), "Println \"a\"\r\n");
    }
  }
}

// Nobody is left to read the transcript: the run ends as it would have.
TEST(PipedTest, AReaderThatWentAwayEndsQuietly) {
  Folder folder;
  folder.Write("in.txt", "a\r\n");
  Piped run = RunPiped(folder, {"-SL"}, "in.txt\nout.pps\n", Out::kClosedPipe);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(folder.Read("out.pps"), "Println \"a\"\r\n");
  EXPECT_EQ(RunPiped(folder, {"-SL"}, "nosuch.txt\n", Out::kClosedPipe).code, 2);
}

TEST(PipedTest, TheTranscriptComesBeforeTheRunTimeErrorReport) {
  Folder folder;
  folder.Write("in.txt", "a\r\n");
  Piped run = RunPiped(folder, {"-SL"}, "in.txt\n/dev/full\n");
  EXPECT_EQ(run.code, 101);
  size_t transcript = run.out.find(" ├─■ Working [ ]\n");
  size_t report = run.out.find("Runtime error 101 at 0003:");
  ASSERT_NE(transcript, std::string::npos) << run.out;
  ASSERT_NE(report, std::string::npos) << run.out;
  EXPECT_LT(transcript, report);
  EXPECT_EQ(run.out.substr(run.out.size() - 3), ".\r\n");
  EXPECT_EQ(run.err, "lindra: /dev/full: No space left on device\n");
}

TEST(PipedTest, TheUsageScreenAsText) {
  Folder folder;
  Piped run = RunPiped(folder, {}, "");
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out.substr(0, 20), "       Convert Ascii");
  EXPECT_NE(run.out.find("\n  Usage: lindra.exe  -Options\n"), std::string::npos);
  const std::string last = "                             -U   UserDefine\n";
  ASSERT_GE(run.out.size(), last.size());
  EXPECT_EQ(run.out.substr(run.out.size() - last.size()), last);
}

}  // namespace
}  // namespace e2e
