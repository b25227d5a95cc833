// lindra's own standard streams: an output named after one of them, streams
// closed at the start, and an input that is a FIFO.  Each stream is a pipe,
// a file in the test's folder, or closed; no terminal anywhere.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "folder.h"
#include "program.h"

namespace e2e {
namespace {

// Where one of the program's standard streams comes from or goes.
struct Stream {
  enum Kind { kPipe, kFile, kClosed };
  Kind kind = kPipe;
  // kFile: a name in the folder (or an absolute one), read for standard
  // input, created or emptied for the others as by the shell's < and >.
  std::string file;
};

Stream Pipe() { return {}; }
Stream File(const std::string& name) { return {Stream::kFile, name}; }
Stream Closed() { return {Stream::kClosed, ""}; }

struct Ended {
  int code = -1;         // -1: still running at the timeout, then killed
  std::string out, err;  // what the pipes got
};

int Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<int>(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

class Launch {
 public:
  // Starts lindra in folder with its streams as given; keys go to a piped
  // standard input, which is then closed.
  Launch(const Folder& folder, const std::vector<std::string>& args, Stream in, Stream out,
         Stream err, const std::string& keys = "") {
    std::vector<std::string> command = LindraCommand(args);
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    const Stream streams[3] = {in, out, err};
    int pipes[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
    for (int fd = 0; fd < 3; fd++) {
      if (streams[fd].kind == Stream::kPipe && pipe(pipes[fd]) != 0) return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      setsid();  // no controlling terminal
      if (chdir(folder.Path().c_str()) != 0) _exit(120);
      // Every stream is first placed above 2, so that none takes another's
      // number while they are set up.
      int fds[3];
      for (int fd = 0; fd < 3; fd++) {
        const Stream& s = streams[fd];
        if (s.kind == Stream::kPipe) {
          fds[fd] = fcntl(pipes[fd][fd == 0 ? 0 : 1], F_DUPFD, 3);
        } else if (s.kind == Stream::kFile) {
          const int opened = fd == 0 ? open(s.file.c_str(), O_RDONLY)
                                     : open(s.file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
          if (opened < 0) _exit(121);
          fds[fd] = fcntl(opened, F_DUPFD, 3);
        } else {
          fds[fd] = -1;
        }
      }
      for (int fd = 0; fd < 3; fd++) {
        if (fds[fd] >= 0) {
          dup2(fds[fd], fd);
        } else {
          close(fd);
        }
      }
      for (int fd = 3; fd < 1024; fd++) close(fd);
      execv(argv[0], argv.data());
      _exit(127);
    }
    for (int fd = 0; fd < 3; fd++) {
      if (pipes[fd][0] < 0) continue;
      close(pipes[fd][fd == 0 ? 0 : 1]);
      ours_[fd] = pipes[fd][fd == 0 ? 1 : 0];
    }
    signal(SIGPIPE, SIG_IGN);
    if (ours_[0] >= 0) {
      if (!keys.empty()) {
        ssize_t ignored = write(ours_[0], keys.data(), keys.size());
        (void)ignored;
      }
      close(ours_[0]);
      ours_[0] = -1;
    }
  }

  ~Launch() {
    if (pid_ > 0 && run_.code == -1) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    for (int fd : ours_) {
      if (fd >= 0) close(fd);
    }
  }

  // Waits for the end of the program, reading its piped output; kills it
  // when it has not ended within timeout_ms.
  const Ended& Wait(int timeout_ms = 10000) {
    const int deadline = Now() + timeout_ms;
    for (;;) {
      pollfd fds[2] = {{ours_[1], POLLIN, 0}, {ours_[2], POLLIN, 0}};
      const int left = deadline - Now();
      if (left <= 0) break;
      if (fds[0].fd < 0 && fds[1].fd < 0) {
        int status;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
          run_.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
          return run_;
        }
        poll(nullptr, 0, 10);
        continue;
      }
      if (poll(fds, 2, left) <= 0) continue;
      for (int i = 0; i < 2; i++) {
        if (fds[i].fd < 0 || fds[i].revents == 0) continue;
        char buf[4096];
        const ssize_t n = read(fds[i].fd, buf, sizeof buf);
        if (n <= 0) {
          close(ours_[i + 1]);
          ours_[i + 1] = -1;
        } else {
          (i == 0 ? run_.out : run_.err).append(buf, static_cast<size_t>(n));
        }
      }
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    return run_;
  }

 private:
  pid_t pid_ = -1;
  int ours_[3] = {-1, -1, -1};
  Ended run_;
};

// ---- The output may not be a file the program already has open ------------

struct OwnStreamCase {
  const char* name;
  Stream in, out, err;
  const char* output;  // the name typed for the output
  const char* reason;  // what the standard-error line says after the name
};

void PrintTo(const OwnStreamCase& c, std::ostream* os) { *os << c.name; }

class OwnStreamTest : public ::testing::TestWithParam<OwnStreamCase> {};

// Today the conversion empties the file and then the transcript or the
// standard-error line overwrites its start; a pipe that is standard input
// fills up once 64 KiB are written into it and the run waits for ever.  The
// input converts to far more than a pipe holds.
TEST_P(OwnStreamTest, IsRefusedWithFiveAndNothingIsEmptied) {
  const OwnStreamCase& c = GetParam();
  Folder folder;
  std::string input;
  for (int i = 0; i < 300; i++) input += std::string(250, 'y') + "\r\n";
  folder.Write("in.txt", input);
  const std::string keys = std::string("in.txt\n") + c.output + "\n";
  if (c.in.kind == Stream::kFile) folder.Write(c.in.file, keys);
  Launch launch(folder, {"-SL"}, c.in, c.out, c.err, keys);
  const Ended& run = launch.Wait();
  EXPECT_EQ(run.code, 5);
  const std::string err = c.err.kind == Stream::kFile ? folder.Read(c.err.file) : run.err;
  EXPECT_EQ(err, std::string("lindra: ") + c.output + ": " + c.reason + "\n");
  const std::string out = c.out.kind == Stream::kFile ? folder.Read(c.out.file) : run.out;
  EXPECT_NE(out.find("\nRuntime error 005 at "), std::string::npos) << out.substr(0, 300);
  EXPECT_EQ(out.find("Println"), std::string::npos) << out.substr(0, 300);
  EXPECT_EQ(err.find("Println"), std::string::npos) << err.substr(0, 300);
  EXPECT_TRUE(folder.Read("in.txt") == input) << "the input changed";
  if (c.in.kind == Stream::kFile) {
    EXPECT_EQ(folder.Read(c.in.file), keys);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, OwnStreamTest,
    ::testing::Values(OwnStreamCase{"the_input_file", Pipe(), Pipe(), Pipe(), "in.txt",
                                    "the output is the input file"},
                      OwnStreamCase{"standard_output_by_its_name", Pipe(), File("out.pps"), Pipe(),
                                    "out.pps", "the output is the program's own standard output"},
                      OwnStreamCase{"dev_stdout", Pipe(), File("log"), Pipe(), "/dev/stdout",
                                    "the output is the program's own standard output"},
                      OwnStreamCase{"proc_self_fd_1", Pipe(), File("log"), Pipe(),
                                    "/proc/self/fd/1",
                                    "the output is the program's own standard output"},
                      OwnStreamCase{"standard_error_by_its_name", Pipe(), Pipe(), File("err.log"),
                                    "err.log", "the output is the program's own standard error"},
                      OwnStreamCase{"dev_stderr", Pipe(), Pipe(), File("err.log"), "/dev/stderr",
                                    "the output is the program's own standard error"},
                      OwnStreamCase{"standard_input_by_its_name", File("keys"), Pipe(), Pipe(),
                                    "keys", "the output is the program's own standard input"},
                      OwnStreamCase{"dev_stdin_a_file", File("keys"), Pipe(), Pipe(), "/dev/stdin",
                                    "the output is the program's own standard input"},
                      OwnStreamCase{"dev_stdin_a_pipe", Pipe(), Pipe(), Pipe(), "/dev/stdin",
                                    "the output is the program's own standard input"}),
    [](const auto& info) { return std::string(info.param.name); });

// A character device that is no terminal holds nothing to spoil: it may be
// the output while it is the input or standard output too, for a run that
// only counts the lines.  /dev/null as both input and output was refused as
// "the output is the input file".
struct NothingHeldCase {
  const char* name;
  Stream out;
  const char* input;
  const char* output;
  const char* count;  // the summary's count
};

void PrintTo(const NothingHeldCase& c, std::ostream* os) { *os << c.name; }

class NothingHeldTest : public ::testing::TestWithParam<NothingHeldCase> {};

TEST_P(NothingHeldTest, ADeviceThatHoldsNothingMayBeTheOutput) {
  const NothingHeldCase& c = GetParam();
  Folder folder;
  folder.Write("in.txt", "one\r\ntwo\r\n");
  Launch launch(folder, {"-SL"}, Pipe(), c.out, Pipe(),
                std::string(c.input) + "\n" + c.output + "\n");
  const Ended& run = launch.Wait();
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.err, "");
  if (c.out.kind == Stream::kPipe) {
    EXPECT_NE(run.out.find(std::string("Lines Converted : ") + c.count + "\n"), std::string::npos)
        << run.out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, NothingHeldTest,
    ::testing::Values(NothingHeldCase{"dev_null_as_standard_output", File("/dev/null"), "in.txt",
                                      "/dev/stdout", "2"},
                      NothingHeldCase{"dev_null_as_the_input", Pipe(), "/dev/null", "/dev/null",
                                      "0"},
                      NothingHeldCase{"dev_null_as_the_input_by_another_name", Pipe(), "/dev/null",
                                      "/dev/../dev/null", "0"},
                      NothingHeldCase{"dev_null_as_the_input_and_standard_output",
                                      File("/dev/null"), "/dev/null", "/dev/stdout", "0"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Standard streams closed at the start ----------------------------------

// Standard output and error closed: the files the program opens would take
// their numbers, and what is meant for them would land in the output.
TEST(ClosedStreamsTest, NothingMeantForThemLandsInTheOutput) {
  char probe;
  const int mem = open("/proc/self/mem", O_RDONLY);
  const bool fails = mem >= 0 && pread(mem, &probe, 1, 0) < 0;
  if (mem >= 0) close(mem);
  if (!fails) GTEST_SKIP() << "no input here that fails when read";
  Folder folder;
  // A read of the input fails after the output is created: the report and
  // the standard-error line are written while the output is open.
  Launch launch(folder, {"-SL"}, Pipe(), Closed(), Closed(), "/proc/self/mem\nout.pps\n");
  EXPECT_EQ(launch.Wait().code, 162);
  EXPECT_EQ(folder.Read("out.pps"), "");
}

TEST(ClosedStreamsTest, ARunWithOutputAndErrorClosedConvertsAndEndsWell) {
  Folder folder;
  folder.Write("in.txt", "one\r\ntwo\r\n");
  Launch launch(folder, {"-SL"}, Pipe(), Closed(), Closed(), "in.txt\nout.pps\n");
  EXPECT_EQ(launch.Wait().code, 0);
  EXPECT_EQ(folder.Read("out.pps"), "Println \"one\"\r\nPrintln \"two\"\r\n");
}

// With no keys at all, the first answer is empty: no file is touched.
TEST(ClosedStreamsTest, AllThreeClosedEndWithoutAFile) {
  Folder folder;
  Launch launch(folder, {"-SL"}, Closed(), Closed(), Closed());
  EXPECT_EQ(launch.Wait().code, 1);
  EXPECT_FALSE(folder.Exists("out.pps"));
}

// ---- An input that is a FIFO ----------------------------------------------

// The writer sends its last line and a Ctrl-Z, and keeps the FIFO open: the
// Ctrl-Z ends the input, and the run completes.  Today the read waits for a
// whole block, that is until the writer closes.
TEST(FifoInputTest, ALastLineAndCtrlZEndTheRunWhileTheWriterStaysOpen) {
  Folder folder;
  ASSERT_EQ(mkfifo(folder.Path("in.fifo").c_str(), 0600), 0);
  // Read and write: the FIFO stays open for writing and opens without
  // waiting for its reader.
  const int writer = open(folder.Path("in.fifo").c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "first\r\nlast\r\n\x1a", 15), 15);
  Launch launch(folder, {"-SL"}, Pipe(), Pipe(), Pipe(), "in.fifo\nout.pps\n");
  const Ended& run = launch.Wait(5000);
  close(writer);
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(folder.Read("out.pps"), "Println \"first\"\r\nPrintln \"last\"\r\n");
  EXPECT_NE(run.out.find("Lines Converted : 2"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace e2e
